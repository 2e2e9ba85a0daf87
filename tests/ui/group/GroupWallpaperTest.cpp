// The group chat's wallpaper: which of the group's own choice, the group's photo and the account's
// wallpaper shows, where each picture is found (cache, files, the file store), and the change
// notice of one group.
#include <QBuffer>
#include <QDir>
#include <QFile>

#include "../chat/WallpaperCases.h"
#include "GroupViewTestSupport.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupWallpaper.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace grouptest {
namespace {

using wallpapercases::solid;

// PNG keeps every pixel exactly, so a picture written with this helper and read back still equals
// its source colour. The test of the store also compares these bytes with the file that is kept.
QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Each colour marks one place a picture can come from, so the colour shown tells which place won.
// In the lookup test red is in the cache, blue in the profile file and green in the store's
// answer.
const QColor kRed(0xc0, 0x20, 0x20);
const QColor kBlue(0x20, 0x40, 0xc0);
const QColor kGreen(0x20, 0xa0, 0x40);

// Tests either change the stored row with setGroup() before load(), or change the view's own group
// object and call updateBGImageView(). After both, settle() must run before shown() is read,
// because the picture may arrive later than the call.
class GroupWallpaperTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    // The cache is shared by the whole process and is asked before the files, so a picture left by
    // an earlier test under the same key would win.
    DNMRMediaFileManager::instance().clearCache();
    // Stands in for the file store: it notes the key and answers at once. It reads downloadData
    // and downloadStatus at the time of the call, so a test may set them any time before the view
    // asks.
    groupwallpaper::setDownloadForTesting([this](const QString& key, auto done) {
      downloads << key;
      done(downloadData, downloadStatus);
    });
    addGroup();
  }
  void TearDown() override {
    groupwallpaper::setDownloadForTesting({});
    // The wallpaper is stored per account; left set, it could show in a later test whose group has
    // no choice of its own.
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), accountName);
    DNMRMediaFileManager::instance().clearCache();
    for (const QString& path : written) QFile::remove(path);
    GroupViewTest::TearDown();
  }
  // Writes the stored row only. A view that is already loaded keeps its own group object and its
  // old values, so call this before load(), or on purpose after it, as the change notice test
  // does.
  void setGroup(const QString& bgFileName, const QString& backgroundKey) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE GroupInfo SET background_file_name = ?, background_key = ? WHERE id = ?"),
          {bgFileName, backgroundKey, kGroupId}));
    });
  }
  // The asserts end only this helper, not the test that calls it. A path is noted for removal once
  // its file has been opened, and the file is closed, with its bytes on disk, when the helper
  // returns.
  void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    written << path;
  }
  QImage shown() const { return view->wallpaper().backgroundView()->image(); }
  // The view loaded, its wallpaper chosen and every read and download answered.
  void load() {
    makeView();
    loadView();
    settle();
  }
  static void settle() { ASSERT_TRUE(testsupport::drain()); }
  // One pixel is enough because the pictures are of a single colour. A missing picture gives an
  // invalid colour, which equals none of the three constants.
  static QColor colourOf(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(1, 1); }

  // Keys in the order they were asked for; an empty list proves that the store was not used.
  QStringList downloads;
  std::optional<QByteArray> downloadData;
  qint64 downloadStatus = 0;
  QStringList written;
};

