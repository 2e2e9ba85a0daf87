// The album window against the emulator, alice signed in: the grid's count and cells from one
// list (with and without an uploader filter, after a deletion), the header, the gallery call, the
// selection, cover changes and deletions with the service's answers, the menus by rights, and the
// refetch on an album update.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AlbumFixture.h"
#include "PostedNotifications.h"
#include "core/database/records/Chat.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/album/AlbumTexts.h"
#include "ui/album/AlbumUploaderStrip.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/posts/PostListTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using albumtest::AlbumTest;

QStringList titlesOf(QMenu* menu) {
  QStringList titles;
  if (menu)
    for (QAction* action : menu->actions()) titles << action->text();
  delete menu;
  return titles;
}

QString t(const QString& key) {
  return foundation::localized(key);
}

class AlbumViewTest : public AlbumTest {
 protected:
  // Five items: two of alice's, bob's video, carol's picture and a file that is no picture.
  qint64 mixedAlbum(const QString& room = QStringLiteral("album-room")) {
    return createAlbum(room, "Summer trip",
                       QJsonArray{item("a1", "alice"), item("a2", "alice"), item("b1", "bob", "clip.mp4"),
                                  item("c1", "carol"), item("a3", "alice", "notes.pdf")});
  }
  QPoint centreOfItem(int index) {
    const QRect row = album->collectionView()->rowRect(index / AlbumViewController::kColumns);
    const int side = album->tileSide();
    const int column = index % AlbumViewController::kColumns;
    return QPoint(
        row.left() + AlbumViewController::kGridMargin + column * (side + AlbumViewController::kTileGap) + side / 2,
        row.top() + AlbumViewController::kTileGap / 2 + side / 2);
  }
};

TEST_F(AlbumViewTest, CountAndCellsComeFromOneListWithAndWithoutFilter) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  struct Case {
    qint64 filter;
    QStringList ids;
  };
  const QList<Case> cases{
      {0, {"a1", "a2", "b1", "c1", "a3"}},
      {idOf("bob"), {"b1"}},
      {idOf("alice"), {"a1", "a2", "a3"}},
      {idOf("carol"), {"c1"}},
      {987654, {}},  // an uploader with no files left: an empty grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    album->onFilterUploadUserWithUserId(c.filter);
    EXPECT_EQ(shownIds(), c.ids);
    EXPECT_EQ(album->fileAt(static_cast<int>(c.ids.size())), nullptr);
    EXPECT_EQ(album->collectionView()->model()->rowCount(), (c.ids.size() + 3) / 4);
    // Every row paints within the list it counts (no cell past its end).
    QImage sink(album->collectionView()->viewport()->size(), QImage::Format_ARGB32);
    album->collectionView()->viewport()->render(&sink);
  }
  album->onFilterUploadUserWithUserId(0);
  // Tiles: pictures and the video get one, with the play mark only on the video; the file none.
  ASSERT_NE(album->tileAt(0), nullptr);
  EXPECT_FALSE(album->tileAt(0)->playShown());
  ASSERT_NE(album->tileAt(2), nullptr);
  EXPECT_TRUE(album->tileAt(2)->playShown());
  EXPECT_EQ(album->tileAt(4), nullptr);
  EXPECT_EQ(album->tileAt(5), nullptr);
}

TEST_F(AlbumViewTest, ItemsOfTheRoomListShowBeforeTheFetchFromTheSameList) {
  // The window opened on a post whose files the room list carried: count and cells agree at once.
  auto note = postOf(1, "album-room", "alice");
  note->type = "album";
  for (const char* id : {"x1", "x2", "x3"}) {
    auto file = std::make_shared<posts::PostFile>();
    file->objectID = id;
    file->fileName = QString::fromLatin1(id) + ".jpg";
    note->files << file;
  }
  album = std::make_unique<AlbumViewController>();
  album->note = note;
  album->resize(600, 640);
  album->viewDidLoad();
  EXPECT_EQ(shownIds(), (QStringList{"x1", "x2", "x3"}));
  QImage sink(album->size(), QImage::Format_ARGB32);
  album->render(&sink);
}

