// Text lookup in the in-app language, with the branded edition's overlay, against fixture tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"

namespace {

void writeJson(const QString& path, const QJsonObject& object) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(QJsonDocument(object).toJson());
}

class BundleExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString base = testsupport::freshDir(QStringLiteral("bundleex"));
    root_ = base + QStringLiteral("/i18n");
    writeJson(
        root_ + "/en/main.json",
        {{"both", "lang-both"}, {"only_lang", "lang-only"}, {"sentinel_key", "lang-sentinel"}, {"empty_text", ""}});
    writeJson(root_ + "/en/Extra.json", {{"tabled", "lang-extra"}, {"lang_tabled", "lang-tabled"}});
    writeJson(root_ + "/ja/main.json", {{"both", "ja-both"}});
    writeJson(root_ + "/zh-Hant/main.json", {{"both", "zht-both"}});
    writeJson(root_ + "/zh-Hans/main.json", {{"both", "zhs-both"}});
    writeJson(root_ + "/Tessalorne/en/main.json",
              {{"both", "overlay-both"}, {"overlay_only", "overlay-only"}, {"sentinel_key", "d_not_fund_result_key"}});
    writeJson(root_ + "/Tessalorne/en/Extra.json", {{"tabled", "overlay-extra"}});
    // Beside the table folder: a code must never reach it.
    writeJson(base + "/outside.json", {{"both", "outside"}});
    BundleEx::setResourceRootForTesting(root_);
  }

  void TearDown() override {
    BundleEx::setResourceRootForTesting(QString());
    platform::Bundle::overrideConfigurationFile(QString());
    QLocale::setDefault(QLocale::system());
  }

  // A bundle configuration naming the edition; a null edition leaves the key out.
  void useEdition(const QString& edition) {
    QJsonObject config;
    if (!edition.isNull()) config.insert(QStringLiteral("LANGUAGE_SET"), edition);
    const QString path = testsupport::freshDir(QStringLiteral("edition")) + QStringLiteral("/bundle.json");
    writeJson(path, config);
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  }

  static QString text(const QString& key, const QString& value = QString(), const QString& table = QString()) {
    return BundleEx::localizedStringForKey(key, value, table);
  }

  QString root_;
};

TEST_F(BundleExTest, BrandedEditionPutsOverlayFirst) {
  useEdition(QStringLiteral("Tessalorne"));
  EXPECT_EQ(BundleEx::bv_languageSET(), QStringLiteral("Tessalorne"));
  BundleEx::setLanguage(QStringLiteral("en"));

  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* expected;
  };
  const Case cases[] = {
      {"both", "", "", "overlay-both"},
      {"overlay_only", "", "", "overlay-only"},
      {"only_lang", "", "", "lang-only"},
      {"nowhere", "", "", "nowhere"},
      {"nowhere", "fallback", "", "fallback"},
      // The sentinel as a real overlay text counts as missing there.
      {"sentinel_key", "", "", "lang-sentinel"},
      // A real empty text is a text, not a missing key.
      {"empty_text", "", "", ""},
      {"tabled", "", "Extra", "overlay-extra"},
      {"lang_tabled", "", "Extra", "lang-tabled"},
      {"both", "", "Extra", "both"},
      {"both", "", "Missing", "both"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.key, c.value, c.table), QString::fromUtf8(c.expected))
        << c.key << " / " << c.value << " / " << c.table;
  }
  EXPECT_FALSE(text(QStringLiteral("empty_text")).isNull());

  // A later code without an overlay of its own leaves the attached overlay as it was.
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(text(QStringLiteral("both")), QStringLiteral("overlay-both"));
  EXPECT_EQ(text(QStringLiteral("only_lang")), QStringLiteral("only_lang"));
}

TEST_F(BundleExTest, OtherEditionsNeverConsultTheOverlay) {
  for (const QString& edition :
       {QString(), QStringLiteral(""), QStringLiteral("Ostrel"), QStringLiteral("tessalorne")}) {
    SCOPED_TRACE(edition.isNull() ? std::string("(no LANGUAGE_SET)") : edition.toStdString());
    BundleEx::setResourceRootForTesting(root_);
    useEdition(edition);
    const QString name = BundleEx::bv_languageSET();
    EXPECT_FALSE(name.isNull());
    EXPECT_EQ(name, edition.isNull() ? QString() : edition);

    BundleEx::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(text(QStringLiteral("both")), QStringLiteral("lang-both"));
    EXPECT_EQ(text(QStringLiteral("overlay_only")), QStringLiteral("overlay_only"));
    EXPECT_EQ(text(QStringLiteral("sentinel_key")), QStringLiteral("lang-sentinel"));
    EXPECT_EQ(text(QStringLiteral("tabled"), QString(), QStringLiteral("Extra")), QStringLiteral("lang-extra"));
  }
}

