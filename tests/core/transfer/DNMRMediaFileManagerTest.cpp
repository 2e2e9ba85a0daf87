#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "platform/Keychain.h"

namespace {

class MediaFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Keychain::useFileStoreForTesting(testsupport::freshDir(QStringLiteral("kc")) +
                                               QStringLiteral("/kc.json"));
    LoginManager::instance().setLoginAccountName(QStringLiteral("media.user"));
  }
  void TearDown() override { platform::Keychain::resetForTesting(); }

  static void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
};

}  // namespace

TEST_F(MediaFileManager, FilePathIsInTheAccountsMediaFolder) {
  const QString folder = platform::AppFolders::bundleSupport() + QStringLiteral("/media.user/com.dunmar.media");
  QDir(folder).removeRecursively();
  EXPECT_EQ(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("photo.jpg")),
            folder + QStringLiteral("/photo.jpg"));
  EXPECT_TRUE(QFileInfo(folder).isDir());

  LoginManager::instance().setLoginAccountName(QString());
  EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("photo.jpg")).isNull());
}

TEST_F(MediaFileManager, OnlyBareNamesAreJoined) {
  for (const QString& name :
       {QString(), QStringLiteral(""), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../secret"),
        QStringLiteral("a/b.jpg"), QStringLiteral("/etc/passwd"), QStringLiteral("..\\x"), QStringLiteral("a\\b")}) {
    EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(name).isNull()) << name.toStdString();
  }
  EXPECT_FALSE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("..hidden.gif")).isNull());
  // An account name that would climb out is refused too.
  LoginManager::instance().setLoginAccountName(QStringLiteral(".."));
  EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")).isNull());
}

TEST_F(MediaFileManager, DeleteFileReportsEachOutcome) {
  const QString file = testsupport::freshDir(QStringLiteral("del")) + QStringLiteral("/f.bin");
  touch(file);
  struct Case {
    QString path;
    std::optional<qint64> code;
    QString message;
  };
  const Case cases[] = {
      {file, std::nullopt, {}},
      {file, 151, QStringLiteral("file not existing")},
      {QString(), 150, QStringLiteral("Path is nil")},
  };
  for (const Case& c : cases) {
    bool called = false;
    std::optional<platform::Error> got;
    DNMRMediaFileManager::instance().deleteFileByPath(c.path, [&](const std::optional<platform::Error>& error) {
      called = true;
      got = error;
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return called; }));
    EXPECT_EQ(got.has_value(), c.code.has_value()) << c.path.toStdString();
    if (got && c.code) {
      EXPECT_EQ(got->domain, QStringLiteral("com.DNMR.mediefilemanager"));
      EXPECT_EQ(got->code, *c.code);
      EXPECT_EQ(got->message, c.message);
    }
  }
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MediaFileManager, ResetsEmptyTheSharedFolders) {
  const QString base = platform::AppFolders::bundleSupport();
  for (const char* folder : {"com.dunmar.media", "com.dunmar.temp", "com.dunmar.profile"}) {
    touch(base + QLatin1Char('/') + QString::fromLatin1(folder) + QStringLiteral("/old.bin"));
  }
  DNMRMediaFileManager::instance().resetMediaFileFolder();
  DNMRMediaFileManager::instance().resetProfileFolder();
  ASSERT_TRUE(DNMRMediaFileManager::instance().queue()->sync([] {}));
  for (const char* folder : {"com.dunmar.media", "com.dunmar.temp", "com.dunmar.profile"}) {
    const QDir dir(base + QLatin1Char('/') + QString::fromLatin1(folder));
    EXPECT_TRUE(dir.exists()) << folder;
    EXPECT_TRUE(dir.isEmpty()) << folder;
  }
  EXPECT_TRUE(QFileInfo(DNMRMediaFileManager::getEmojiPath()).isDir());
  EXPECT_EQ(DNMRMediaFileManager::getEmojiPath(), base + QStringLiteral("/Emoji"));
}

// An account named like one of the program's own entries would keep its media inside a shared
// folder that a reset empties (or beside another account's database): it gets no media path.
// Ordinary names keep the folder they have today.
TEST_F(MediaFileManager, AccountsNamedLikeTheProgramsOwnEntriesGetNoMediaPath) {
  for (const QString& account :
       {QStringLiteral("Emoji"), QStringLiteral("EMOJI"), QStringLiteral("com.dunmar.media"),
        QStringLiteral("com.dunmar.temp"), QStringLiteral("com.dunmar.profile"), QStringLiteral("db_01"),
        QStringLiteral("RemoteSetting.plist"), QStringLiteral("other.sqlite")}) {
    LoginManager::instance().setLoginAccountName(account);
    EXPECT_TRUE(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")).isNull()) << account.toStdString();
  }
  LoginManager::instance().setLoginAccountName(QStringLiteral("first.last@example.com"));
  EXPECT_EQ(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("a.jpg")),
            platform::AppFolders::bundleSupport() + QStringLiteral("/first.last@example.com/com.dunmar.media/a.jpg"));
}
