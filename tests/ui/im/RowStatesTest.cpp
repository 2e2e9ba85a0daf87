// Rows of messages in a state of their own, as the one-to-one view shows them from the room's
// stored rows: an expired message and one that could not be decrypted read the standard text of
// their state in a bubble, loaded or changed while the chat is open; an own video whose upload
// failed shows the fail mark, not a spinner.
#include <QImage>

#include "LiveTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/ChatRowItems.h"

namespace {

using imtest::json;
using imtest::localNoon;

const QString kExpired = QStringLiteral("msg_message_expire");
const QString kDecodeFail = QStringLiteral("msg_message_decode_fail");

class RowStates : public imtest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    if (HasFatalFailure()) return;
    // The program's video item, so the row draws as it does there.
    imrowitems::Services services;
    services.videoItem = [](const imrowitems::VideoItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessageVideoItem>();
      item->mediaInfo = v.mediaInfo;
      item->messageData = v.messageData;
      item->messageDate = v.messageDate;
      item->videoDuration = v.videoDuration;
      item->fileSize = v.fileSize;
      item->imageSize = v.imageSize;
      item->fileURL = v.fileURL;
      item->senderId = v.senderId;
      item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
      item->imageLoadDone = v.imageLoadDone;
      return item;
    };
    IMViewController::setRowItemServices(services);
  }
  qint64 store(int kind, const QString& owner, double time, const QString& text, int status = 2,
               QVariant globalId = QVariant(), QVariant fromDevice = QVariant()) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = kind;
    m.owner = owner;
    m.time = time;
    m.serverTime = globalId.isNull() ? QVariant() : QVariant(time);
    m.status = status;
    m.globalId = globalId;
    m.fromDevice = fromDevice;
    m.text = text;
    return addMessage(m);
  }
  IMMessageUIModelPtr rowOf(qint64 id) const {
    for (const auto& row : view->messages)
      if (row->tag && row->tag->chatId() == id) return row;
    return nullptr;
  }
  int indexOf(qint64 id) const {
    for (int i = 0; i < view->messages.size(); ++i)
      if (view->messages[i]->tag && view->messages[i]->tag->chatId() == id) return i;
    return -1;
  }
  // The row reads `key`'s text in a text bubble.
  static void expectStateText(const IMMessageUIModelPtr& row, const QString& key) {
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, foundation::localized(key));
    const auto item = std::dynamic_pointer_cast<IMMessageTextItem>(row->item);
    ASSERT_TRUE(item) << "without an item the bubble stays empty and only the time shows";
    EXPECT_EQ(item->messageUIModel()->text, foundation::localized(key));
  }
};

TEST_F(RowStates, ExpiredUndecryptedAndFailedVideoRowsShowTheirState) {
  const QString thumb = QStringLiteral("failed-video-thumb.png");
  QImage picture(320, 180, QImage::Format_RGB32);
  picture.fill(QColor(0x3a, 0x6e, 0xa5));
  ASSERT_TRUE(picture.save(DNMRMediaFileManager::getFilePathByFileName(thumb)));

  const qint64 before = store(0, "peer", localNoon(0, -600), imtest::textPayload("See you at the jetty"), 2, 8101);
  // Cleared with the room's history: kind 401, its text emptied, still shown until read.
  const qint64 expired = store(401, "peer", localNoon(0, -540), QString(""), 2, 8102);
  // Received but not decrypted yet, and one that failed for good.
  const qint64 pending = store(0, "peer", localNoon(0, -480), QStringLiteral("c2VjcmV0"), -2, 8103);
  const qint64 failedForGood = store(402, "peer", localNoon(0, -420), QString(""), 2, 8104);
  // The user's own video whose upload just failed.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const qint64 video = store(6, accountName, now - 20,
                             json({{"thumb_path", thumb},
                                   {"video_path", ""},
                                   {"image_width", 320},
                                   {"image_height", 180},
                                   {"video_duration", 42},
                                   {"video_size", 3100000}}),
                             MessageProtocol::kStatusUploadCancelled, QVariant(), 1);

  IMViewController& vc = loadedView();
  showView();
  ASSERT_EQ(vc.messages.size(), 5);
  expectStateText(rowOf(expired), kExpired);
  expectStateText(rowOf(pending), kDecodeFail);
  expectStateText(rowOf(failedForGood), kDecodeFail);
  // Drawn in a cell that hosts the bubble, as text rows are.
  for (qint64 id : {expired, pending, failedForGood})
    EXPECT_EQ(cells::chooseRowKind(cells::ChatViewKind::OneToOne, *rowOf(id), accountName).cell,
              cells::CellKind::CustomIncoming);

  vc.tableView()->scrollToEndOfDocument();
  ASSERT_TRUE(testsupport::drain());
  IMTableCellView* videoCell = vc.tableView()->viewAtRow(indexOf(video), true);
  ASSERT_TRUE(videoCell && videoCell->failImageView && videoCell->inprogressImageView);
  EXPECT_FALSE(videoCell->statusLine().failHidden) << "a failed upload shows the fail mark";
  EXPECT_TRUE(videoCell->statusLine().inprogressHidden) << "nothing is on its way: no spinner";
  testsupport::saveSnapshot(&vc, QStringLiteral("im-row-states-loaded"));

  // While the chat is open the first message expires and the row says so.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Message SET msg_type = 401, msg = '' WHERE id = ?"), {before}));
  });
  const ChatPtr changed = Chat::readEvenHide(before);
  ASSERT_TRUE(changed);
  postChanges({changed});
  expectStateText(rowOf(before), kExpired);
  ASSERT_TRUE(testsupport::drain());
  vc.tableView()->scrollToBeginningOfDocument();
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(&vc, QStringLiteral("im-row-states-live"));
}

}  // namespace
