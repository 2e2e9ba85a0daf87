// The keyword packages against the service emulator: which languages are fetched, the version
// asked, the once-a-day rule, the files, and the map only ever replaced whole.
#include <QThread>
#include <cmath>
#include <thread>

#include "KeywordCustomFixture.h"
#include "LogCapture.h"
#include "core/foundation/PropertyList.h"
#include "platform/NetworkClock.h"

using namespace keywordcustomtest;

namespace {

QJsonObject entry(qint64 productId, const QString& stickerId, const QString& word, qint64 version) {
  QJsonObject e{{"productId", productId}, {"stickerId", stickerId}, {"name", word}, {"version", version}};
  if (!word.isEmpty()) e.insert("keyword", word);
  return e;
}

class StickerKeywordPackageTest : public KeywordCustomTest {
 protected:
  void setKeywords(const QString& language, const QJsonArray& keywords) {
    emulator->control("stickers.setKeywords", {{"language", language}, {"keywords", keywords}});
  }
  // (language, version) of each keyword call so far.
  QStringList keywordCalls() {
    QStringList out;
    for (const QJsonValue& r : emulator->requests(kKeywordPath)) {
      const QJsonObject query = r.toObject().value("query").toObject();
      out << query.value("language").toString() + "@" + query.value("version").toString();
    }
    return out;
  }
  // Waits until the servicer holds the language's package with the given version.
  bool waitForPackage(const DNMRStickerServicer::Ptr& s, const QString& language, qint64 version) {
    return testsupport::spinUntil(
        [&] {
          const auto p = s->keywordPackages().value(language);
          return p && p->version.toInteger() == version;
        },
        15000);
  }
  // A package held (and stored) by the servicer, as a full reply would leave it.
  void hold(const DNMRStickerServicer::Ptr& s, const QString& language, const QJsonArray& keywords) {
    const QJsonObject reply{{"status", 1}, {"package", keywords}};
    s->onQueue([reply, language](DNMRStickerServicer& self) { self.onGetKeywordPackagesSuccess(reply, language); });
    s->drainQueue();
  }
  static void setRefreshTime(double seconds) {
    platform::UserDefaults::standard().setDouble(seconds, QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
  }
};

TEST_F(StickerKeywordPackageTest, TheInterfaceLanguageChoosesTheChinesePackage) {
  const std::vector<std::tuple<QString, QStringList>> rows = {
      {"vi", {"en@0"}},
      {"ja", {"en@0"}},
      {"zh-Hant", {"en@0", "zht@0"}},
      {"zh-Hans", {"en@0", "zhs@0"}},
  };
  for (const auto& [code, calls] : rows) {
    SCOPED_TRACE(code.toStdString());
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
    emulator->clearRequests();
    setInterfaceLanguage(code);
    const auto s = servicerFor(kAlice);
    s->getKeywordFromServer();
    ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, calls.size()));
    for (const QString& call : calls) ASSERT_TRUE(waitForPackage(s, call.section('@', 0, 0), call == "en@0" ? 2 : 1));
    s->drainQueue();
    EXPECT_EQ(keywordCalls(), calls);
    EXPECT_EQ(s->keywordPackages().keys().size(), calls.size());
    // Each language's file holds its package, and a later start reads back the same languages.
    const auto local = DNMRStickerServicer::localKeywordPackages();
    EXPECT_EQ(local.keys(), s->keywordPackages().keys());
    for (const auto& package : local) {
      EXPECT_EQ(package->toDictionary(), s->keywordPackages().value(package->language)->toDictionary());
    }
  }
}

