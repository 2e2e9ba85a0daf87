// The album's two lists: the uploaders list (rows, counts, check mark and the choice reported)
// and the add-to-album chooser against the emulator (the room's albums, paging, the choice handed
// on, a failed list), with the uploaders list reached from the album window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "AlbumFixture.h"
#include "ui/album/AlbumAddViewController.h"
#include "ui/album/AlbumTexts.h"
#include "ui/album/AlbumUploadUserListViewController.h"
#include "ui/posts/PostListTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using albumtest::AlbumTest;

ContactPtr uploader(const QString& name, const QString& display, qint64 id, const QString& photoKey = "0") {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = display;
  contact->userId = id;
  contact->photoKey = photoKey;
  return contact;
}

posts::PostFilePtr fileBy(std::optional<qint64> creator) {
  auto file = std::make_shared<posts::PostFile>();
  file->creatorID = creator;
  file->fileName = "p.jpg";
  return file;
}

class AlbumUploadUserListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    list.resize(360, 420);
    list.viewDidLoad();
    list.onFilterUploadUserWithUserId = [this](qint64 id) { reported << id; };
  }
  QStringList rows() const {
    QStringList out;
    for (int row = 0; row < list.numberOfRows(); ++row) out << list.rowText(row);
    return out;
  }
  AlbumUploadUserListViewController list;
  QList<qint64> reported;
};

TEST_F(AlbumUploadUserListTest, RowsCountEachUploadersFiles) {
  auto album = std::make_shared<posts::Post>();
  album->files = {fileBy(7), fileBy(8), fileBy(7), fileBy(std::nullopt), fileBy(7), fileBy(7)};
  list.post = album;
  list.setUploadUsers(QList<ContactPtr>{uploader("ann", "Ann", 7), uploader("ben", "Ben", 8), uploader("cal", "", 9)});
  list.reloadData();
  EXPECT_EQ(list.titleLabel()->text(), "Members(3)");
  EXPECT_EQ(rows(), (QStringList{"All items", "Ann(4)", "Ben(1)", "(0)"}));
  // Photo key "0" shows the initial; no display name, no initial.
  EXPECT_EQ(list.rowInitial(1), "A");
  EXPECT_EQ(list.rowInitial(3), "");
  EXPECT_EQ(list.checkImageName(0), "button_control_checkbox_on");
  EXPECT_EQ(list.checkImageName(1), "button_control_checkbox_off");

  // No uploaders: the title ends in (0) and only "All items" shows.
  list.setUploadUsers(QList<ContactPtr>{});
  EXPECT_EQ(list.titleLabel()->text(), "Members(0)");
  EXPECT_EQ(rows(), QStringList{"All items"});
  // Not set at all: no rows.
  list.setUploadUsers(std::nullopt);
  EXPECT_EQ(list.numberOfRows(), 0);
}

TEST_F(AlbumUploadUserListTest, ChoosingReportsTheUploaderAndMovesTheMark) {
  list.setUploadUsers(QList<ContactPtr>{uploader("ann", "Ann", 7), uploader("ben", "Ben", 8)});
  list.reloadData();
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // A click on the third row (the second uploader).
  const QRect third = list.tableView()->rowRect(2);
  QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(reported, QList<qint64>{8});
  EXPECT_EQ(list.currentSelectIndex, 2);
  EXPECT_EQ(list.checkImageName(2), "button_control_checkbox_on");
  EXPECT_EQ(list.checkImageName(0), "button_control_checkbox_off");
  // Showing it again for the same album keeps the mark.
  list.setUploadUsers(list.uploadUsers());
  list.reloadData();
  EXPECT_EQ(list.currentSelectIndex, 2);
  // "All items" reports 0; a selection that leaves every row reports 0 with no mark.
  list.tableViewSelectionDidChange(0);
  list.tableViewSelectionDidChange(-1);
  EXPECT_EQ(reported, (QList<qint64>{8, 0, 0}));
  EXPECT_EQ(list.currentSelectIndex, -1);
  for (int row = 0; row < list.numberOfRows(); ++row)
    EXPECT_EQ(list.checkImageName(row), "button_control_checkbox_off");
  // An uploader without a user id reports nothing.
  list.setUploadUsers(QList<ContactPtr>{uploader("x", "X", 0)});
  list.uploadUsers()->first()->userId.reset();
  list.tableViewSelectionDidChange(1);
  EXPECT_EQ(reported.size(), 3);
}

class AlbumChooserTest : public AlbumTest {
 protected:
  QString room() const { return posts::PostPayload::roomIDForPair(me(), idOf("bob")); }
  std::unique_ptr<AlbumAddViewController> chooser(const QString& roomId) {
    auto made = std::make_unique<AlbumAddViewController>();
    made->roomId = roomId;
    made->contact = uploader("bob", "Bob", idOf("bob"));
    made->roomInfo = QVariant(QStringLiteral("room object"));
    made->presetMedias = QVariantList{QStringLiteral("media-1"), QStringLiteral("media-2")};
    made->finishSelectAddAlbumWithRoomId = [this](const QString& roomId, const ContactPtr& contact,
                                                  const QVariant& roomInfo, const posts::PostPtr& note,
                                                  const QVariantList& presetMedias) {
      chosen << Choice{roomId, contact, roomInfo, note, presetMedias};
    };
    made->resize(416, 591);
    made->show();
    made->viewDidLoad();
    return made;
  }
  struct Choice {
    QString roomId;
    ContactPtr contact;
    QVariant roomInfo;
    posts::PostPtr note;
    QVariantList presetMedias;
  };
  QList<Choice> chosen;
};

