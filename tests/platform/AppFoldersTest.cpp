#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestSupport.h"
#include "platform/Bundle.h"

using platform::AppFolders;
using platform::Bundle;

namespace {

// The test main points HOME and the XDG folders at this process's private folder.
TEST(AppFoldersTest, FoldersFollowTheUsersStandardLocations) {
  const QString root = testsupport::processTempRoot();
  EXPECT_EQ(AppFolders::appSupport(), root + "/data");
  EXPECT_EQ(AppFolders::caches(), root + "/cache");
  EXPECT_EQ(AppFolders::documents(), root + "/home/Documents");
  EXPECT_EQ(AppFolders::bundleSupport(), root + "/data/com.dunmar.desktop");
}

TEST(AppFoldersTest, ProgramFolderFollowsTheBundleIdentifier) {
  const QString path = testsupport::freshDir() + "/b.json";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"CFBundleIdentifier": "com.example.other"})");
  file.close();
  ASSERT_TRUE(Bundle::overrideConfigurationFile(path));
  EXPECT_EQ(AppFolders::bundleSupport(), AppFolders::appSupport() + "/com.example.other");
  Bundle::overrideConfigurationFile(QString());
}

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  EnvGuard(const char* name, const QString& value) : name_(name), old_(qgetenv(name)) { qputenv(name, value.toUtf8()); }
  ~EnvGuard() { qputenv(name_, old_); }

 private:
  const char* name_;
  QByteArray old_;
};

TEST(AppFoldersTest, GettersCreateNothing) {
  const EnvGuard data("XDG_DATA_HOME", testsupport::freshDir() + "/data-not-there");
  const EnvGuard cache("XDG_CACHE_HOME", testsupport::freshDir() + "/cache-not-there");
  EXPECT_TRUE(AppFolders::appSupport().endsWith("/data-not-there"));
  EXPECT_TRUE(AppFolders::caches().endsWith("/cache-not-there"));
  for (const QString& path : {AppFolders::appSupport(), AppFolders::bundleSupport(), AppFolders::caches()})
    EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
}

}  // namespace
