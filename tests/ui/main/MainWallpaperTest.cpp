// One chat's wallpaper chooser run by the main view: the window per request, the room's key as
// the chooser's choice, saving on a contact's room or a group, the picture cache, the change
// notification, and the modal run ending by cancel, save or the title bar.
#include <QDir>
#include <QImage>

#include "MainViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"

namespace mainviewtest {
namespace {

// Posts a wallpaper request for a contact or a group to the main view, sets a key on the chooser
// that opens, and ends the modal run with a click on save, cancel or the title bar. The outcome is
// then read from three places: the change notifications gathered in `changes`, the stored rows,
// and the picture cache. `changes` grows through a whole test, so a second save is awaited as a
// total of two. Each step waits for the event loop before it checks anything.
class MainWallpaperTest : public MainViewTest {
 protected:
  // The callback is given the main queue, so tests wait with waitChanges instead of reading
  // `changes` right after a click. Only the notification's object is kept, since that is what
  // tells which record changed.
  void SetUp() override {
    MainViewTest::SetUp();
    changeToken = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kWallpaperChangeNotification, {}, platform::DispatchQueue::main(),
        [this](const platform::Notification& n) { changes.push_back(n.object); });
  }
  // The observer's lambda holds `this`, so it has to go before the fixture does. The language is a
  // setting shared by all tests of the process, and one test here switches it.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(changeToken);
    BundleEx::setLanguage(QStringLiteral("en"));
    MainViewTest::TearDown();
  }

  // Adds the contact and reads it back, without asking for a room. The result is null if the row
  // isn't found, which the caller has to check.
  ContactPtr makeContact(const QString& name) {
    ContactPtr contact;
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(name, std::nullopt, db);
      contact = Contact::readByAccountName(name, db);
    });
    return contact;
  }
  // The key is set before create(), so that the stored row has it from the start. A failed
  // create() is reported but the group is still returned.
  GroupInfoPtr makeGroup(qint64 id, const QString& key) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("Team");
    group->bgFileName = key;
    EXPECT_TRUE(group->create());
    return group;
  }
  // Writes to the table directly and leaves the `room` object untouched, so a test that sees this
  // key in the chooser knows it came from the database. The room must already be stored, because
  // its id is dereferenced.
  void setRoomKey(const ChatRoomPtr& room, const QString& key) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET background_file_name = ? WHERE id = ?"),
                                   {key, *room->chatRoomId()}));
    });
  }

  // Asks for the chooser of the record and waits for its modal window.
  CustomTittleWindowController* openChooser(const QVariant& record) {
    post(foundation::kShowWallpaperSettingNotification, {}, record);
    // Visibility alone would be too early: the tests go on to check modality and click buttons, so
    // the window must also be the application's active modal widget.
    const bool shown = testsupport::spinUntil([&] {
      return view->wallpaperWindowViewController() && view->wallpaperWindowViewController()->isVisible() &&
             QApplication::activeModalWidget() == view->wallpaperWindowViewController();
    });
    EXPECT_TRUE(shown);
    // Null on failure lets the caller stop with its own ASSERT, as one inside this helper couldn't
    // end the test.
    return shown ? view->wallpaperWindowViewController() : nullptr;
  }
  ChatWallpaperViewController* chooser() const { return view->wallpaperViewController(); }
  // Both halves matter: the main view has let go of its window, and Qt has no modal widget left.
  // The second is application-wide, so any other modal window would keep this false.
  bool waitClosed() {
    return testsupport::spinUntil(
        [&] { return !view->wallpaperWindowViewController() && QApplication::activeModalWidget() == nullptr; });
  }
  // `count` is the total since SetUp, not the number of new changes.
  bool waitChanges(size_t count) {
    return testsupport::spinUntil([&] { return changes.size() >= count; });
  }
  // A failed ASSERT leaves only this helper, so the tests still check for the change notification
  // after calling it.
  void save() {
    ASSERT_TRUE(chooser()->saveButton);
    QTest::mouseClick(chooser()->saveButton, Qt::LeftButton);
  }
  // Reads the room afresh from the database, so a test compares what was stored and not what an
  // object in memory says. Null means that the contact has no room row.
  ChatRoomPtr storedRoom(const ContactPtr& contact) {
    ChatRoomPtr room;
    inDB([&](database::Connection& db) { room = ChatRoom::readByContactID(contact->contactId(), 0, db); });
    return room;
  }

  platform::NotificationCenter::ObserverToken changeToken = 0;
  std::vector<QVariant> changes;
};

