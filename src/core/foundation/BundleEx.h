#pragma once
// In-app language: interface texts are looked up by key in the language chosen inside the
// program (not the system's), with the branded edition's overlay texts first.
//
// Tables are JSON objects of key to text, compiled in under ":/i18n/":
//   "<code>/"                       a language's folder; its default table is every "*.json" in
//                                   it merged (one file per area of the program), and its
//                                   presence makes the language available;
//   "<code>/<table>.json"           the named table <table> alone;
//   "Tessalorne/<code>/" ...        the same layout for the branded edition's overlay, which holds
//                                   only the texts that edition words differently.
// Tables are read once and shared; lookups are safe from any thread.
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

  // Tests: reads the tables from a folder laid out like ":/i18n/" (an empty path goes back to
  // the compiled-in tables) and detaches language and overlay, as at process start.
  static void setResourceRootForTesting(const QString& dir);
};

namespace foundation {
// Shorthand for BundleEx::localizedStringForKey(key).
inline QString localized(const QString& key) {
  return BundleEx::localizedStringForKey(key);
}
}  // namespace foundation
