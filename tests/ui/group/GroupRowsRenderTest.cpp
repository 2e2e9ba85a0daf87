// A column of group rows of many kinds, built from stored records and drawn as whole cells, in an
// ordinary and in an anonymous group.
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "GroupRowsTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/foundation/StyleUtil.h"

using namespace grouptest;

namespace {

// Cells report to a host when they need drawing or layout. Here the column sizes and paints them
// itself, so the requests are dropped and no widget is offered.
class Host : public IMTableCellHost {
 public:
  void cellNeedsDisplay(IMTableCellView*) override {}
  void cellNeedsFrames(IMTableCellView*) override {}
  void cellBecameFirstResponder(IMTableCellView*) override {}
  QWidget* cellHostWidget() override { return nullptr; }
};

class Delegate : public QObject, public IMTableCellViewDelegate {
 public:
  QObject* delegateObject() override { return this; }
};

// The rows one under another, each in the cell kind the group view shows it in.
class Column : public QWidget {
 public:
  // Picks the cell class and the height rule together from the row and the user's own account
  // name. The height is worked out once and kept, so sizing and painting cannot disagree.
  void add(const IMMessageUIModelPtr& row, const QString& own, const CellRoomInfo& room) {
    const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Group, *row, own);
    auto cell = cells::makeCell(kind.cell);
    cell->setHost(&host_);
    cell->setDelegate(&delegate_);
    // Taken before the entry is appended, so the first row is 0. The cell and the height rule must
    // get the same index and room.
    const qint64 index = static_cast<qint64>(cells_.size());
    cell->setData(row, index, room);
    const double height = cells::rowHeight(kind.height, *row, index, room);
    cells_.push_back({std::move(cell), height});
  }
  // Each cell gets its frame before the widget is sized and captured, since painting relies on the
  // frames. The total is rounded up so the last row is not cut: heights 40.5 and 60.2 add up to
  // 100.7 and give 101 pixels.
  QString save(const QString& name, int width = 640) {
    double total = 0;
    for (auto& c : cells_) {
      c.cell->setFrameSize(QSizeF(width, c.height));
      total += c.height;
    }
    resize(width, static_cast<int>(std::ceil(total)));
    return testsupport::saveSnapshot(this, name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), StyleUtil::colorWithHex(QStringLiteral("fafafa")));
    double y = 0;
    for (const auto& c : cells_) {
      // Saving and restoring undoes both the shift and the clip, so y is measured from the top of
      // the widget each time. With heights 40 and 60 the third cell starts at 100.
      painter.save();
      painter.translate(0, y);
      // Keeps a cell that draws past its height from covering its neighbours.
      painter.setClipRect(QRectF(0, 0, width(), c.height));
      c.cell->paint(painter);
      painter.restore();
      y += c.height;
    }
  }

 private:
  struct Entry {
    std::unique_ptr<IMTableCellView> cell;
    double height = 0;
  };
  // Host and delegate are declared before the cells that point to them. Members are destroyed in
  // reverse order, so the cells go first; moving these below cells_ would leave the cells with
  // dangling pointers.
  Host host_;
  Delegate delegate_;
  std::vector<Entry> cells_;
};

// The parameter says whether the group is anonymous, so each test runs once for either sort.
class GroupRowsRender : public GroupRowsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GroupRowsTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // here before its results are used.
    if (HasFatalFailure()) return;
    // The real bubble items, made from the values the rows hand them.
    imrowitems::Services s = imrowitems::services();
    // The makers capture nothing and can therefore outlive this function. They replace the
    // recording ones, so lists such as photos are not filled in these tests.
    s.photoItem = [](const imrowitems::PhotoItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessagePhotoItem>();
      item->mediaInfo = v.mediaInfo;
      item->messageData = v.messageData;
      item->messageDate = v.messageDate;
      // Size and picture are optional: an absent value leaves the item's own default in place
      // instead of overwriting it with an empty one.
      if (v.imageSize) item->setImageSize(*v.imageSize);
      item->setAppliesMediaViewMaskAsOutgoing(v.appliesMediaViewMaskAsOutgoing);
      item->maskColor = v.maskColor;
      item->forwardDisplayString = v.forwardDisplayString;
      item->caption = v.caption;
      if (!v.image.isNull()) item->setImage(v.image);
      item->maskType = v.maskType;
      return item;
    };
    s.voiceRecordItem = [](const imrowitems::VoiceRecordItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessageVoiceRecordItem>(v.url, v.duration);
      item->setTextColor(v.textColor);
      item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
      item->maskColor = v.maskColor;
      return item;
    };
    s.contactItem = [](const imrowitems::ContactItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessageContactItem>(v.contact);
      item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
      item->maskColor = v.maskColor;
      return item;
    };
    s.conferenceCallItem = [](const imrowitems::ConferenceCallItemValues& v) -> std::shared_ptr<IMMessageItem> {
      auto item = std::make_shared<IMMessageConferenceCallItem>();
      item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
      item->isSelf = v.isSelf;
      item->setTextColor(v.textColor);
      return item;
    };
    // The records below hold no sticker (kind 33) and no video (kind 6), so these makers are not
    // needed. Adding such a record calls for a real maker here.
    s.stickerItem = nullptr;
    s.videoItem = nullptr;
    imrowitems::setServices(s);
  }
};