TEST_F(StickerKeywordPackageTest, AHeldVersionIsAskedAndOnlyAChangeFetchesTheWholePackage) {
  hold(servicer, "en", {entry(1, "p-1-1", "old", 12), entry(1, "p-1-2", "older", 3)});
  setKeywords("en", {entry(1, "p-1-1", "hello", 12), entry(2, "p-2-1", "hi", 5)});

  // Nothing newer than 12: one call, the held package stays.
  servicer->getKeywordFromServerWithLanguage("en");
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 1));
  servicer->drainQueue();
  EXPECT_EQ(keywordCalls(), QStringList{"en@12"});
  EXPECT_EQ(servicer->findKeywordsByProductId(1, "p-1-1"), QStringList{"old"});

  // An entry of version 13: asked again with 0, and the reply replaces package and file whole.
  emulator->clearRequests();
  setKeywords("en", {entry(2, "p-2-1", "hi", 5), entry(1, "p-1-1", "hello", 13)});
  servicer->getKeywordFromServerWithLanguage("en");
  ASSERT_TRUE(waitForPackage(servicer, "en", 13));
  EXPECT_EQ(keywordCalls(), (QStringList{"en@12", "en@0"}));
  const auto held = servicer->keywordPackages().value("en");
  ASSERT_EQ(held->stickerKeywords.size(), 2);
  EXPECT_EQ(held->stickerKeywords.at(0)->stickerId, "p-2-1");  // reply order
  EXPECT_EQ(servicer->findKeywordsByProductId(1, "p-1-1"), QStringList{"hello"});
  EXPECT_TRUE(servicer->findKeywordsByProductId(1, "p-1-2").isEmpty());
  ASSERT_TRUE(testsupport::spinUntil(
      [] {
        const auto stored = DNMRStickerServicer::getLocalPackage("en");
        return stored && stored->version.toInteger() == 13;
      },
      15000));
  EXPECT_EQ(DNMRStickerServicer::getLocalPackage("en")->toDictionary(), held->toDictionary());
}

TEST_F(StickerKeywordPackageTest, AnEmptyPackageIsStoredAtVersionZeroAndAskedForWholeNextTime) {
  setKeywords("en", {});
  servicer->getKeywordFromServerWithLanguage("en");
  ASSERT_TRUE(waitForPackage(servicer, "en", 0));
  servicer->drainQueue();
  const auto stored = DNMRStickerServicer::getLocalPackage("en");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->stickerKeywords.isEmpty());
  EXPECT_EQ(stored->version.toInteger(-1), 0);
  servicer->getKeywordFromServerWithLanguage("en");
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 2));
  EXPECT_EQ(keywordCalls(), (QStringList{"en@0", "en@0"}));
}

TEST_F(StickerKeywordPackageTest, RefusedOrFailedRepliesLeaveTheHeldPackage) {
  hold(servicer, "en", {entry(1, "p-1-1", "kept", 1)});
  // Each reply carries a package that would replace the held one, were it taken.
  const QJsonArray other{entry(1, "p-1-1", "taken", 7)};
  const std::vector<std::tuple<const char*, QJsonObject, QString>> rows = {
      {"status 0", {{"status", 200}, {"json", QJsonObject{{"status", 0}, {"package", other}}}}, "(0)"},
      {"HTTP 500", {{"status", 500}, {"json", QJsonObject{{"status", 1}, {"package", other}}}}, "(500)"},
  };
  for (const auto& [name, script, code] : rows) {
    SCOPED_TRACE(name);
    testlog::LogCapture log;
    QJsonObject s = script;
    s.insert("method", "GET");
    s.insert("path", kKeywordPath);
    s.insert("times", -1);
    emulator->respond(s);
    servicer->getKeywordFromAPIWithLanguage("en", 0);
    ASSERT_TRUE(log.waitFor("stickerServicer getKeyword en failed " + code));
    servicer->drainQueue();
    EXPECT_EQ(servicer->findKeywordsByProductId(1, "p-1-1"), QStringList{"kept"});
    EXPECT_EQ(DNMRStickerServicer::getLocalPackage("en")->stickerKeywords.size(), 1);
    emulator->control("clearResponses");
  }
  // Nothing is sent without a language or a version.
  emulator->clearRequests();
  servicer->getKeywordFromAPIWithLanguage("", 0);
  servicer->getKeywordFromAPIWithLanguage("en", std::nullopt);
  servicer->getKeywordFromAPIWithLanguage("zht", 0);
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 1));
  ASSERT_TRUE(waitForPackage(servicer, "zht", 1));
  EXPECT_EQ(keywordCalls(), QStringList{"zht@0"});
}

