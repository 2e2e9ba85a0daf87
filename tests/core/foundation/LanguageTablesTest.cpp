// The compiled-in language tables: same keys everywhere, usable texts, and the edition overlay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "RewordedEnglishKeys.h"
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

QStringList tableFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// Every table of a language folder merged; a key may stand in only one of them.
QJsonObject readLanguage(const QString& folder) {
  QJsonObject merged;
  for (const QString& file : tableFiles(folder)) {
    const QJsonObject table = readTable(folder + QLatin1Char('/') + file);
    for (auto it = table.begin(); it != table.end(); ++it) {
      EXPECT_FALSE(merged.contains(it.key())) << it.key().toStdString() << " again in " << file.toStdString();
      merged.insert(it.key(), it.value());
    }
  }
  return merged;
}

// The conversions of a text ("%@", "%d", "%1$@"), which every translation must keep.
int conversionCount(const QString& text) {
  static const QRegularExpression conversion(
      QStringLiteral("%(\\d+\\$)?[-+ 0#]*\\d*(\\.\\d+)?(hh|h|ll|l|q|z|t|j|L)?[@dDiuUxXoOfFeEgGcCsSp]"));
  int count = 0;
  for (auto it = conversion.globalMatch(text); it.hasNext(); it.next()) ++count;
  return count;
}

TEST(LanguageTablesTest, EveryLanguageHoldsTheSameKeysWithRealTexts) {
  const QString englishFolder = QStringLiteral(":/i18n/en");
  const QStringList files = tableFiles(englishFolder);
  ASSERT_TRUE(files.contains(QStringLiteral("foundation.json")));
  const QJsonObject english = readLanguage(englishFolder);
  // Keys the foundation utilities look up.
  for (const char* key : {"msg_time_unit_sec", "msg_time_unit_min", "msg_time_unit_hour", "msg_time_unit_day",
                          "msg_time_unit_week", "custom", "msg_do_not_delete", "item_day", "item_hour", "item_minute",
                          "item_minutes", "item_second", "msg_no_network", "msg_timeout", "msg_server_unavailable",
                          "msg_unknown_error", "limit exceeded", "setting_tittle", "item_logout"}) {
    EXPECT_TRUE(english.contains(QLatin1String(key))) << key;
  }
  for (const QString& code : kLanguages) {
    SCOPED_TRACE(code.toStdString());
    const QString folder = QStringLiteral(":/i18n/") + code;
    // The same tables with the same keys as English, so no area misses a language.
    ASSERT_EQ(tableFiles(folder), files);
    for (const QString& file : files) {
      EXPECT_EQ(keysOf(readTable(folder + QLatin1Char('/') + file)),
                keysOf(readTable(englishFolder + QLatin1Char('/') + file)))
          << file.toStdString();
    }
    const QJsonObject table = readLanguage(folder);
    for (auto it = table.begin(); it != table.end(); ++it) {
      // A text, or a text with a count as its plural forms: always an "other" form, only the
      // categories of the plural rules.
      if (it.value().isObject()) {
        const QJsonObject forms = it.value().toObject();
        EXPECT_TRUE(forms.value(QLatin1String("other")).isString()) << it.key().toStdString();
        for (auto form = forms.begin(); form != forms.end(); ++form) {
          EXPECT_TRUE(QSet<QString>({"zero", "one", "two", "few", "many", "other"}).contains(form.key()))
              << it.key().toStdString() << " " << form.key().toStdString();
        }
      } else {
        ASSERT_TRUE(it.value().isString()) << it.key().toStdString();
      }
      const QString englishText = testsupport::tableText(english.value(it.key()));
      for (const QString& value : testsupport::tableForms(it.value())) {
        EXPECT_FALSE(value.trimmed().isEmpty()) << it.key().toStdString();
        // A translation keeps the conversions of the English text, no more and no fewer.
        EXPECT_EQ(conversionCount(value), conversionCount(englishText)) << it.key().toStdString();
      }
    }
    // Duration pieces are joined with no separator of their own: each ends in a blank.
    for (const char* key : {"item_day", "item_hour", "item_minute", "item_minutes", "item_second"}) {
      EXPECT_TRUE(table.value(QLatin1String(key)).toString().endsWith(QLatin1Char(' '))) << key;
    }
    // Unit words follow "%d ", in the plural form of the count: no blank of their own.
    for (const char* key :
         {"msg_time_unit_sec", "msg_time_unit_min", "msg_time_unit_hour", "msg_time_unit_day", "msg_time_unit_week"}) {
      const QJsonValue unit = table.value(QLatin1String(key));
      ASSERT_TRUE(unit.isObject()) << key;
      for (const QString& word : testsupport::tableForms(unit)) EXPECT_EQ(word, word.trimmed()) << key;
    }
  }
}

