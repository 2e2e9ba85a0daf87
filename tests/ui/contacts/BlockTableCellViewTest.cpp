// The blocked-list row: group and contact rows, a contact without a name, late pictures and the
// edit button's report, with a rendering of both kinds of row.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "TestSupport.h"
#include "ui/contacts/BlockTableCellView.h"

namespace {

// Account name and display name start out equal; a test that needs a contact without a name has to
// clear both.
ContactPtr person(const QString& name, qint64 id) {
  auto c = std::make_shared<Contact>();
  c->accountName = name;
  c->displayName = name;
  c->setID(id);
  return c;
}

GroupInfoPtr group(const QString& name, qint64 id, qint64 members) {
  auto g = std::make_shared<GroupInfo>();
  g->groupName = name;
  g->groupId = id;
  g->memberCount = members;
  return g;
}

// The fixture is also the cells' delegate and notes each cell that reports its edit button. The
// picture provider is static and shared by all cells, so TearDown() empties it; otherwise a lambda
// that refers to a finished test's variables would stay installed.
class BlockCell : public ::testing::Test, public BlockTableCellViewDelegate {
 protected:
  void TearDown() override { BlockTableCellView::setAvatarImageProvider({}); }
  void onBlockTableCellEditButton(BlockTableCellView* cell) override { edited << cell; }
  QList<BlockTableCellView*> edited;
};

TEST_F(BlockCell, GroupRowsNameTheCountWithoutASpaceAndShowTheBadge) {
  BlockTableCellView cell;
  cell.setData(BlockTableCellView::Record(group(QStringLiteral("Hikers"), 5, 12)));
  EXPECT_EQ(cell.nameText(), QStringLiteral("Hikers(12)"));
  // Group keys carry a prefix and contact keys are the bare ID, so a group 3 and a contact 3 would
  // still have different keys.
  EXPECT_EQ(cell.key(), QStringLiteral("chatroom#5"));
  EXPECT_FALSE(cell.groupBadgeHidden());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("Hi"));

  cell.setData(BlockTableCellView::Record(person(QStringLiteral("ann"), 3)));
  EXPECT_TRUE(cell.groupBadgeHidden());
  EXPECT_EQ(cell.nameText(), QStringLiteral("ann"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("ann"));
  EXPECT_EQ(cell.key(), QStringLiteral("3"));
}

TEST_F(BlockCell, AContactWithoutANameLeavesTheRowAsItWas) {
  BlockTableCellView cell;
  cell.setData(BlockTableCellView::Record(person(QStringLiteral("ann"), 3)));
  auto nameless = person(QString(), 4);
  nameless->displayName = QString();
  // The whole record is ignored, not just its name: the key below is still 3, not 4.
  cell.setData(BlockTableCellView::Record(nameless));
  EXPECT_EQ(cell.nameText(), QStringLiteral("ann"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("ann"));
  EXPECT_EQ(cell.initialsText(), QStringLiteral("a"));
  EXPECT_EQ(cell.key(), QStringLiteral("3"));
}

TEST_F(BlockCell, TheOfficialPictureStaysUntilARealOneArrivesAndLatePicturesKeepTheirRow) {
  QHash<QString, BlockTableCellView::AvatarArrived> pending;
  // The null image says that no picture is at hand yet. The callback is kept under its photo key,
  // so the test decides when each picture arrives and in which order.
  BlockTableCellView::setAvatarImageProvider([&](const QString& key, BlockTableCellView::AvatarArrived arrived) {
    pending.insert(key, std::move(arrived));
    return QImage();
  });
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  BlockTableCellView cell;
  auto bot = person(QStringLiteral("@bot"), 1);
  bot->photoKey = QStringLiteral("bot");
  cell.setData(BlockTableCellView::Record(bot));
  EXPECT_EQ(cell.avatarImageName(), BlockTableCellView::kOfficialImage);
  EXPECT_TRUE(cell.avatarImageSetup());
  // A later row without a picture at hand keeps the placeholder on screen.
  auto other = person(QStringLiteral("zoe"), 2);
  other->photoKey = QStringLiteral("zoe");
  cell.setData(BlockTableCellView::Record(other));
  EXPECT_EQ(cell.avatarImageName(), BlockTableCellView::kOfficialImage);
  // The bot's picture arrives after the cell moved on: dropped; zoe's lands.
  pending.value(QStringLiteral("bot"))(picture);
  EXPECT_FALSE(cell.avatarImage().isNull());
  EXPECT_EQ(cell.avatarImageName(), BlockTableCellView::kOfficialImage);
  // This callback belongs to the row on show, so the picture replaces the placeholder: its image
  // name becomes empty and the setup flag goes off.
  pending.value(QStringLiteral("zoe"))(picture);
  EXPECT_TRUE(cell.avatarImageName().isEmpty());
  EXPECT_FALSE(cell.avatarImageSetup());
}

TEST_F(BlockCell, TheEditButtonAsksTheDelegate) {
  BlockTableCellView cell;
  cell.onSettingButton();  // no delegate: nothing
  cell.delegate = this;
  cell.onSettingButton();
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited.first(), &cell);

  // A rendering of a group row over a contact row.
  QWidget canvas;
  canvas.resize(360, 128);
  QImage image(canvas.size(), QImage::Format_ARGB32);
  image.fill(QColor(0xfa, 0xfa, 0xfa));
  QPainter painter(&image);
  BlockTableCellView groupRow;
  groupRow.setData(BlockTableCellView::Record(group(QStringLiteral("Hikers"), 5, 12)));
  // The two rows are painted into 64-pixel bands of one image, the group at y 0 and the contact at
  // y 64.
  groupRow.paint(&painter, QRect(0, 0, 360, 64));
  cell.setData(BlockTableCellView::Record(person(QStringLiteral("ann"), 3)));
  cell.paint(&painter, QRect(0, 64, 360, 64));
  painter.end();
  // The edit button's background sits where the list hit-tests it.
  const QRect edit = BlockTableCellView::editButtonRect(QRect(0, 0, 360, 64));
  // The rectangle is computed from the same row as the painted group. The sample is 4 pixels
  // inside its left edge at mid height, so a button painted elsewhere would show another colour
  // here.
  EXPECT_EQ(image.pixelColor(edit.left() + 4, edit.center().y()).name(), QStringLiteral("#f0f1f7"));
  image.save(QStringLiteral(DNMR_SNAPSHOT_DIR "/block_table_cells.png"));
}

}  // namespace
