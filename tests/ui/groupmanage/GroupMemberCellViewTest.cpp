// The member row: contact, bot and tag rows, the own row's button, late photos after reuse, an
// ignored record, and clicks and cursors through the member list, with a rendering.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/session/LoginManager.h"
#include "ui/groupmanage/members/GroupMemberTable.h"

namespace {

// Makes an unsaved contact to feed a row. The id matters because the row's key is built from it,
// so id 3 gives key "3", and with an empty photo key the row asks for no photo.
ContactPtr person(const QString& name, const QString& display, qint64 id, const QString& photo = QString()) {
  auto c = std::make_shared<Contact>();
  c->accountName = name;
  c->displayName = display;
  c->setSearchKey(display);
  c->photoKey = photo;
  c->setID(id);
  return c;
}

// Counts paint events of the widget it is installed on. Returning false passes each event on, so
// the widget still paints as usual.
struct PaintCounter : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// Plays both the photo loader and the row delegate, so a test sees what a row asks for and decides
// when the answer comes. Loads are only recorded, never answered on their own; button and row
// clicks go to separate lists, which shows the path a click took.
class MemberRow : public roomtest::ChatRoomTest, public GroupMemberCellViewDelegate {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    // Keeps the completion instead of calling it. A row thus stays in its waiting state until the
    // test runs the matching entry of pending.
    GroupMemberCellView::setPhotoLoader([this](const QString& key, std::function<void(const QImage&)> done) {
      asked << key;
      pending << std::move(done);
    });
  }
  void TearDown() override {
    // The loader is shared by all cells and captures this fixture, so it is cleared before the
    // fixture goes away.
    GroupMemberCellView::setPhotoLoader({});
    roomtest::ChatRoomTest::TearDown();
  }
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override { buttons << cell->row; }
  void groupMemberCellViewAction(GroupMemberCellView* cell) override { clicks << cell->row; }
  // One flat colour, so a single pixel is enough to tell that the photo was painted.
  static QImage red() {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
  }

  QStringList asked;
  // Runs parallel to asked: pending[i] delivers the photo for asked[i].
  QList<std::function<void(const QImage&)>> pending;
  QList<int> buttons;
  QList<int> clicks;
};

TEST_F(MemberRow, AContactShowsItsInitialAndNameAndLoadsItsPhoto) {
  GroupMemberCellView cell;
  cell.setData(person(QStringLiteral("ann"), QStringLiteral("Ann Lee"), 3, QStringLiteral("pk-ann")), false);
  EXPECT_EQ(cell.key(), QStringLiteral("3"));
  EXPECT_EQ(cell.nameText(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("Ann Lee"));
  // The load was asked for but not answered, so the initial has to stay visible meanwhile.
  EXPECT_FALSE(cell.initialsHidden());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("A"));
  EXPECT_EQ(asked, QStringList{QStringLiteral("pk-ann")});
  EXPECT_FALSE(cell.deleteBtnHidden());
  EXPECT_EQ(cell.deleteBtnImage(), GroupMemberCellView::kCloseImage);

  // No name: "U" on the disc and an empty name; no photo key: nothing to load.
  GroupMemberCellView nameless;
  nameless.setData(person(QStringLiteral("x1"), QString(""), 4), false);
  EXPECT_EQ(nameless.initialsText(), QStringLiteral("U"));
  EXPECT_EQ(nameless.nameText(), QString());
  // The count is still 1 from the first cell, so the row without a photo key added no request.
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(MemberRow, BotsAndTagsShowTheirFixedPicturesAndTheOwnRowHidesItsButton) {
  GroupMemberCellView cell;
  cell.setData(person(QStringLiteral("@helper"), QStringLiteral("Helper"), 9), false);
  EXPECT_TRUE(cell.initialsHidden());
  EXPECT_EQ(cell.avatarImageName(), GroupMemberCellView::kOfficialImage);
  EXPECT_TRUE(cell.avatarImageSetup());
  EXPECT_TRUE(asked.isEmpty());

  auto tag = std::make_shared<Tag>();
  tag->tag_id = 12;
  tag->tag_name = QStringLiteral("Family");
  GroupMemberCellView tagRow;
  // Set before setData, which reads the record in the light of the row's type.
  tagRow.type = 1;
  tagRow.setData(tag, false);
  EXPECT_EQ(tagRow.key(), QStringLiteral("tag#12"));
  EXPECT_EQ(tagRow.nameText(), QStringLiteral("Family"));
  EXPECT_EQ(tagRow.avatarImageName(), GroupMemberCellView::kTagImage);
  EXPECT_EQ(tagRow.avatarSide(), 10);

  GroupMemberCellView own;
  own.setData(person(accountName, QStringLiteral("Me"), 1), false);
  EXPECT_TRUE(own.deleteBtnHidden());
  // Reuse has to undo the hidden button, or the next contact shown by this cell would have none.
  own.prepareForReuse();
  EXPECT_FALSE(own.deleteBtnHidden());
}

TEST_F(MemberRow, ALatePhotoIsDroppedOnceTheRowShowsAnotherContact) {
  GroupMemberCellView cell;
  QList<std::pair<QString, bool>> arrivals;
  // Reports dropped photos as well as applied ones. Without it the test could not tell a photo
  // that was refused from one that has not arrived yet.
  cell.avatarArrived = [&](const QString& key, bool applied) { arrivals.append({key, applied}); };
  cell.setData(person(QStringLiteral("ann"), QStringLiteral("Ann"), 3, QStringLiteral("pk-ann")), false);
  cell.prepareForReuse();
  cell.setData(person(QStringLiteral("bob"), QStringLiteral("Bob"), 4, QStringLiteral("pk-bob")), false);
  ASSERT_EQ(pending.size(), 2);
  // Ann's photo comes after the cell moved on to bob. It is reported with key "3" and false, and
  // bob's initial stays; the second photo carries key "4" and is applied.
  pending[0](red());
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrivals.size() == 1; }));
  EXPECT_TRUE(cell.avatarImage().isNull());
  EXPECT_FALSE(cell.initialsHidden());
  pending[1](red());
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrivals.size() == 2; }));
  EXPECT_FALSE(cell.avatarImage().isNull());
  EXPECT_TRUE(cell.initialsHidden());
  ASSERT_EQ(arrivals.size(), 2);
  EXPECT_EQ(arrivals[0], std::make_pair(QStringLiteral("3"), false));
  EXPECT_EQ(arrivals[1], std::make_pair(QStringLiteral("4"), true));
}

