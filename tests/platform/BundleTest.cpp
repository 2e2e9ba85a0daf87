#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <thread>
#include <vector>

#include "common/TestSupport.h"

using platform::Bundle;

namespace {

QString writeFile(const QString& name, const QByteArray& content) {
  return testsupport::writeFreshFile(QStringLiteral("bundle"), name, content);
}

class BundleTest : public ::testing::Test {
 protected:
  void TearDown() override { Bundle::overrideConfigurationFile(QString()); }
};

TEST_F(BundleTest, CompiledInConfigurationIsTheSourceFile) {
  QFile source(testsupport::sourcePath(QStringLiteral("config/bundle.json")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QJsonObject expected = QJsonDocument::fromJson(source.readAll()).object();
  ASSERT_FALSE(expected.isEmpty());
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(Bundle::objectForInfoDictionaryKey(it.key()), it.value().toVariant()) << qPrintable(it.key());

  EXPECT_EQ(Bundle::identifier(), expected.value("CFBundleIdentifier").toString());
  EXPECT_EQ(Bundle::displayName(), expected.value("CFBundleDisplayName").toString());
  EXPECT_EQ(Bundle::shortVersion(), expected.value("CFBundleShortVersionString").toString());
  EXPECT_EQ(Bundle::version(), expected.value("CFBundleVersion").toString());
}

TEST_F(BundleTest, MissingKeyIsNullAndEmptyValueIsNot) {
  const QString path = writeFile("b.json", R"({"CFBundleIdentifier": "com.example.x", "EMPTY": "", "NUMBER": 7})");
  ASSERT_TRUE(Bundle::overrideConfigurationFile(path));

  EXPECT_FALSE(Bundle::objectForInfoDictionaryKey("NO_SUCH_KEY").isValid());
  EXPECT_TRUE(Bundle::stringForKey("NO_SUCH_KEY").isNull());
  EXPECT_FALSE(Bundle::stringForKey("EMPTY").isNull());
  EXPECT_TRUE(Bundle::stringForKey("EMPTY").isEmpty());
  EXPECT_EQ(Bundle::stringForKey("NUMBER"), "7");
  EXPECT_EQ(Bundle::identifier(), "com.example.x");
}

TEST_F(BundleTest, UnusableOverrideKeepsTheCurrentConfiguration) {
  const QString good = writeFile("good.json", R"({"CFBundleIdentifier": "com.example.good"})");
  ASSERT_TRUE(Bundle::overrideConfigurationFile(good));

  const struct {
    const char* what;
    QString path;
  } cases[] = {
      {"missing file", testsupport::freshDir() + "/absent.json"},
      {"not JSON", writeFile("bad.json", "{not json")},
      {"a JSON array", writeFile("array.json", R"(["CFBundleIdentifier"])")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Bundle::overrideConfigurationFile(c.path)) << c.what;
    EXPECT_EQ(Bundle::identifier(), "com.example.good") << c.what;
  }

  // An empty path goes back to the compiled-in configuration.
  ASSERT_TRUE(Bundle::overrideConfigurationFile(QString()));
  EXPECT_EQ(Bundle::identifier(), "com.dunmar.desktop");
}

TEST_F(BundleTest, PathForResourceFindsOnlyExistingResources) {
  EXPECT_EQ(Bundle::pathForResource("bundle", "json", "config"), ":/config/bundle.json");
  EXPECT_TRUE(QFile::exists(Bundle::pathForResource("bundle", "json", "config")));
  EXPECT_EQ(Bundle::pathForResource("bundle.json", QString(), "config"), ":/config/bundle.json");

  EXPECT_TRUE(Bundle::pathForResource("bundle", "json").isNull());  // not at the top level
  EXPECT_TRUE(Bundle::pathForResource("nothing", "json", "config").isNull());
  EXPECT_TRUE(Bundle::pathForResource("config", QString()).isNull());  // a folder is no resource
  EXPECT_TRUE(Bundle::pathForResource(QString(), "json", "config").isNull());
}

TEST_F(BundleTest, ReadsStayWholeWhileTheConfigurationIsReplaced) {
  const QString a = writeFile("a.json", R"({"CFBundleIdentifier": "com.example.a", "K": "a"})");
  const QString b = writeFile("b.json", R"({"CFBundleIdentifier": "com.example.b", "K": "b"})");
  ASSERT_TRUE(Bundle::overrideConfigurationFile(a));

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const QString id = Bundle::identifier();
        if (id != "com.example.a" && id != "com.example.b") ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Bundle::overrideConfigurationFile(i % 2 ? a : b));
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

// The environment variable is read at first use, so it is checked in a fresh process.
TEST_F(BundleTest, EnvironmentVariableNamesTheConfigurationAtFirstUse) {
  const QString path = writeFile("env.json", R"({"CFBundleIdentifier": "com.example.fromenv"})");
  testsupport::runChildTest("BundleChild.IdentifierFromEnvironment",
                            {{"DNMR_BUNDLE_CONFIG", path}, {"DNMR_BUNDLE_TEST_EXPECT", "com.example.fromenv"}});
}

TEST(BundleChild, IdentifierFromEnvironment) {
  const QString expected = qEnvironmentVariable("DNMR_BUNDLE_TEST_EXPECT");
  if (expected.isEmpty()) GTEST_SKIP() << "runs as the child of EnvironmentVariableNamesTheConfigurationAtFirstUse";
  EXPECT_EQ(Bundle::identifier(), expected);
}

}  // namespace