TEST_F(GroupWallpaperTest, TheGroupsChoiceThenItsPhotoThenTheAccountsWallpaper) {
  const QString outside = wallpapercases::writeFiles(platform::AppFolders::documents());
  // With the photo already cached, the cases that show it need no download, which the last check
  // of this test confirms.
  DNMRMediaFileManager::instance().storeImage(solid(wallpapercases::kPhotoColour),
                                              groupwallpaper::groupBackgroundCacheKey(kGroupId));
  load();
  ASSERT_TRUE(view->roomInfo_);
  for (const wallpapercases::Case& c : wallpapercases::keyCases(outside)) {
    // The table also has cases with no expected result for a group; they are passed over.
    if (!c.group) continue;
    SCOPED_TRACE(c.name);
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), accountName);
    // Every case starts from the same known picture. Without this, a case that changed nothing
    // could pass on the picture left by the case before it.
    view->roomInfo_->bgFileName = wallpapercases::kShownBefore;
    view->roomInfo_->backgroundKey.clear();
    view->updateBGImageView();
    settle();
    ASSERT_EQ(shown(), StyleUtil::getImageByName(wallpapercases::kShownBefore));
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(c.account.value_or(QString()),
                                                                             accountName);
    view->roomInfo_->bgFileName = c.ownKey;
    view->roomInfo_->backgroundKey = c.photoKey;
    view->updateBGImageView();
    settle();
    wallpapercases::expectShows(view->wallpaper(), *view->tableView(), *c.group, c.named);
  }
  EXPECT_TRUE(downloads.isEmpty());
}

TEST_F(GroupWallpaperTest, TheGroupPhotoComesFromTheCacheThenTheProfileFileThenTheStore) {
  const QString key = QStringLiteral("group-photo-key");
  const QString profile = DNMRMediaFileManager::getProfilePathByFileName(key);
  const QString cacheKey = groupwallpaper::groupBackgroundCacheKey(kGroupId);
  setGroup(QStringLiteral("0"), key);

  // Cached: neither the file nor the store is asked.
  writeFile(profile, png(solid(kBlue)));
  // Cache and profile file now hold different colours, so red can only have come from the cache.
  DNMRMediaFileManager::instance().storeImage(solid(kRed), cacheKey);
  load();
  EXPECT_EQ(colourOf(shown()), kRed);
  view.reset();

  // Not cached: the profile file shows and is cached.
  DNMRMediaFileManager::instance().clearCache();
  load();
  EXPECT_EQ(colourOf(shown()), kBlue);
  EXPECT_EQ(colourOf(DNMRMediaFileManager::instance().imageFromCacheForKey(cacheKey)), kBlue);
  EXPECT_TRUE(downloads.isEmpty());
  view.reset();

  // Neither: the store's copy shows, is cached and kept in the profile folder.
  DNMRMediaFileManager::instance().clearCache();
  // The step before put the blue picture back in the cache, so both the cache and the file have to
  // go before the store is reached.
  ASSERT_TRUE(QFile::remove(profile));
  downloadData = png(solid(kGreen));
  downloadStatus = 1;
  load();
  // Asked exactly once, and by the group's background key, not by the cache key.
  EXPECT_EQ(downloads, QStringList{key});
  EXPECT_EQ(colourOf(shown()), kGreen);
  EXPECT_EQ(colourOf(DNMRMediaFileManager::instance().imageFromCacheForKey(cacheKey)), kGreen);
  // The picture can show before its file is written, so the file gets a wait of its own.
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(profile); }));
  QFile kept(profile);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The kept file holds the downloaded bytes themselves, not a picture encoded again.
  EXPECT_EQ(kept.readAll(), *downloadData);
  written << profile;
}

TEST_F(GroupWallpaperTest, AFailedDownloadOrAMissingCustomPictureLeavesTheBackgroundAsItWas) {
  setGroup(QStringLiteral("wallpaper_05"), {});
  load();
  const QImage before = shown();
  // Two null images are equal, so without this check the comparisons below would prove nothing.
  ASSERT_FALSE(before.isNull());

  struct Case {
    const char* name;
    QString bgFileName;
    QString backgroundKey;
  };
  const Case cases[] = {
      {"the store refuses the photo", QStringLiteral("0"), QStringLiteral("gone-photo")},
      {"a custom picture found nowhere", QStringLiteral("nowhere.png"), {}},
  };
  // downloadData stays empty, so the store answers with no picture and a failure status.
  downloadStatus = 404;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->roomInfo_->bgFileName = c.bgFileName;
    view->roomInfo_->backgroundKey = c.backgroundKey;
    view->updateBGImageView();
    settle();
    EXPECT_EQ(shown(), before);
  }
  // Only the photo case asked the store: a custom picture missing from the folders is not looked
  // for there.
  EXPECT_EQ(downloads, QStringList{QStringLiteral("gone-photo")});
}