TEST_F(AlbumViewTest, HeaderCountsASingleItemInTheSingular) {
  open(createAlbum("album-room", "One shot", QJsonArray{item("a1", "alice")}), "album-room");
  EXPECT_TRUE(album->albumInfoLabel()->text().endsWith(QStringLiteral(" \u00B7 1 item")))
      << qPrintable(album->albumInfoLabel()->text());
}

TEST_F(AlbumViewTest, HeaderShowsNameAgeCountAndUploaders) {
  const qint64 id = createAlbum(
      "album-room", "Harbour walk",
      QJsonArray{item("a1", "alice"), item("b1", "bob"), item("c1", "carol"),
                 QJsonObject{{"objectId", "d1"}, {"creatorId", 424242}, {"filename", "d1.jpg"}}, item("a2", "alice")});
  open(id, "album-room");
  EXPECT_EQ(album->albumNameLabel()->text(), "Harbour walk");
  EXPECT_TRUE(album->albumInfoLabel()->text().endsWith(QStringLiteral(" \u00B7 5 items")));
  EXPECT_TRUE(album->albumInfoLabel()->text().startsWith(QStringLiteral(" \u00B7 ")));
  // Four uploaders (the fourth id has no account): three avatars and "+1", 108 wide.
  EXPECT_EQ(album->uploadUserView()->shownAvatars().size(), 3);
  EXPECT_EQ(album->uploadUserView()->moreText(), "+1");
  EXPECT_EQ(album->uploadUserView()->stripWidth(), 108);
  // A filter shows its uploader alone.
  album->onFilterUploadUserWithUserId(idOf("bob"));
  ASSERT_EQ(album->uploadUserView()->shownAvatars().size(), 1);
  EXPECT_EQ(album->uploadUserView()->shownAvatars().first()->userId, idOf("bob"));
  EXPECT_EQ(album->uploadUserView()->stripWidth(), 40);
}

TEST_F(AlbumViewTest, ClickOpensTheGalleryWithTheShownItemsAndIndex) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  QTest::mouseClick(album->collectionView()->viewport(), Qt::LeftButton, {}, centreOfItem(2));
  ASSERT_EQ(galleryLog->shown.size(), 1);
  QStringList ids;
  for (const auto& file : galleryLog->shown.last().first) ids << file->objectID;
  EXPECT_EQ(ids, (QStringList{"a1", "a2", "b1", "c1", "a3"}));
  EXPECT_EQ(galleryLog->shown.last().second, 2u);

  // Under a filter the gallery gets the filtered list, and the index refers to it.
  album->onFilterUploadUserWithUserId(idOf("alice"));
  QTest::mouseClick(album->collectionView()->viewport(), Qt::LeftButton, {}, centreOfItem(1));
  ASSERT_EQ(galleryLog->shown.size(), 2);
  ids.clear();
  for (const auto& file : galleryLog->shown.last().first) ids << file->objectID;
  EXPECT_EQ(ids, (QStringList{"a1", "a2", "a3"}));
  EXPECT_EQ(galleryLog->shown.last().second, 1u);

  // In select mode a click ticks instead; a second click clears it again.
  album->setSelectMode(true);
  QTest::mouseClick(album->collectionView()->viewport(), Qt::LeftButton, {}, centreOfItem(0));
  EXPECT_EQ(galleryLog->shown.size(), 2);
  ASSERT_EQ(album->currentSelectArr().size(), 1);
  EXPECT_EQ(album->currentSelectArr().first()->objectID, "a1");
  QTest::mouseClick(album->collectionView()->viewport(), Qt::LeftButton, {}, centreOfItem(0));
  EXPECT_TRUE(album->currentSelectArr().isEmpty());
  // Select all takes the hidden items too; leaving select mode clears the choice.
  album->onSelectAllButton();
  EXPECT_EQ(album->currentSelectArr().size(), 5);
  album->setSelectMode(false);
  EXPECT_TRUE(album->currentSelectArr().isEmpty());
}