TEST_F(MemberRow, ARecordThatIsNeitherContactNorTagLeavesTheRowUnchanged) {
  GroupMemberCellView cell;
  cell.setData(person(QStringLiteral("ann"), QStringLiteral("Ann"), 3), false);
  // Both an empty record and a null contact are ignored, so the name, key and data remain ann's.
  cell.setData(GroupMemberCellView::Record(), false);
  cell.setData(ContactPtr(), false);
  EXPECT_EQ(cell.nameText(), QStringLiteral("Ann"));
  EXPECT_EQ(cell.key(), QStringLiteral("3"));
  ASSERT_TRUE(std::holds_alternative<ContactPtr>(cell.data()));
}

TEST_F(MemberRow, TheListReportsButtonAndRowClicksAndShowsEachRowsCursor) {
  const QList<ContactPtr> rows = {person(QStringLiteral("ann"), QStringLiteral("Ann"), 3),
                                  person(QStringLiteral("bob"), QStringLiteral("Bob"), 4),
                                  person(QStringLiteral("@bot"), QStringLiteral("Bot"), 5)};
  GroupMemberTable table;
  table.resize(380, 200);
  table.cellDelegate = this;
  table.numberOfRows = [&] { return static_cast<int>(rows.size()); };
  // The order matters: setData itself chooses the button's picture and visibility, so the row's
  // own settings come after it. Row 0 gets a badge, row 1 loses its button and row 2 loses the
  // hand cursor.
  table.viewForRow = [&](GroupMemberCellView& cell, int row) {
    cell.type = 1;
    cell.setData(rows[row], false);
    cell.setDeleteBtnImage(GroupMemberCellView::kMenuImage);
    cell.setPositionHidden(row != 0);
    cell.setPositionText(row == 0 ? QStringLiteral("Admin") : QString());
    cell.setDeleteBtnHidden(row == 1);
    cell.enableFakeButtonCursor(row != 2);
  };
  table.reloadData();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

  // Never bound to a record; it only works out where the button and avatar lie within a given row.
  GroupMemberCellView probe;
  const QRect first = table.rowRect(0);
  const QPoint button = probe.deleteBtnRect(first).center();
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, button);
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, first.center() - QPoint(80, 0));
  // The second row's button is hidden: a click there is a row click.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, probe.deleteBtnRect(table.rowRect(1)).center());
  EXPECT_EQ(buttons, QList<int>{0});
  // Row 0 appears once for the click on its body, so its button click did not count as a row click
  // as well. Row 1 comes from the spot of its hidden button.
  EXPECT_EQ(clicks, (QList<int>{0, 1}));

  EXPECT_EQ(table.cursorAt(first.center() - QPoint(80, 0)), Qt::PointingHandCursor);
  // Row 2 turned the hand off for its body only; over its button the hand remains.
  EXPECT_EQ(table.cursorAt(table.rowRect(2).center() - QPoint(80, 0)), Qt::ArrowCursor);
  EXPECT_EQ(table.cursorAt(probe.deleteBtnRect(table.rowRect(2)).center()), Qt::PointingHandCursor);
  testsupport::saveSnapshot(&table, QStringLiteral("group-member-rows"));
}

// A stored photo in a shown list: the row paints it, and its arrival does not start the load and
// the repaint over again.
TEST_F(MemberRow, AStoredPhotoShowsInTheListAndTheListComesToRest) {
  // Removes the recording loader, so the row fetches the photo in its normal way from the file
  // written below.
  GroupMemberCellView::setPhotoLoader({});
  const QString key = QStringLiteral("pk-member-photo");
  const QString path = filetransfer::AvatarLoader::profilePhotoPath(key);
  ASSERT_FALSE(path.isEmpty());
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(red().save(path, "PNG"));
  const QList<ContactPtr> rows = {person(QStringLiteral("ann"), QStringLiteral("Ann"), 3, key)};
  GroupMemberTable table;
  table.resize(380, 120);
  table.numberOfRows = [&] { return static_cast<int>(rows.size()); };
  table.viewForRow = [&](GroupMemberCellView& cell, int row) { cell.setData(rows[row], false); };
  PaintCounter paints;
  // Painting of a scrolling list happens on its viewport, so the filter goes there and not on the
  // table.
  table.viewport()->installEventFilter(&paints);
  table.reloadData();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  GroupMemberCellView probe;
  const QPoint avatar = probe.avatarRect(table.rowRect(0)).center();
  // Each grab paints the viewport and so raises the counter itself. That is why the baseline is
  // taken only after this loop, and why nothing is grabbed between the two counts.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return table.viewport()->grab().toImage().pixelColor(avatar) == QColor(Qt::red);
  })) << "the stored photo never showed";
  // The first pause lets paints from the photo's arrival finish; the second must then pass without
  // one. A row that loaded again on each repaint would keep the count rising.
  QTest::qWait(300);
  const int settled = paints.count;
  QTest::qWait(500);
  EXPECT_EQ(paints.count, settled) << "the list keeps repainting";
}

}  // namespace