TEST_F(GroupWallpaperTest, ACustomPictureIsTheAccountsMediaFileElseTheDocumentsOne) {
  const QString name = QStringLiteral("custom-wall.png");
  const QString media = DNMRMediaFileManager::getFilePathByFileName(name);
  const QString documents = QDir(platform::AppFolders::documents()).filePath(name);
  writeFile(documents, png(solid(kBlue)));
  setGroup(name, {});
  load();
  EXPECT_EQ(colourOf(shown()), kBlue) << "only the documents folder has it";
  view.reset();

  // The cache is not cleared between the two loads, so green also proves that the blue picture of
  // the first load does not come back from it.
  writeFile(media, png(solid(kGreen)));
  load();
  EXPECT_EQ(colourOf(shown()), kGreen) << "the media file comes first";
  EXPECT_EQ(colourOf(DNMRMediaFileManager::instance().imageFromCacheForKey(name)), kGreen);
}

TEST_F(GroupWallpaperTest, AChangeNoticeOfAnotherGroupChangesNothing) {
  load();
  const QImage before = shown();
  // The stored row now differs from the loaded view, so a notice wrongly accepted would show up in
  // the picture or in bgFileName.
  setGroup(QStringLiteral("wallpaper_07"), {});
  const QString change = QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE");
  const auto objectOf = [&](wallpapercases::Notice notice) {
    switch (notice) {
      case wallpapercases::Notice::AGroup: {
        // A copy that differs only in its id, 12 instead of 11, so nothing but the id can make the
        // view ignore it.
        auto other = std::make_shared<GroupInfo>(*view->roomInfo_);
        other->groupId = kGroupId + 1;
        return QVariant::fromValue(other);
      }
      case wallpapercases::Notice::AnotherContact: {
        auto contact = std::make_shared<Contact>();
        // The same number as the group's id but on a contact: matching numbers alone must not be
        // enough.
        contact->setID(kGroupId);
        return QVariant::fromValue(contact);
      }
      case wallpapercases::Notice::Nothing:
        return QVariant();
      case wallpapercases::Notice::ThisChat:
        break;
    }
    // Read afresh from the database, so this object carries wallpaper_07 while the view's own
    // group still has an empty name.
    return QVariant::fromValue(group());
  };
  for (const wallpapercases::NoticeCase& c : wallpapercases::ignoredNotices()) {
    SCOPED_TRACE(c.name);
    view->wallpaper().wallPaperChangeNotif({change, objectOf(c.object), {}});
    settle();
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(view->roomInfo_->bgFileName.isEmpty());
  }

  view->wallpaper().wallPaperChangeNotif({change, objectOf(wallpapercases::Notice::ThisChat), {}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return shown() == StyleUtil::getImageByName(QStringLiteral("wallpaper_07")); }));
  EXPECT_EQ(view->roomInfo_->bgFileName, QStringLiteral("wallpaper_07"));
}

TEST_F(GroupWallpaperTest, ClosingTheHistoryExportClosesItsWindowAndForgetsItsContent) {
  load();
  view->closeExportChatHistoryVC();  // nothing open: nothing happens
  auto* window = new CustomTittleWindowController(QStringLiteral("Export"), view.get());
  auto* content = new QWidget;
  view->runModalForWindow(window, content, false);
  view->exportChatHistoryWindowViewController = window;
  view->exportChatHistoryViewController = content;
  // A window that is not yet shown also counts as not visible, so the check after closing means
  // something only once it has been seen open.
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->isVisible(); }));
  view->closeExportChatHistoryVC();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isVisible(); }));
  EXPECT_FALSE(view->exportChatHistoryViewController);
}

}  // namespace
}  // namespace grouptest
