#pragma once
// In-app language: interface texts are looked up by key in the language chosen inside the
// program (not the system's), with the branded edition's overlay texts first.
//
// Tables are JSON objects of key to text (or, for a text with a count, to its plural forms),
// compiled in under ":/i18n/":
//   "<code>/"                       a language's folder; its default table is every "*.json" in
//                                   it merged (one file per area of the program), and its
//                                   presence makes the language available;
//   "<code>/<table>.json"           the named table <table> alone;
//   "Tessalorne/<code>/" ...        the same layout for the branded edition's overlay, which holds
//                                   only the texts that edition words differently.
// Tables are read once and shared; lookups are safe from any thread.
#include <QLocale>
#include <QString>

class BundleEx {
 public:
  // Selects the language (a language code such as "en", "zh-Hant", "my") for all later lookups.
  // A code without a default table (or not shaped like a language code) leaves no language
  // attached, and lookups answer in the system's language. In the edition "Tessalorne" the
  // overlay of the code is attached when it exists and otherwise left as it was.
  static void setLanguage(const QString& code);
  // The edition name: the bundle value "LANGUAGE_SET", or an empty text.
  static QString bv_languageSET();
  // The text of the key in the chosen language; a key missing from the table gives the
  // default value, or the key itself when the default is empty. An empty table name means the
  // default table.
  static QString localizedStringForKey(const QString& key, const QString& value = QString(),
                                       const QString& table = QString());

  // The text of a key with a count in it, in the plural form the chosen language uses for that
  // count. A table gives such a key an object of forms by plural category ("one", "other", ...);
  // the key alone (localizedStringForKey) gives its "other" form.
  static QString localizedPluralForKey(const QString& key, qint64 count, const QString& table = QString());
  // The plural category ("one", "other") of a whole count in a language code.
  static QString pluralCategory(const QString& code, qint64 count);
  // The language code lookups answer in: the chosen one, else the system's choice.
  static QString languageInEffect();
  // The locale of that language: dates and times set into its texts, month and weekday names.
  static QLocale localeInEffect();

  // Tests: reads the tables from a folder laid out like ":/i18n/" (an empty path goes back to
  // the compiled-in tables) and detaches language and overlay, as at process start.
  static void setResourceRootForTesting(const QString& dir);
};

namespace foundation {
// Shorthand for BundleEx::localizedStringForKey(key).
inline QString localized(const QString& key) {
  return BundleEx::localizedStringForKey(key);
}
// Shorthand for BundleEx::localizedPluralForKey(key, count).
inline QString localizedPlural(const QString& key, qint64 count) {
  return BundleEx::localizedPluralForKey(key, count);
}
}  // namespace foundation
