// The group chat's wallpaper: which of the group's own choice, the group's photo and the account's
// wallpaper shows, where each picture is found (cache, files, the file store), and the change
// notice of one group.
#include <QBuffer>
#include <QDir>
#include <QFile>

#include "GroupViewTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupWallpaper.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace grouptest {
namespace {

QImage solid(QColor color) {
  QImage image(QSize(64, 48), QImage::Format_RGB32);
  image.fill(color);
  return image;
}

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

const QColor kRed(0xc0, 0x20, 0x20);
const QColor kBlue(0x20, 0x40, 0xc0);
const QColor kGreen(0x20, 0xa0, 0x40);

class GroupWallpaperTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRMediaFileManager::instance().clearCache();
    groupwallpaper::setDownloadForTesting([this](const QString& key, auto done) {
      downloads << key;
      done(downloadData, downloadStatus);
    });
    addGroup();
  }
  void TearDown() override {
    groupwallpaper::setDownloadForTesting({});
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), accountName);
    DNMRMediaFileManager::instance().clearCache();
    for (const QString& path : written) QFile::remove(path);
    GroupViewTest::TearDown();
  }
  void setGroup(const QString& bgFileName, const QString& backgroundKey) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE GroupInfo SET background_file_name = ?, background_key = ? WHERE id = ?"),
          {bgFileName, backgroundKey, kGroupId}));
    });
  }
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
  static void settle() {
    ASSERT_TRUE(testsupport::drain());
    testsupport::spinFor(50);
    ASSERT_TRUE(testsupport::drain());
  }
  static QColor colourOf(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(1, 1); }

  QStringList downloads;
  std::optional<QByteArray> downloadData;
  qint64 downloadStatus = 0;
  QStringList written;
};

TEST_F(GroupWallpaperTest, TheGroupsChoiceThenItsPhotoThenTheAccountsWallpaper) {
  struct Case {
    const char* name;
    QString bgFileName;
    QString backgroundKey;
    QString global;
    QString expected;  // a built-in name, "photo" for the group's photo, "" for none
  };
  const Case cases[] = {
      {"\"0\" is no choice: the photo shows", QStringLiteral("0"), QStringLiteral("photo-1"), {}, "photo"},
      {"the user's choice wins over the photo",
       QStringLiteral("wallpaper_05"),
       QStringLiteral("photo-1"),
       {},
       "wallpaper_05"},
      {"no choice, \"0\" photo, no preference", {}, QStringLiteral("0"), {}, "wallpaper_00"},
      {"the account's wallpaper", {}, {}, QStringLiteral("wallpaper_03"), "wallpaper_03"},
      {"the plain choice shows no picture", QStringLiteral("wallpaper_default"), {}, {}, ""},
  };
  DNMRMediaFileManager::instance().storeImage(solid(kRed), groupwallpaper::groupBackgroundCacheKey(kGroupId));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setGroup(c.bgFileName, c.backgroundKey);
    AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(c.global, accountName);
    load();
    if (c.expected == QLatin1String("photo")) {
      EXPECT_EQ(colourOf(shown()), kRed);
    } else if (c.expected.isEmpty()) {
      EXPECT_TRUE(shown().isNull());
      EXPECT_TRUE(view->wallpaper().backgroundView()->isHidden());
    } else {
      const QImage expected = StyleUtil::getImageByName(c.expected);
      ASSERT_FALSE(expected.isNull());
      EXPECT_EQ(shown(), expected);
      EXPECT_FALSE(view->wallpaper().backgroundView()->isHidden());
    }
    view.reset();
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
  ASSERT_TRUE(QFile::remove(profile));
  downloadData = png(solid(kGreen));
  downloadStatus = 1;
  load();
  EXPECT_EQ(downloads, QStringList{key});
  EXPECT_EQ(colourOf(shown()), kGreen);
  EXPECT_EQ(colourOf(DNMRMediaFileManager::instance().imageFromCacheForKey(cacheKey)), kGreen);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(profile); }));
  QFile kept(profile);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), *downloadData);
  written << profile;
}

TEST_F(GroupWallpaperTest, AFailedDownloadOrAMissingCustomPictureLeavesTheBackgroundAsItWas) {
  setGroup(QStringLiteral("wallpaper_05"), {});
  load();
  const QImage before = shown();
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
  downloadStatus = 404;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->roomInfo_->bgFileName = c.bgFileName;
    view->roomInfo_->backgroundKey = c.backgroundKey;
    view->updateBGImageView();
    settle();
    EXPECT_EQ(shown(), before);
  }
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

  writeFile(media, png(solid(kGreen)));
  load();
  EXPECT_EQ(colourOf(shown()), kGreen) << "the media file comes first";
  EXPECT_EQ(colourOf(DNMRMediaFileManager::instance().imageFromCacheForKey(name)), kGreen);
}

TEST_F(GroupWallpaperTest, AChangeNoticeOfAnotherGroupChangesNothing) {
  load();
  const QImage before = shown();
  setGroup(QStringLiteral("wallpaper_07"), {});
  auto other = std::make_shared<GroupInfo>(*view->roomInfo_);
  other->groupId = kGroupId + 1;
  view->wallpaper().wallPaperChangeNotif(
      {QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE"), QVariant::fromValue(other), {}});
  view->wallpaper().wallPaperChangeNotif({QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE"), QVariant(), {}});
  settle();
  EXPECT_EQ(shown(), before);
  EXPECT_TRUE(view->roomInfo_->bgFileName.isEmpty());

  view->wallpaper().wallPaperChangeNotif(
      {QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE"), QVariant::fromValue(group()), {}});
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
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->isVisible(); }));
  view->closeExportChatHistoryVC();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isVisible(); }));
  EXPECT_FALSE(view->exportChatHistoryViewController);
}

}  // namespace
}  // namespace grouptest