TEST_F(AlbumViewTest, CoverChangesOnlyOnTheServicesSuccess) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  testsupport::PostedNotifications posted({foundation::kPostCreateOrUpdateNotification});
  QSignalSpy answered(album.get(), &AlbumViewController::coverChangeAnswered);

  album->onSetNoteCover(id, "c1");
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.size() == 1; }, 20000));
  EXPECT_TRUE(answered.last().first().toBool());
  EXPECT_EQ(stateOf(id).value("coverObjectId").toString(), "c1");
  EXPECT_EQ(posted.entries.size(), 1);
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());

  // An object that is not in the album: refused, told, and the cover stays.
  album->onSetNoteCover(id, "not-in-album");
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.size() == 2; }, 20000));
  EXPECT_FALSE(answered.last().first().toBool());
  EXPECT_EQ(stateOf(id).value("coverObjectId").toString(), "c1");
  EXPECT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kCoverFailed));

  // Without both ids nothing is asked.
  album->onSetNoteCover(std::nullopt, "c1");
  album->onSetNoteCover(id, QString());
  testsupport::drainWithNetwork();
  EXPECT_EQ(answered.size(), 2);
}

// The gallery opened from the album offers its cover choice, which reaches the service; once it
// is taken, the gallery is told the new cover.
TEST_F(AlbumViewTest, TheGallerysCoverChoiceChangesTheAlbumsCover) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  QSignalSpy answered(album.get(), &AlbumViewController::coverChangeAnswered);
  QTest::mouseClick(album->collectionView()->viewport(), Qt::LeftButton, {}, centreOfItem(3));
  ASSERT_EQ(galleryLog->covers.size(), 1);
  ASSERT_TRUE(galleryLog->setCover);
  galleryLog->setCover(id, QStringLiteral("c1"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.size() == 1; }, 20000));
  EXPECT_EQ(stateOf(id).value("coverObjectId").toString(), "c1");
  ASSERT_EQ(galleryLog->covers.size(), 2);
  ASSERT_TRUE(galleryLog->covers.last());
  EXPECT_EQ(galleryLog->covers.last()->objectID, QStringLiteral("c1"));
}

TEST_F(AlbumViewTest, DeletingOneItemAsksItsOwnQuestionAndFollowsTheService) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  album->onFilterUploadUserWithUserId(idOf("alice"));
  QSignalSpy answered(album.get(), &AlbumViewController::deletionAnswered);
  album->deletePhoto(album->fileAt(1));
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kDeleteItemConfirm));
  EXPECT_NE(testsupport::confirmText(album.get()), t(albumtexts::kDeleteAlbumConfirm));
  ASSERT_TRUE(testsupport::answerConfirm(album.get(), 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.size() == 1; }, 20000));
  EXPECT_TRUE(answered.last().first().toBool());
  // Gone on the service and here, from the filtered list too: count and cells still agree.
  QStringList left;
  for (const QJsonValue& f : stateOf(id).value("noteFiles").toArray())
    left << f.toObject().value("objectId").toString();
  EXPECT_EQ(left, (QStringList{"a1", "b1", "c1", "a3"}));
  EXPECT_EQ(shownIds(), (QStringList{"a1", "a3"}));
  album->onFilterUploadUserWithUserId(0);
  EXPECT_EQ(shownIds(), (QStringList{"a1", "b1", "c1", "a3"}));
  EXPECT_TRUE(album->albumInfoLabel()->text().endsWith(" 4 items"));
  EXPECT_EQ(
      testsupport::confirmText(album.get()),
      foundation::shownFormat(t(albumtexts::kDeletedFormat), t(albumtexts::kSelf), QStringLiteral("Summer trip")));
}

