// A kanban card made of chosen messages (the chat views' shared builder, over a one-to-one view's
// stored rows): the room's kanban and a new card are asked for, prefilled with the texts and
// captions (one line each) and the files; a photo not here yet is downloaded first, and one that
// cannot be is told and left out.
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>

#include "IMViewTestSupport.h"
#include "PostedNotifications.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/ChatKanbanCard.h"
#include "ui/chat/ChatMessageSave.h"

namespace imtest {
namespace {

// Turns stored chat messages into a prefilled kanban card request and checks the two notifications
// that carry it. Tests store messages with addKind, load them with shown, and let makeCard hand
// the chosen rows' records to the card builder; requestOf then reads the map posted with the
// second notification. Photo downloads go to a replacement service that only keeps the completion
// callback, so a test decides when a download ends and whether it worked. Messages must be stored
// before shown, and the notification recorder must exist before makeCard.
QString mediaPath(const QString& name) {
  return DNMRMediaFileManager::getFilePathByFileName(name);
}

// The data is written as PNG whatever the name says, and the single colour lets a test recognise
// the picture from one pixel.
void writePicture(const QString& name, const QColor& colour) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(mediaPath(name), "PNG"));
}

class KanbanCardFromMessages : public IMViewTest {
 protected:
  void SetUp() override {
    IMViewTest::SetUp();
    if (HasFatalFailure()) return;
    chatsave::Services s;
    // The callback is kept and not called, so the card stays pending until the test calls
    // photoDone itself.
    s.downloadPhoto = [this](const chatsave::Record& photo, std::function<void(const QString&)> done) {
      photoDownloads << photo;
      photoDone = std::move(done);
    };
    chatsave::setServices(s);
  }
  // The service captures this fixture, so it is removed before the fixture goes away.
  void TearDown() override {
    chatsave::setServices({});
    IMViewTest::TearDown();
  }

  // The row counter gives each message its own time and service id: the first gets 1700000000 and
  // 900, the second 1700000001 and 901. The returned id is what makeCard and rowOf look up.
  qint64 addKind(int kind, const QJsonObject& payload) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = kind;
    m.time = 1700000000.0 + rows;
    m.serverTime = m.time;
    m.globalId = 900 + rows++;
    m.text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return addMessage(m);
  }
  // Waits until the view holds one row for each message added. On failure the message lists the
  // kinds that did load.
  IMViewController& shown() {
    makeView();
    showView();
    EXPECT_TRUE(testsupport::spinUntil([&] { return view->messages.size() == rows; })) << [&] {
      QStringList kinds;
      for (const auto& row : view->messages) kinds << QString::number(row->msgType);
      return kinds.join(',').toStdString();
    }();
    return *view;
  }
  // Rows without a record are skipped, and an unknown id gives null, which makeCard treats as a
  // fatal failure.
  IMMessageUIModelPtr rowOf(qint64 id) {
    for (const IMMessageUIModelPtr& row : view->messages)
      if (row->tag && row->tag->chatId() == id) return row;
    return nullptr;
  }
  // The card of the messages, in this order.
  void makeCard(const QList<qint64>& ids) {
    // The records follow the order of the ids passed in, not the order of the rows in the view.
    QList<chatkanban::Record> records;
    for (const qint64 id : ids) {
      const IMMessageUIModelPtr row = rowOf(id);
      ASSERT_TRUE(row);
      records << row->tag;
    }
    chatkanban::createCardByChats(kRoom, records, [this](const QString& text) { alerts << text; });
  }
  bool posted(const testsupport::PostedNotifications& seen) {
    return testsupport::spinUntil([&] { return seen.entries.size() == 2; }, 10000);
  }
  // Index 1 is the show-card notification. If it was not posted, value() yields an empty variant
  // and so an empty map, not an out-of-range access.
  static QVariantMap requestOf(const testsupport::PostedNotifications& seen) { return seen.objects.value(1).toMap(); }

  // The builder gets this id as an argument and must pass it on unchanged; the messages themselves
  // are stored under roomId.
  static inline const QString kRoom = QStringLiteral("77-1024");
  int rows = 0;
  QStringList alerts;
  QList<chatsave::Record> photoDownloads;
  // Holds the latest request's callback only, so a test with two photos pending at once would lose
  // the first.
  std::function<void(const QString&)> photoDone;
};