TEST_F(MainWallpaperTest, AContactWithoutARoomOnlyHearsTheChange) {
  openWindow();
  const ContactPtr carol = makeContact(QStringLiteral("carol"));
  ASSERT_TRUE(carol && carol->contactId());
  CustomTittleWindowController* window1 = openChooser(QVariant::fromValue(carol));
  ASSERT_TRUE(window1);
  EXPECT_EQ(window1->titleStr(), foundation::localized(QStringLiteral("Chat Wallpaper")));
  EXPECT_EQ(window1->contentViewController(), chooser());
  EXPECT_TRUE(chooser()->showAddButton());
  EXPECT_TRUE(chooser()->showResetView());
  chooser()->setSelectWallpaperKey(QStringLiteral("wallpaper_05"));
  save();
  ASSERT_TRUE(waitChanges(1));
  EXPECT_TRUE(waitClosed());
  EXPECT_EQ(changes.front().value<ContactPtr>(), carol);
  // Nothing made a room for the contact.
  EXPECT_FALSE(storedRoom(carol));
}

TEST_F(MainWallpaperTest, AContactsRoomKeyIsTheChoiceAndSavingStoresTheNewOne) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("bob"));
  ASSERT_TRUE(room && room->ownContact);
  setRoomKey(room, QStringLiteral("wallpaper_03"));
  ASSERT_TRUE(openChooser(QVariant::fromValue(room->ownContact)));
  EXPECT_EQ(chooser()->selectWallpaperKey(), QStringLiteral("wallpaper_03"));
  testsupport::saveSnapshot(view->wallpaperWindowViewController(), QStringLiteral("MainWallpaper-window-en"));

  chooser()->setSelectWallpaperKey(QStringLiteral("wallpaper_07"));
  save();
  ASSERT_TRUE(waitChanges(1));
  EXPECT_TRUE(waitClosed());
  EXPECT_EQ(changes.front().value<ContactPtr>(), room->ownContact);
  ASSERT_TRUE(storedRoom(room->ownContact));
  EXPECT_EQ(storedRoom(room->ownContact)->bgFileName, QStringLiteral("wallpaper_07"));

  // The default wallpaper is the empty key.
  ASSERT_TRUE(openChooser(QVariant::fromValue(room->ownContact)));
  EXPECT_EQ(chooser()->selectWallpaperKey(), QStringLiteral("wallpaper_07"));
  chooser()->onResetCheckBtn();
  save();
  // The first save of this test already accounts for one change, so the second is complete at two.
  ASSERT_TRUE(waitChanges(2));
  EXPECT_TRUE(waitClosed());
  EXPECT_EQ(storedRoom(room->ownContact)->bgFileName, QStringLiteral(""));
}

TEST_F(MainWallpaperTest, AGroupStoresItsKeyAndAnImportedPictureGoesIntoTheCache) {
  openWindow();
  const QString folder = platform::AppFolders::documents();
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("beach.png"))));
  // Clears any earlier entry under the same key; otherwise the hit at the end could be a leftover
  // and not the work of this save.
  DNMRMediaFileManager::instance().removeImageForKey(QStringLiteral("beach.png"));

  const GroupInfoPtr group = makeGroup(7001, QStringLiteral("wallpaper_02"));
  ASSERT_TRUE(openChooser(QVariant::fromValue(group)));
  EXPECT_EQ(chooser()->selectWallpaperKey(), QStringLiteral("wallpaper_02"));
  // Setting the default key moves the choice as well, which the next line confirms before anything
  // is saved.
  chooser()->setDefaultWallpaperKey(QStringLiteral("beach.png"));
  ASSERT_EQ(chooser()->selectWallpaperKey(), QStringLiteral("beach.png"));
  save();
  ASSERT_TRUE(waitChanges(1));
  EXPECT_TRUE(waitClosed());
  // Compares shared pointers, so the notification must carry the very group object that the
  // request brought.
  EXPECT_EQ(changes.front().value<GroupInfoPtr>(), group);
  // The key is checked in the object in memory here and in the stored row on the next line, as one
  // could change without the other.
  EXPECT_EQ(group->bgFileName, QStringLiteral("beach.png"));
  EXPECT_EQ(GroupInfo::readByGroupID(7001)->bgFileName, QStringLiteral("beach.png"));
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("beach.png"));
  ASSERT_FALSE(cached.isNull());
  // The size identifies the picture: 64 x 48 is what was written to the folder above.
  EXPECT_EQ(cached.size(), QSize(64, 48));
}

