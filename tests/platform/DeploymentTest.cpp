/*
 * Exercises the process-wide deployment settings through Deployment's static calls: lookup by key,
 * replacement from a JSON file, the generation number and the environment variable. Because the
 * settings are shared by the whole process, tests that need known values install their own file
 * first, and the fixture undoes it afterwards. Two tests read from four threads while the test
 * thread keeps replacing the file. What happens at first use can't be seen once a process has read
 * its settings, so one test runs the DeploymentChild case in a child process.
 */
#include "platform/Deployment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <thread>
#include <vector>

#include "common/TestSupport.h"

using platform::Deployment;

namespace {

QString writeFile(const QString& name, const QByteArray& content) {
  return testsupport::writeFreshFile(QStringLiteral("deployment"), name, content);
}

class DeploymentTest : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ended the test early, so an override can't leak into the next
  // test of the same process.
  void TearDown() override { Deployment::overrideConfigurationFile(QString()); }
};

TEST_F(DeploymentTest, CompiledInSettingsAreTheSourceFile) {
  QFile source(testsupport::sourcePath(QStringLiteral("config/deployment.json")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
  ASSERT_TRUE(document.isObject());
  const QJsonObject expected = document.object();
  // Goes through the keys of the source file, so a missing or changed value fails here, while a
  // key known only to Deployment would go unnoticed.
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(Deployment::objectForKey(it.key()), it.value().toVariant()) << qPrintable(it.key());
  // The compiled-in resource must be there even while the file holds no settings yet.
  EXPECT_TRUE(QFile::exists(":/config/deployment.json"));
}

TEST_F(DeploymentTest, MissingKeyIsNullAndEmptyValueIsNot) {
  const QString path = writeFile(
      "d.json", R"({"HOST": "api.example.test", "EMPTY": "", "NUMBER": 7, "LIST": ["a", "b"], "NONE": null})");
  ASSERT_TRUE(Deployment::overrideConfigurationFile(path));

  EXPECT_FALSE(Deployment::objectForKey("NO_SUCH_KEY").isValid());
  EXPECT_TRUE(Deployment::stringForKey("NO_SUCH_KEY").isNull());
  // A JSON null reads like an absent key: both give a null string.
  EXPECT_TRUE(Deployment::stringForKey("NONE").isNull());
  // A null QString is also empty, so isEmpty() alone couldn't tell this value from a missing key;
  // isNull() makes the difference.
  EXPECT_FALSE(Deployment::stringForKey("EMPTY").isNull());
  EXPECT_TRUE(Deployment::stringForKey("EMPTY").isEmpty());
  EXPECT_EQ(Deployment::stringForKey("NUMBER"), "7");
  EXPECT_EQ(Deployment::stringForKey("HOST"), "api.example.test");
  EXPECT_EQ(Deployment::objectForKey("LIST").toStringList(), QStringList({"a", "b"}));
}

TEST_F(DeploymentTest, UnusableOverrideKeepsTheCurrentSettings) {
  const QString good = writeFile("good.json", R"({"HOST": "good.example.test"})");
  ASSERT_TRUE(Deployment::overrideConfigurationFile(good));

  // The array is well-formed JSON, so parsing without an error isn't enough: the top level has to
  // be an object.
  const struct {
    const char* what;
    QString path;
  } cases[] = {
      {"missing file", testsupport::freshDir() + "/absent.json"},
      {"not JSON", writeFile("bad.json", "{not json")},
      {"a JSON array", writeFile("array.json", R"(["HOST"])")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Deployment::overrideConfigurationFile(c.path)) << c.what;
    // The good file is not installed again between cases, so each case also relies on the earlier
    // ones having left the settings alone.
    EXPECT_EQ(Deployment::stringForKey("HOST"), "good.example.test") << c.what;
  }

  // An empty path goes back to the compiled-in settings.
  ASSERT_TRUE(Deployment::overrideConfigurationFile(QString()));
  QFile source(testsupport::sourcePath(QStringLiteral("config/deployment.json")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QJsonObject compiled = QJsonDocument::fromJson(source.readAll()).object();
  EXPECT_EQ(Deployment::objectForKey("HOST"), compiled.value("HOST").toVariant());
}

TEST_F(DeploymentTest, ReadsStayWholeWhileTheSettingsAreReplaced) {
  const QString a = writeFile("a.json", R"({"HOST": "a.example.test"})");
  const QString b = writeFile("b.json", R"({"HOST": "b.example.test"})");
  // Installed before the readers start; otherwise one could read the compiled-in host and count it
  // as bad.
  ASSERT_TRUE(Deployment::overrideConfigurationFile(a));

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const QString host = Deployment::stringForKey("HOST");
        if (host != "a.example.test" && host != "b.example.test") ++bad;
      }
    });
  }
  // Even rounds install b and odd ones a, so each round changes the host the readers see.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Deployment::overrideConfigurationFile(i % 2 ? a : b));
  // Must come before the joins, as the readers loop until they see it.
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

// Code that keeps values parsed from the settings rebuilds them when the generation moves, so it
// must move with every load or replacement, and only then.
TEST_F(DeploymentTest, GenerationMovesWithEveryReplacementOnly) {
  const QString a = writeFile("ga.json", R"({"HOST": "a.example.test", "TWIN": "a"})");
  const QString b = writeFile("gb.json", R"({"HOST": "b.example.test", "TWIN": "b"})");
  ASSERT_TRUE(Deployment::overrideConfigurationFile(a));
  const quint64 first = Deployment::generation();
  EXPECT_GT(first, 0u);

  quint64 seen = 0;
  // The call also writes the generation belonging to the returned map into its argument, so seen
  // goes from 0 to first.
  QVariantMap all = Deployment::allSettings(seen);
  EXPECT_EQ(seen, first);
  EXPECT_EQ(all.value("HOST").toString(), "a.example.test");

  EXPECT_FALSE(Deployment::overrideConfigurationFile(writeFile("gbad.json", "{not json")));
  EXPECT_EQ(Deployment::generation(), first);
  ASSERT_TRUE(Deployment::overrideConfigurationFile(b));
  EXPECT_GT(Deployment::generation(), first);
  all = Deployment::allSettings(seen);
  EXPECT_EQ(seen, Deployment::generation());
  EXPECT_EQ(all.value("TWIN").toString(), "b");
  // Replacing with the same file is still a replacement.
  const quint64 before = Deployment::generation();
  ASSERT_TRUE(Deployment::overrideConfigurationFile(b));
  EXPECT_GT(Deployment::generation(), before);

  // Under concurrent replacement every snapshot is one whole file, and generations never go back.
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      // Kept per thread, since order is only checked between one reader's own snapshots.
      quint64 last = 0;
      while (!stop.load()) {
        quint64 generation = 0;
        const QVariantMap snapshot = Deployment::allSettings(generation);
        const QString host = snapshot.value("HOST").toString();
        // HOST and TWIN come from the same file, so "b.example.test" beside TWIN "a" would reveal
        // a mixture of two files. An equal generation is fine, because a reader may take several
        // snapshots between two replacements.
        if (host != snapshot.value("TWIN").toString() + ".example.test" || generation < last) ++bad;
        last = generation;
      }
    });
  }
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Deployment::overrideConfigurationFile(i % 2 ? a : b));
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

// The environment variable is read at first use, so it is checked in a fresh process.
TEST_F(DeploymentTest, EnvironmentVariableNamesTheSettingsAtFirstUse) {
  const QString path = writeFile("env.json", R"({"HOST": "fromenv.example.test"})");
  // The second variable hands the child the host it should find.
  testsupport::runChildTest(
      "DeploymentChild.HostFromEnvironment",
      {{"DNMR_DEPLOYMENT_CONFIG", path}, {"DNMR_DEPLOYMENT_TEST_EXPECT", "fromenv.example.test"}});
}

TEST(DeploymentChild, HostFromEnvironment) {
  const QString expected = qEnvironmentVariable("DNMR_DEPLOYMENT_TEST_EXPECT");
  // In an ordinary run the variable is unset and the case skips itself.
  if (expected.isEmpty()) GTEST_SKIP() << "runs as the child of EnvironmentVariableNamesTheSettingsAtFirstUse";
  // This case installs no override before the lookup, so the host has to come from the file named
  // in the environment.
  EXPECT_EQ(Deployment::stringForKey("HOST"), expected);
}

}  // namespace
