// The compiled-in language tables: same keys everywhere, usable texts, and the edition overlay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"

namespace {

const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                                QStringLiteral("vi"), QStringLiteral("th"),      QStringLiteral("ja"),
                                QStringLiteral("my")};

QJsonObject readTable(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << path.toStdString() << ": " << error.errorString().toStdString();
  EXPECT_TRUE(document.isObject()) << path.toStdString();
  return document.object();
}

QSet<QString> keysOf(const QJsonObject& table) {
  const QStringList keys = table.keys();
  return QSet<QString>(keys.begin(), keys.end());
}

TEST(LanguageTablesTest, EveryLanguageHoldsTheSameKeysWithRealTexts) {
  const QJsonObject english = readTable(QStringLiteral(":/i18n/en.json"));
  // Keys the foundation utilities look up.
  for (const char* key : {"msg_time_unit_sec",
                          "msg_time_unit_min",
                          "msg_time_unit_hour",
                          "msg_time_unit_day",
                          "msg_time_unit_week",
                          "plural",
                          "custom",
                          "msg_do_not_delete",
                          "item_day",
                          "item_hour",
                          "item_minute",
                          "item_minutes",
                          "item_second",
                          "msg_no_network",
                          "msg_timeout",
                          "msg_server_unavailable",
                          "msg_unknown_error",
                          "limit exceeded",
                          "setting_tittle",
                          "item_logout"}) {
    EXPECT_TRUE(english.contains(QLatin1String(key))) << key;
  }
  // Languages without plural forms have no plural suffix.
  const QSet<QString> mayBeEmpty = {QStringLiteral("plural")};

  for (const QString& code : kLanguages) {
    SCOPED_TRACE(code.toStdString());
    const QJsonObject table = readTable(QStringLiteral(":/i18n/%1.json").arg(code));
    EXPECT_EQ(keysOf(table), keysOf(english));
    for (auto it = table.begin(); it != table.end(); ++it) {
      ASSERT_TRUE(it.value().isString()) << it.key().toStdString();
      const QString value = it.value().toString();
      if (!mayBeEmpty.contains(it.key())) {
        EXPECT_FALSE(value.trimmed().isEmpty()) << it.key().toStdString();
      }
      // Texts carry no conversions: they are shown as they stand or as "%@" arguments.
      EXPECT_FALSE(value.contains(QLatin1Char('%'))) << it.key().toStdString();
    }
    // Duration pieces are joined with no separator of their own: each ends in a blank.
    for (const char* key : {"item_day", "item_hour", "item_minute", "item_minutes", "item_second"}) {
      EXPECT_TRUE(table.value(QLatin1String(key)).toString().endsWith(QLatin1Char(' '))) << key;
    }
    // Unit words follow "%d " and take the plural suffix straight after them.
    for (const char* key : {"msg_time_unit_sec", "msg_time_unit_min", "msg_time_unit_hour", "msg_time_unit_day",
                            "msg_time_unit_week", "plural"}) {
      const QString word = table.value(QLatin1String(key)).toString();
      EXPECT_EQ(word, word.trimmed()) << key;
    }
  }
}

TEST(LanguageTablesTest, EditionOverlaysOnlyRewordKnownTexts) {
  const QStringList overlays = QDir(QStringLiteral(":/i18n/Tessalorne")).entryList({QStringLiteral("*.json")});
  ASSERT_FALSE(overlays.isEmpty());
  for (const QString& file : overlays) {
    SCOPED_TRACE(file.toStdString());
    const QString code = file.chopped(5);
    ASSERT_TRUE(kLanguages.contains(code));
    const QJsonObject base = readTable(QStringLiteral(":/i18n/%1.json").arg(code));
    const QJsonObject overlay = readTable(QStringLiteral(":/i18n/Tessalorne/") + file);
    EXPECT_FALSE(overlay.isEmpty());
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
      EXPECT_TRUE(base.contains(it.key())) << it.key().toStdString();
      const QString value = it.value().toString();
      EXPECT_FALSE(value.trimmed().isEmpty()) << it.key().toStdString();
      EXPECT_NE(value, QStringLiteral("d_not_fund_result_key"));
      EXPECT_NE(value, base.value(it.key()).toString()) << it.key().toStdString();
    }
  }
}

TEST(LanguageTablesTest, LookupsUseTheCompiledInTables) {
  struct Restore {
    ~Restore() {
      platform::Bundle::overrideConfigurationFile(QString());
      BundleEx::setResourceRootForTesting(QString());
    }
  } restore;
  BundleEx::setResourceRootForTesting(QString());
  for (const QString& code : kLanguages) {
    SCOPED_TRACE(code.toStdString());
    const QJsonObject table = readTable(QStringLiteral(":/i18n/%1.json").arg(code));
    BundleEx::setLanguage(code);
    EXPECT_EQ(foundation::localized(QStringLiteral("setting_tittle")), table.value("setting_tittle").toString());
    EXPECT_EQ(foundation::localized(QStringLiteral("plural")), table.value("plural").toString());
    EXPECT_EQ(foundation::localized(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
  }

  // The branded edition words the English logout item its own way.
  const QString config = testsupport::freshDir(QStringLiteral("edition")) + QStringLiteral("/bundle.json");
  {
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"LANGUAGE_SET": "Tessalorne"})");
  }
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(config));
  BundleEx::setLanguage(QStringLiteral("en"));
  const QJsonObject overlay = readTable(QStringLiteral(":/i18n/Tessalorne/en.json"));
  EXPECT_EQ(foundation::localized(QStringLiteral("item_logout")), overlay.value("item_logout").toString());
  EXPECT_EQ(foundation::localized(QStringLiteral("setting_tittle")),
            readTable(QStringLiteral(":/i18n/en.json")).value("setting_tittle").toString());
}

}  // namespace