TEST_F(AlbumViewTest, DeletingTheSelectionLeavesSelectModeAndARefusalChangesNothing) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  album->setSelectMode(true);
  album->toggleItem(0);
  album->toggleItem(3);
  QSignalSpy answered(album.get(), &AlbumViewController::deletionAnswered);
  album->onDeleteButton();
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kDeleteSelectedConfirm));
  // "Cancel" deletes nothing.
  ASSERT_TRUE(testsupport::answerConfirm(album.get(), 1));
  testsupport::drainWithNetwork();
  EXPECT_EQ(answered.size(), 0);
  album->onDeleteButton();
  ASSERT_TRUE(testsupport::answerConfirm(album.get(), 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.size() == 1; }, 20000));
  EXPECT_TRUE(answered.last().first().toBool());
  EXPECT_FALSE(album->selectMode());
  EXPECT_EQ(shownIds(), (QStringList{"a2", "b1", "a3"}));
  testsupport::closeAlerts();

  // Bob's post in a group where alice counts as an admin on her computer but not on the
  // service: the service refuses, the user is told, the items stay.
  const qint64 group = 7301;
  localGroup(group, QJsonArray{member("alice", 9), member("bob", 11)});
  serviceGroup(group);
  const qint64 bobs = createNote(QString::number(group), "bob");
  open(bobs, QString::number(group), "bob");
  ASSERT_TRUE(album->mayDelete());
  auto file = std::make_shared<posts::PostFile>();
  file->objectID = "anything";
  QSignalSpy refused(album.get(), &AlbumViewController::deletionAnswered);
  const QStringList before = shownIds();
  album->deletePhoto(file);
  ASSERT_TRUE(testsupport::answerConfirm(album.get(), 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return refused.size() == 1; }, 20000));
  EXPECT_FALSE(refused.last().first().toBool());
  EXPECT_EQ(shownIds(), before);
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kDeleteItemsFailed));
}

TEST_F(AlbumViewTest, MenusOfferOnlyWhatTheUserMayDo) {
  const qint64 group = 7302;
  const QString room = QString::number(group);
  struct Case {
    const char* name;
    QString creator;
    QString roomID;
    QStringList albumMenu;
    QStringList tileMenu;
  };
  const QString edit = t(albumtexts::kEdit), choose = t(albumtexts::kChoose), removeAlbum = t(albumtexts::kDeleteAlbum);
  const QString download = t(albumtexts::kDownload), forward = t(albumtexts::kForward), remove = t(albumtexts::kDelete);
  localGroup(group, QJsonArray{member("alice", 0), member("bob", 11)});
  localGroup(group + 1, QJsonArray{member("alice", 9), member("bob", 11)});
  localGroup(group + 2, QJsonArray{member("alice", 11), member("bob", 0)});
  for (qint64 g : {group, group + 1, group + 2}) serviceGroup(g);
  const QList<Case> cases{
      {"own album", "alice", room, {edit, choose, removeAlbum}, {download, forward, remove, choose}},
      {"another member's, no rights", "bob", room, {choose}, {download, forward, choose}},
      {"another member's, admin",
       "bob",
       QString::number(group + 1),
       {choose, removeAlbum},
       {download, forward, remove, choose}},
      {"another member's, owner",
       "bob",
       QString::number(group + 2),
       {choose, removeAlbum},
       {download, forward, remove, choose}},
      {"the other party's in a one-to-one room",
       "bob",
       posts::PostPayload::roomIDForPair(me(), idOf("bob")),
       {choose},
       {download, forward, choose}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 id = createNote(c.roomID, c.creator);
    open(id, c.roomID, c.creator);
    EXPECT_EQ(titlesOf(album->albumMenu()), c.albumMenu);
    EXPECT_EQ(titlesOf(album->tileMenu(std::make_shared<posts::PostFile>())), c.tileMenu);
  }
}

TEST_F(AlbumViewTest, AnUpdateOfThisAlbumFetchesItAgain) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  const auto fetches = [&] { return emulator->requests(base() + QString::number(id)).size(); };
  const qsizetype before = fetches();
  QSignalSpy changed(album.get(), &AlbumViewController::albumChanged);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Another album, or a text naming this one: nothing.
  center.post(foundation::kUpdateAlbumNotification, QVariant::fromValue<qint64>(id + 1000));
  center.post(foundation::kUpdateAlbumNotification, QVariant(QString::number(id)));
  testsupport::drainWithNetwork();
  EXPECT_EQ(fetches(), before);
  album->setSelectMode(true);
  album->toggleItem(0);
  center.post(foundation::kUpdateAlbumNotification, QVariant::fromValue<qint64>(id));
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed.size() == 1; }, 20000));
  EXPECT_EQ(fetches(), before + 1);
  // A new fetch leaves select mode and its choice.
  EXPECT_FALSE(album->selectMode());
  EXPECT_TRUE(album->currentSelectArr().isEmpty());
}