TEST_F(KanbanCardFromMessages, TextsAndCaptionsMakeTheTextAndFilesTheAttachments) {
  writePicture(QStringLiteral("p-local.png"), Qt::red);
  QFile file(mediaPath(QStringLiteral("f-local")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("report");
  file.close();
  const qint64 a = addKind(0, {{"msg", "a"}});
  const qint64 b =
      addKind(2, {{"msg", "b"}, {"image_key", "img-1"}, {"thumb_path", "t"}, {"image_path", "p-local.png"}});
  const qint64 c = addKind(0, {{"msg", "c"}});
  const qint64 doc = addKind(8, {{"file_name", "report.pdf"}, {"file_path", "f-local"}});
  // No file is written under f-gone, so this message must add nothing. That leaves two
  // attachments, the picture and report.pdf.
  const qint64 missingFile = addKind(8, {{"file_name", "gone.pdf"}, {"file_path", "f-gone"}});
  shown();
  testsupport::PostedNotifications seen({foundation::kShowKanbanNotification, foundation::kShowCardNotification});
  makeCard({a, b, c, doc, missingFile});
  ASSERT_TRUE(posted(seen));
  EXPECT_EQ(seen.entries, (QStringList{foundation::kShowKanbanNotification, foundation::kShowCardNotification}));
  EXPECT_EQ(seen.objects.at(0), seen.objects.at(1));
  const QVariantMap request = requestOf(seen);
  EXPECT_EQ(request.value("D_SHOW_KANBAN_ROOM_ID").toString(), kRoom);
  // The photo's caption "b" keeps its place between the texts, each line ends with a newline, and
  // the file messages add no line.
  EXPECT_EQ(request.value("D_SHOW_KANBAN_PRE_TEXT").toString(), QStringLiteral("a\nb\nc\n"));
  const QVariantList files = request.value("D_SHOW_KANBAN_PRE_FILES").toList();
  ASSERT_EQ(files.size(), 2);
  // A picture travels as an image value, whereas a file travels as a map with its name and local
  // URL.
  EXPECT_EQ(files.at(0).value<QImage>().pixelColor(1, 1), QColor(Qt::red));
  const QVariantMap pdf = files.at(1).toMap();
  EXPECT_EQ(pdf.value("file_name").toString(), QStringLiteral("report.pdf"));
  EXPECT_EQ(pdf.value("url").toUrl(), QUrl::fromLocalFile(mediaPath(QStringLiteral("f-local"))));
  // The picture was already on disk, so no download may be asked for.
  EXPECT_TRUE(photoDownloads.isEmpty());
}

TEST_F(KanbanCardFromMessages, APhotoNotHereIsDownloadedFirstOrToldAndLeftOut) {
  const qint64 photo =
      addKind(2, {{"msg", "the view"}, {"image_key", "img-2"}, {"thumb_path", "t"}, {"image_path", "p-later.png"}});
  const qint64 text = addKind(0, {{"msg", "plan"}});
  shown();
  {
    testsupport::PostedNotifications seen({foundation::kShowKanbanNotification, foundation::kShowCardNotification});
    makeCard({photo, text});
    ASSERT_TRUE(testsupport::spinUntil([&] { return photoDownloads.size() == 1 && photoDone; }));
    EXPECT_TRUE(seen.entries.isEmpty()) << "the card waits for the download";
    // The picture has to be on disk before the callback reports its path, since the card is built
    // from that file.
    writePicture(QStringLiteral("p-later.png"), Qt::blue);
    photoDone(mediaPath(QStringLiteral("p-later.png")));
    ASSERT_TRUE(posted(seen));
    const QVariantMap request = requestOf(seen);
    EXPECT_EQ(request.value("D_SHOW_KANBAN_PRE_TEXT").toString(), QStringLiteral("the view\nplan\n"));
    ASSERT_EQ(request.value("D_SHOW_KANBAN_PRE_FILES").toList().size(), 1);
  }
  // Without its file the same message needs a download again. The recorded request and callback
  // are reset too, or the next wait would be met by those of the first round.
  ASSERT_TRUE(QFile::remove(mediaPath(QStringLiteral("p-later.png"))));
  photoDownloads.clear();
  photoDone = nullptr;
  {
    testsupport::PostedNotifications seen({foundation::kShowKanbanNotification, foundation::kShowCardNotification});
    makeCard({photo, text});
    ASSERT_TRUE(testsupport::spinUntil([&] { return photoDownloads.size() == 1 && photoDone; }));
    // An empty path reports a failed download. The photo's caption goes with it, so only "plan"
    // remains.
    photoDone(QString());
    ASSERT_TRUE(posted(seen));
    EXPECT_EQ(requestOf(seen).value("D_SHOW_KANBAN_PRE_TEXT").toString(), QStringLiteral("plan\n"));
    EXPECT_TRUE(requestOf(seen).value("D_SHOW_KANBAN_PRE_FILES").toList().isEmpty());
    // The alert has its own wait, so the test does not depend on whether it comes before or after
    // the notifications.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{foundation::localized(QStringLiteral("msg_file_expired_subtitle"))});
  }
}

TEST_F(KanbanCardFromMessages, MessagesOfOtherKindsMakeAnEmptyCard) {
  // The payload has a msg value, yet for this kind it must not reach the card's text.
  const qint64 sticker = addKind(1, {{"msg", "call"}});
  shown();
  testsupport::PostedNotifications seen({foundation::kShowKanbanNotification, foundation::kShowCardNotification});
  makeCard({sticker});
  ASSERT_TRUE(posted(seen));
  // An empty string matches whether the key is empty or absent.
  EXPECT_EQ(requestOf(seen).value("D_SHOW_KANBAN_PRE_TEXT").toString(), QString());
  EXPECT_TRUE(requestOf(seen).value("D_SHOW_KANBAN_PRE_FILES").toList().isEmpty());
}

}  // namespace
}  // namespace imtest