TEST_F(BundleExTest, CodeWithoutTablesAnswersInTheSystemLanguage) {
  useEdition(QStringLiteral("Tessalorne"));
  struct Case {
    const char* locale;
    const char* expected;
  };
  const Case cases[] = {
      {"ja_JP", "ja-both"},
      {"zh_TW", "zht-both"},
      {"zh_HK", "zht-both"},
      {"zh_CN", "zhs-both"},
      {"en_GB", "lang-both"},
      // Languages without tables take the development language.
      {"de_DE", "lang-both"},
      {"C", "lang-both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    // Before any language is chosen, lookups already answer in the system's language.
    BundleEx::setResourceRootForTesting(root_);
    EXPECT_EQ(text(QStringLiteral("both")), QString::fromUtf8(c.expected));
    // Codes without tables, and codes that would leave the table folder.
    for (const QString& code : {QStringLiteral("xx"), QStringLiteral(""), QStringLiteral("../outside"),
                                root_ + QStringLiteral("/../outside"), QStringLiteral("Tessalorne/en")}) {
      BundleEx::setResourceRootForTesting(root_);
      BundleEx::setLanguage(code);
      EXPECT_EQ(text(QStringLiteral("both")), QString::fromUtf8(c.expected)) << code.toStdString();
    }
  }
}

TEST_F(BundleExTest, ConcurrentLookupsSeeWholeAnswers) {
  BundleEx::setLanguage(QStringLiteral("en"));
  constexpr int kWorkers = 4;
  constexpr int kRounds = 3000;
  std::atomic<int> failures{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        const QString both = text(QStringLiteral("both"));
        const QString onlyLang = text(QStringLiteral("only_lang"));
        if (both != QStringLiteral("lang-both") && both != QStringLiteral("ja-both")) ++failures;
        if (onlyLang != QStringLiteral("lang-only") && onlyLang != QStringLiteral("only_lang")) ++failures;
        if (text(QStringLiteral("nowhere")) != QStringLiteral("nowhere")) ++failures;
      }
      ++finished;
    });
  }
  // The main thread reads too, and switches language meanwhile (guarded although start-up only).
  int round = 0;
  while (finished.load() < kWorkers) {
    BundleEx::setLanguage(round++ % 2 ? QStringLiteral("ja") : QStringLiteral("en"));
    const QString both = text(QStringLiteral("both"));
    if (both != QStringLiteral("lang-both") && both != QStringLiteral("ja-both")) ++failures;
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0);

  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(text(QStringLiteral("both")), QStringLiteral("ja-both"));
}

}  // namespace

// A text with a count takes the plural form the language uses for it: English tells one from
// many, Japanese writes every count alike; a form a table lacks falls back to "other", and the
// key looked up without a count gives "other".
TEST_F(BundleExTest, CountedTextsTakeTheLanguagesPluralForm) {
  writeJson(root_ + "/en/counts.json",
            {{"%@ hours ago", QJsonObject{{"one", "%@ hour ago"}, {"other", "%@ hours ago"}}},
             {"only_other", QJsonObject{{"other", "%@ things"}}},
             {"no_other", QJsonObject{{"one", "%@ lone"}}}});
  writeJson(root_ + "/ja/counts.json", {{"%@ hours ago", QJsonObject{{"other", "%@ 時間前"}}}});
  BundleEx::setResourceRootForTesting(root_);

  struct Case {
    const char* language;
    const char* key;
    qint64 count;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "%@ hours ago", 1, "%@ hour ago"},   {"en", "%@ hours ago", 0, "%@ hours ago"},
      {"en", "%@ hours ago", 2, "%@ hours ago"},  {"en", "%@ hours ago", 21, "%@ hours ago"},
      {"en", "%@ hours ago", -1, "%@ hours ago"}, {"en", "only_other", 1, "%@ things"},
      {"en", "no_other", 1, "no_other"},          {"ja", "%@ hours ago", 1, "%@ 時間前"},
      {"ja", "%@ hours ago", 5, "%@ 時間前"},
  };
  for (const Case& c : cases) {
    BundleEx::setLanguage(QString::fromUtf8(c.language));
    EXPECT_EQ(BundleEx::localizedPluralForKey(QString::fromUtf8(c.key), c.count), QString::fromUtf8(c.expected))
        << c.language << " " << c.key << " " << c.count;
  }
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(text(QStringLiteral("%@ hours ago")), QStringLiteral("%@ hours ago"));
  EXPECT_EQ(BundleEx::languageInEffect(), QStringLiteral("en"));
}

// English tells one from every other count, 0 included; the other interface languages write every
// count alike.
TEST(BundleExPluralTest, EveryInterfaceLanguageHasItsCategories) {
  for (const qint64 count : {0, 1, 2, 21, -1}) {
    EXPECT_EQ(BundleEx::pluralCategory(QStringLiteral("en"), count), count == 1 ? "one" : "other") << count;
    for (const char* code : {"ja", "my", "th", "vi", "zh-Hans", "zh-Hant"}) {
      EXPECT_EQ(BundleEx::pluralCategory(QString::fromLatin1(code), count), QStringLiteral("other"))
          << code << " " << count;
    }
  }
}