// A key written as English text (a blank in it, or a capital and no "_") is its own English text
// (unless its wording was mended, RewordedEnglishKeys.h),
// blanks and punctuation included: callers add the blanks and quotes around it themselves.
TEST(LanguageTablesTest, EnglishSentenceKeysAreTheirOwnText) {
  // One-word names of message kinds, worded by the tables; "Messages" follows a kind's name with
  // no blank between ("%@%@"), so its text brings its own; "Just" is an age under a minute
  // ("Just now").
  const QSet<QString> chosenWords = {QStringLiteral("Album"),    QStringLiteral("Card"), QStringLiteral("GIF"),
                                     QStringLiteral("Photo"),    QStringLiteral("Post"), QStringLiteral("Sticker"),
                                     QStringLiteral("Messages"), QStringLiteral("Just")};
  const QJsonObject english = readLanguage(QStringLiteral(":/i18n/en"));
  ASSERT_TRUE(english.contains(QStringLiteral("%@ leave conference call.")));
  for (auto it = english.begin(); it != english.end(); ++it) {
    const QString& key = it.key();
    const bool sentence = key.contains(QLatin1Char(' ')) || (key.at(0).isUpper() && !key.contains(QLatin1Char('_')));
    if (!sentence || chosenWords.contains(key)) continue;
    // Texts naming the product name the application as it runs.
    if (key.contains(QLatin1String("Brisvane"))) continue;
    const QString value = testsupport::tableText(it.value());
    // The caller fills in something the key leaves out (a count).
    if (conversionCount(value) > conversionCount(key)) continue;
    if (testsupport::rewordedEnglishKeys().contains(key)) {
      // A mended wording keeps what callers rely on: its conversions and the blanks at its ends.
      EXPECT_NE(value, key) << key.toStdString();
      EXPECT_EQ(conversionCount(value), conversionCount(key)) << key.toStdString();
      EXPECT_EQ(value.startsWith(QLatin1Char(' ')), key.startsWith(QLatin1Char(' '))) << key.toStdString();
      EXPECT_EQ(value.endsWith(QLatin1Char(' ')), key.endsWith(QLatin1Char(' '))) << key.toStdString();
      continue;
    }
    // A text with a count is its key in one of its plural forms.
    if (it.value().isObject()) {
      // A key written with "(s)" stands for both of its forms.
      QStringList spellings{key};
      if (key.contains(QLatin1String("(s)")))
        spellings = {QString(key).remove(QLatin1String("(s)")), QString(key).replace(QLatin1String("(s)"), "s")};
      for (const QString& spelling : spellings)
        EXPECT_TRUE(testsupport::tableForms(it.value()).contains(spelling)) << spelling.toStdString();
      continue;
    }
    EXPECT_EQ(value, key);
  }
}

TEST(LanguageTablesTest, EditionOverlaysOnlyRewordKnownTexts) {
  const QStringList overlays = QDir(QStringLiteral(":/i18n/Tessalorne")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_FALSE(overlays.isEmpty());
  for (const QString& code : overlays) {
    SCOPED_TRACE(code.toStdString());
    ASSERT_TRUE(kLanguages.contains(code));
    const QJsonObject base = readLanguage(QStringLiteral(":/i18n/") + code);
    const QJsonObject overlay = readLanguage(QStringLiteral(":/i18n/Tessalorne/") + code);
    EXPECT_FALSE(overlay.isEmpty());
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
      EXPECT_TRUE(base.contains(it.key())) << it.key().toStdString();
      const QString value = testsupport::tableText(it.value());
      EXPECT_FALSE(value.trimmed().isEmpty()) << it.key().toStdString();
      EXPECT_NE(value, QStringLiteral("d_not_fund_result_key"));
      EXPECT_NE(value, testsupport::tableText(base.value(it.key()))) << it.key().toStdString();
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
    const QJsonObject table = readLanguage(QStringLiteral(":/i18n/") + code);
    BundleEx::setLanguage(code);
    EXPECT_EQ(foundation::localized(QStringLiteral("setting_tittle")), table.value("setting_tittle").toString());
    EXPECT_EQ(foundation::localized(QStringLiteral("msg_time_unit_day")),
              table.value("msg_time_unit_day").toObject().value("other").toString());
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
  const QJsonObject overlay = readLanguage(QStringLiteral(":/i18n/Tessalorne/en"));
  EXPECT_EQ(foundation::localized(QStringLiteral("item_logout")), overlay.value("item_logout").toString());
  EXPECT_EQ(foundation::localized(QStringLiteral("setting_tittle")),
            readLanguage(QStringLiteral(":/i18n/en")).value("setting_tittle").toString());
}

}  // namespace