TEST_F(MainWallpaperTest, AKeyLeadingOutOfTheWallpaperFolderCachesNothing) {
  openWindow();
  // A picture beside the folder, named by a key that a synchronised setting could carry.
  const QString outside = QDir(platform::AppFolders::documents()).filePath(QStringLiteral("../outside.png"));
  // Joined to the documents folder, the key climbs one level: for a folder `x/docs` it names
  // `x/outside.png`. The file is really written there, so an empty cache at the end can't be put
  // down to a missing picture.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(QDir().mkpath(platform::AppFolders::documents()));
  ASSERT_TRUE(picture.save(outside));
  const QString key = QStringLiteral("../outside.png");
  const GroupInfoPtr group = makeGroup(7002, QString());
  ASSERT_TRUE(openChooser(QVariant::fromValue(group)));
  chooser()->setSelectWallpaperKey(key);
  save();
  // The save itself still goes through and is announced; what must not happen is the caching.
  ASSERT_TRUE(waitChanges(1));
  EXPECT_TRUE(waitClosed());
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(key).isNull());
}

TEST_F(MainWallpaperTest, CancelAndTheTitleBarEndTheModalRunAndTheMainWindowTakesClicksAgain) {
  openWindow();
  int notificationButtonClicks = 0;
  QObject::connect(view->notificationListButton(), &QAbstractButton::clicked,
                   [&notificationButtonClicks] { ++notificationButtonClicks; });
  const GroupInfoPtr group = makeGroup(7003, QString());
  CustomTittleWindowController* first = openChooser(QVariant::fromValue(group));
  ASSERT_TRUE(first);
  // QPointer turns null when its object is destroyed, which lets the test tell a closed window
  // from a deleted one and follow the chooser beyond it.
  QPointer<CustomTittleWindowController> firstWindow(first);
  QPointer<ChatWallpaperViewController> made(chooser());
  // While the chooser runs, it is the application's modal window.
  ASSERT_TRUE(first->windowHandle());
  EXPECT_EQ(QGuiApplication::modalWindow(), first->windowHandle());

  QTest::mouseClick(chooser()->cancelButton, Qt::LeftButton);
  ASSERT_TRUE(waitClosed());
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  // Closing comes first and destruction may come later, hence a wait of its own.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !firstWindow; }));
  // The chooser outlives its window, hidden in the main view.
  ASSERT_TRUE(made);
  EXPECT_EQ(made->parentWidget(), view.data());
  EXPECT_TRUE(made->isHidden());
  QTest::mouseClick(view->notificationListButton(), Qt::LeftButton);
  EXPECT_EQ(notificationButtonClicks, 1);
  EXPECT_TRUE(changes.empty());

  // A new window for the next request, with the same chooser; its title bar closes it.
  CustomTittleWindowController* second = openChooser(QVariant::fromValue(group));
  ASSERT_TRUE(second);
  // The window is new for each request but the chooser is reused, so state left in it is carried
  // into the next run.
  EXPECT_EQ(chooser(), made.data());
  EXPECT_EQ(QGuiApplication::modalWindow(), second->windowHandle());
  QTest::mouseClick(second->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(waitClosed());
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  QTest::mouseClick(view->notificationListButton(), Qt::LeftButton);
  EXPECT_EQ(notificationButtonClicks, 2);
  EXPECT_TRUE(made);
  // Neither way of closing counts as a save, so no change may have been announced.
  EXPECT_TRUE(changes.empty());
}

TEST_F(MainWallpaperTest, ARequestWithoutARecordOpensNothing) {
  openWindow();
  post(foundation::kShowWallpaperSettingNotification, {});
  post(foundation::kShowWallpaperSettingNotification, {}, QStringLiteral("bob"));
  // Lets the work started by both posts finish; without it the checks below would pass simply
  // because nothing had run yet. The second post carries a plain string, which is neither a
  // contact nor a group.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(view->wallpaperWindowViewController());
  EXPECT_FALSE(view->wallpaperViewController());
}

TEST_F(MainWallpaperTest, TheWindowInALongLanguage) {
  // Set before the window is made, so that its texts are built in this language.
  BundleEx::setLanguage(QStringLiteral("my"));
  openWindow();
  const GroupInfoPtr group = makeGroup(7004, QStringLiteral("wallpaper_09"));
  CustomTittleWindowController* window1 = openChooser(QVariant::fromValue(group));
  ASSERT_TRUE(window1);
  EXPECT_EQ(window1->titleStr(), foundation::localized(QStringLiteral("Chat Wallpaper")));
  // Without this line a missing translation could go unnoticed, since both sides of the comparison
  // above would fall back to the same English text.
  EXPECT_NE(window1->titleStr(), QStringLiteral("Chat Wallpaper"));
  testsupport::saveSnapshot(window1, QStringLiteral("MainWallpaper-window-my"));
  QTest::mouseClick(chooser()->cancelButton, Qt::LeftButton);
  EXPECT_TRUE(waitClosed());
}

}  // namespace
}  // namespace mainviewtest