TEST_P(GroupRowsRender, AColumnOfRowsOfManyKinds) {
  const bool anonymous = GetParam();
  // Comes before the records are built, because me() gives the identity used in the current group.
  useGroup(anonymous);
  view->createLoginAccountContactObj();
  addContact(QStringLiteral("peer"));
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(4, accountName));
  // The contact must already be stored: an UPDATE that matches no row succeeds without changing
  // anything, and the bubble colour would silently stay at its default.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET text_bubble_color = 9 WHERE account_name = ?"),
                                 {QStringLiteral("peer")}));
  });
  // A photo whose thumbnail is in memory.
  QImage thumb(160, 100, QImage::Format_ARGB32);
  thumb.fill(QColor(0x5A, 0x8F, 0xD8));
  // Stored under the very name the photo record gives as thumb_path, which is how the row finds it
  // without a file.
  DNMRMediaFileManager::instance().storeImage(thumb, QStringLiteral("render-thumb.jpg"));
  const QString voice = mediaFile(QStringLiteral("render-voice.m4a"));
  const QString doc = mediaFile(QStringLiteral("render-doc.pdf"));

  // A fixed start keeps the pictures from changing with the day of the run, and puts the unsent
  // message far enough back to count as expired.
  const double t = 1700000000;
  const QString peer = QStringLiteral("peer");
  // The order matters in two places: the contact card is fetched as records[4], and the unsent
  // message must stay last. That one is dated t + 30, before most of the others, so only its
  // failed state can bring it to the bottom.
  const QList<std::shared_ptr<GroupChat>> records = {
      add(kind(4).by(peer).with({{"actor", "peer"}, {"actorDisplayname", "Peter Pan"}}).at(t).status_(17)),
      add(kind(0).by(peer).with({{"msg", "Morning everyone! 早上好 🎉"}}).at(t + 60).global(1)),
      add(kind(0).by(me()).with({{"msg", "Hi, all set for the review at 10?"}}).at(t + 120).global(2)),
      add(kind(3).by(peer).with({{"voice_path", voice}, {"voice_duration", 7}}).at(t + 180).global(3)),
      add(kind(34).by(me()).with({{"user_name", peer}}).at(t + 240).global(4)),
      add(kind(2)
              .by(peer)
              .with({{"thumb_path", "render-thumb.jpg"}, {"image_width", 160}, {"image_height", 100}, {"msg", "Site"}})
              .at(t + 300)
              .global(5)),
      add(kind(8)
              .by(peer)
              .with({{"file_name", "Quarterly report.pdf"}, {"file_size", 482133}, {"file_path", doc}})
              .at(t + 360)
              .global(6)),
      add(kind(8)
              .by(me())
              .with({{"file_name", "notes.txt"}, {"file_size", 2048}, {"expired", 1}})
              .at(t + 420)
              .global(7)),
      add(kind(130).by(peer).with({{"conference_call_attendance", 1}}).at(t + 480).global(8)),
      add(kind(400).by(peer).with({{"isAdminDelete", true}}).at(t + 540).global(9)),
      add(kind(402).by(peer).with({{"msg", "x"}}).at(t + 600).global(10)),
      add(kind(0).by(me()).with({{"msg", "This one did not go out"}}).at(t + 30).sending()),
  };
  // A card's contact outside a read page is read off the GUI thread: the column is built once
  // peer's is in.
  EXPECT_EQ(rows->createUIModelByChat(records[4]), nullptr);
  // The first attempt gives no row but starts the read of the contact. Without this wait the batch
  // would leave the card out and return 11 rows for 12 records.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->contactCache().object(peer) != nullptr; }));
  context->rows = rows->chatModelsToIMMessageUIModel(records);
  ASSERT_EQ(context->rows.size(), records.size());
  EXPECT_EQ(context->rows.last()->tag, records.last()) << "the failed send at the bottom";

  Column column;
  const CellRoomInfo room{nullptr, context->group};
  for (const IMMessageUIModelPtr& row : context->rows) column.add(row, me(), room);
  // Lets work queued while the cells were filled run before they are drawn.
  testsupport::spinFor(50);
  // Each variant saves under its own name, so the second run does not overwrite the first. Only
  // the making of the picture is checked, not its pixels.
  EXPECT_FALSE(column.save(anonymous ? QStringLiteral("group-rows-anonymous") : QStringLiteral("group-rows")).isNull());
}

// Bool() yields false and true; the name function turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(OrdinaryAndAnonymous, GroupRowsRender, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Anonymous" : "Ordinary"; });

}  // namespace