TEST_F(StickerKeywordPackageTest, OneRefreshACalendarDayForEveryAccount) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  servicer->getKeywordFromServer();
  ASSERT_TRUE(waitForPackage(servicer, "en", 2));
  const double stored =
      platform::UserDefaults::standard().doubleForKey(QString::fromLatin1(stickers::kStickerKeywordUpdateTimeKey));
  EXPECT_GE(stored, std::floor(now));

  // The same day, also for another account: nothing is sent.
  servicer->getKeywordFromServer();
  servicerFor(kBob)->getKeywordFromServer();
  // A time ahead of now never counts as a day passed.
  setRefreshTime(now + 3 * 86400);
  servicer->getKeywordFromServer();
  // The day before: due again (the next call is the marker that the ones before sent nothing).
  setRefreshTime(now - 86400);
  servicer->getKeywordFromServer();
  ASSERT_TRUE(emulator->waitForRequests(kKeywordPath, 2));
  EXPECT_EQ(keywordCalls(), (QStringList{"en@0", "en@2"}));
}

TEST_F(StickerKeywordPackageTest, LookupSkipsKeywordsWithoutTextAndKeepsDuplicates) {
  setInterfaceLanguage("zh-Hant");
  hold(servicer, "en",
       {entry(1, "p-1-1", "hi", 1), entry(1, "p-1-1", "", 2), entry(1, "p-1-1", "hi", 1),
        entry(2, "p-1-1", "other set", 1)});
  hold(servicer, "zht", {entry(1, "p-1-1", "你好", 1)});
  QStringList found = servicer->findKeywordsByProductId(1, "p-1-1");
  found.sort();
  EXPECT_EQ(found, (QStringList{"hi", "hi", "你好"}));
  // The entry without text stays in the package.
  EXPECT_EQ(servicer->keywordPackages().value("en")->stickerKeywords.size(), 4);
  EXPECT_EQ(servicer->keywordPackages().value("en")->version.toInteger(), 2);
}

TEST_F(StickerKeywordPackageTest, ReadersSeeOnlyWholePackages) {
  // Two packages of different sizes replace each other while another thread reads.
  QJsonArray small, large;
  for (int i = 0; i < 3; ++i) small.append(entry(1, "p-1-1", "small", 1));
  for (int i = 0; i < 200; ++i) large.append(entry(1, "p-1-1", "large", 2));
  hold(servicer, "en", small);
  const auto snapshot = servicer->keywordPackages();

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const qsizetype n = servicer->findKeywordsByProductId(1, "p-1-1").size();
      if (n != 3 && n != 200) torn.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  for (int round = 0; round < 20; ++round) {
    const QJsonObject reply{{"status", 1}, {"package", round % 2 ? small : large}};
    servicer->onQueue([reply](DNMRStickerServicer& self) { self.onGetKeywordPackagesSuccess(reply, "en"); });
  }
  servicer->drainQueue();
  testsupport::spinUntil([&] { return reads.load() > 100; }, 5000);
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // A snapshot taken before keeps its own package.
  EXPECT_EQ(snapshot.value("en")->stickerKeywords.size(), 3);
  EXPECT_EQ(servicer->keywordPackages().value("en")->stickerKeywords.size(), 3);
}

TEST_F(StickerKeywordPackageTest, AFailedWriteIsLoggedAndThePackageHeld) {
  // A folder where the file belongs makes the write fail.
  const QString path = DNMRMediaFileManager::getStickerKeywordPackagePath("en");
  ASSERT_TRUE(QDir().mkpath(path + "/blocked"));
  testlog::LogCapture log;
  hold(servicer, "en", {entry(1, "p-1-1", "held", 4)});
  EXPECT_TRUE(log.contains("stickerServicer writeStickerKeywordPackage fail"));
  EXPECT_EQ(servicer->findKeywordsByProductId(1, "p-1-1"), QStringList{"held"});
  EXPECT_FALSE(DNMRStickerServicer::getLocalPackage("en"));
}

}  // namespace