TEST_F(AlbumChooserTest, ListsTheRoomsAlbumsAndHandsOnTheChoice) {
  createAlbum(room(), "Older album", QJsonArray{item("o1", "alice")});
  createAlbum(room(), "Newer album", QJsonArray{item("n1", "alice")});
  // A post of the room is no album.
  createNote(room(), "bob");
  auto list = chooser(room());
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->pagesAnswered() == 1; }, 20000));
  ASSERT_EQ(list->numberOfRows(), 3);
  EXPECT_EQ(list->rowTitle(0), "Create Album");
  EXPECT_EQ(list->rowTitle(1), "Newer album");
  EXPECT_EQ(list->rowTitle(2), "Older album");
  // The covers come through the picture cache (the first file: no cover is set).
  EXPECT_TRUE(testsupport::spinUntil([&] { return !list->coverOf(1).isNull() && !list->coverOf(2).isNull(); }, 20000));

  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, list->tableView()->rowRect(2).center());
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0].roomId, room());
  EXPECT_EQ(chosen[0].contact->accountName, "bob");
  EXPECT_EQ(chosen[0].roomInfo.toString(), "room object");
  ASSERT_NE(chosen[0].note, nullptr);
  EXPECT_EQ(chosen[0].note->getMsg(), "Older album");
  EXPECT_EQ(chosen[0].presetMedias.size(), 2);

  // "Create Album" hands on no album; no row, nothing.
  list->tableViewSelectionDidChange(0);
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[1].note, nullptr);
  EXPECT_EQ(chosen[1].presetMedias, chosen[0].presetMedias);
  list->tableViewSelectionDidChange(-1);
  EXPECT_EQ(chosen.size(), 2);
}

TEST_F(AlbumChooserTest, PagesOnAtTheEndAndAFailedListLeavesCreateAlbumAlone) {
  for (int i = 0; i < AlbumAddViewController::kPageSize + 3; ++i)
    createAlbum(room(), QStringLiteral("Album %1").arg(i), QJsonArray{});
  auto list = chooser(room());
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->pagesAnswered() == 1; }, 20000));
  EXPECT_EQ(list->numberOfRows(), AlbumAddViewController::kPageSize + 1);
  QScrollBar* bar = list->tableView()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->pagesAnswered() == 2; }, 20000));
  EXPECT_EQ(list->numberOfRows(), AlbumAddViewController::kPageSize + 3 + 1);
  EXPECT_EQ(list->rowTitle(list->numberOfRows() - 1), "Album 0");
  // A short page ends the list: scrolling on asks nothing more.
  bar->setValue(bar->maximum());
  testsupport::drainWithNetwork();
  EXPECT_EQ(list->pagesAsked(), 2);

  // A room of two others: the service lists nothing for alice, and only "Create Album" shows.
  auto failed = chooser(QStringLiteral("%1-%2").arg(idOf("bob")).arg(idOf("carol")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return failed->pagesAnswered() == 1; }, 20000));
  EXPECT_EQ(failed->numberOfRows(), 1);
  failed->tableViewSelectionDidChange(0);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0].note, nullptr);
}

TEST_F(AlbumTest, TheUploaderListFiltersTheAlbumWindow) {
  const qint64 id =
      createAlbum("album-room", "Trip", QJsonArray{item("a1", "alice"), item("b1", "bob"), item("b2", "bob")});
  open(id, "album-room");
  album->onUploadUserMoreButton();
  AlbumUploadUserListViewController* list = album->uploadUserListViewController();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(album->uploadUserListWindowController()->isVisible());
  EXPECT_EQ(album->uploadUserListWindowController()->titleStr(), "Upload members");
  ASSERT_EQ(list->numberOfRows(), 3);
  EXPECT_EQ(list->rowText(1), "alice(1)");
  EXPECT_EQ(list->rowText(2), "bob(2)");
  list->tableViewSelectionDidChange(2);
  EXPECT_EQ(album->filterUserId(), idOf("bob"));
  QStringList ids;
  for (int i = 0; i < album->numberOfItems(); ++i) ids << album->fileAt(i)->objectID;
  EXPECT_EQ(ids, (QStringList{"b1", "b2"}));
  // The list keeps the choice for the next showing.
  album->uploadUserListWindowController()->closeWindow();
  album->onUploadUserMoreButton();
  EXPECT_EQ(album->uploadUserListViewController()->currentSelectIndex, 2);
  album->uploadUserListWindowController()->closeWindow();
}

}  // namespace