TEST_F(AlbumViewTest, SavingTheSelectionWritesEachItemUnderItsBareName) {
  const qint64 id = createAlbum("album-room", "Trip",
                                QJsonArray{item("a1", "alice"), item("b1", "bob", "clip.mp4"), item("c1", "carol"),
                                           item("e1", "alice", "../escape.jpg")});
  emulator->control("postfiles.put", {{"creatorId", idOf("bob")},
                                      {"objectId", "b1"},
                                      {"base64", QString::fromLatin1(QByteArray("video bytes").toBase64())}});
  open(id, "album-room");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  AlbumViewController::setFolderPanelForTesting(
      [&](QWidget*, std::function<void(const QString&)> chosen) { chosen(folder.path()); });
  album->setSelectMode(true);
  album->toggleItem(0);
  album->toggleItem(1);
  album->toggleItem(3);
  album->onDownButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !album->selectMode(); }, 20000));
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kSaved));
  QFile picture(folder.filePath("a1.jpg"));
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QImage::fromData(picture.readAll()).isNull());
  // A video is saved as the stored video, not its thumbnail.
  QFile video(folder.filePath("clip.mp4"));
  ASSERT_TRUE(video.open(QIODevice::ReadOnly));
  EXPECT_EQ(video.readAll(), QByteArray("video bytes"));
  EXPECT_FALSE(QFile::exists(folder.filePath("c1.jpg")));
  // A name from the service stays inside the chosen folder.
  EXPECT_TRUE(QFile::exists(folder.filePath("escape.jpg")));
  EXPECT_FALSE(QFile::exists(QFileInfo(folder.path()).dir().filePath("escape.jpg")));
}

// A name taken in the folder is never overwritten: the item gets the next free name. (Names that
// cannot be used are the gallery's rule, tested there.)
TEST_F(AlbumViewTest, SavingKeepsWhatTheFolderHolds) {
  const qint64 id = createAlbum("album-room", "Trip", QJsonArray{item("a1", "alice")});
  open(id, "album-room");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    QFile taken(folder.filePath("a1.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("kept");
  }
  AlbumViewController::setFolderPanelForTesting(
      [&](QWidget*, std::function<void(const QString&)> chosen) { chosen(folder.path()); });
  album->setSelectMode(true);
  album->toggleItem(0);
  album->onDownButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !album->selectMode(); }, 20000));
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kSaved));
  testsupport::closeAlerts();
  QFile kept(folder.filePath("a1.jpg"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("kept"));
  QFile saved(folder.filePath("a1 (1).jpg"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QImage::fromData(saved.readAll()).isNull());
}

TEST_F(AlbumViewTest, EscLeavesSelectModeFirstThenClosesTheWindow) {
  const qint64 id = mixedAlbum();
  open(id, "album-room");
  auto* window = new CustomTittleWindowController(QStringLiteral("Album"));
  window->setContentViewController(album.release());
  auto* content = qobject_cast<AlbumViewController*>(window->contentViewController());
  window->show();
  content->setSelectMode(true);
  content->onEscape();
  EXPECT_FALSE(content->selectMode());
  EXPECT_TRUE(window->isVisible());
  content->onEscape();
  EXPECT_FALSE(window->isVisible());
  delete window;
}

TEST_F(AlbumViewTest, ForwardingSendsTheFullPictureToTheChosenContact) {
  const qint64 id = createAlbum("album-room", "Trip", QJsonArray{item("a1", "alice"), item("c1", "carol")});
  open(id, "album-room");
  const ContactPtr bob = friendContact(QStringLiteral("bob"), QStringLiteral("Bob"));
  album->forwardPhoto(album->fileAt(0));
  ChooseContactViewController* chooser = album->chooseForwardViewController();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->hideSecretGroup);
  chooser->selectedContacts = {choose::Entry(bob)};
  chooser->okBtnAction();
  EXPECT_EQ(testsupport::confirmText(album.get()), t(albumtexts::kFileSent));
  EXPECT_FALSE(album->selectMode());
  // The photo message carries the stored picture at its size, not the tile's.
  ChatPtr sent;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const ChatPtr& row : Chat::listAll())
          if (row->messageType == Chat::kTypeImage) sent = row;
        return sent != nullptr;
      },
      30000));
  const std::optional<QJsonObject> payload = sent->txtDict();
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->value("image_width").toInt(), 240);
  EXPECT_EQ(payload->value("image_height").toInt(), 180);
}

}  // namespace
