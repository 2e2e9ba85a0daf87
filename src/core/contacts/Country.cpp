/*
 * Loads country records from bundled JSON lists and matches them against the current locale. The
 * major list is completed with the current country, which is itself looked up in the full list by
 * its two-letter code. Nothing is cached, so callers get new records each time and must compare
 * them by value, not by pointer.
 */
#include "core/contacts/Country.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include "platform/Bundle.h"

namespace {

// A missing or unreadable list gives no records.
QList<CountryPtr> readList(const char* resource) {
  QList<CountryPtr> out;
  const QString path =
      platform::Bundle::pathForResource(QString::fromLatin1(resource), QString::fromLatin1(Country::kResourceType));
  if (path.isNull()) return out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return out;
  // Text that does not parse yields an empty document and so an empty array: a damaged list ends
  // like a missing one.
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
  out.reserve(entries.size());
  // An entry that is not a JSON object becomes an empty map and still adds a record, with null
  // fields.
  for (const QJsonValue& entry : entries) out.append(std::make_shared<Country>(entry.toObject().toVariantMap()));
  return out;
}

// The two-letter code of the current locale's territory; empty when it names none.
QString currentTerritoryCode() {
  const QLocale locale;
  if (locale.territory() == QLocale::AnyTerritory) return QString();
  return QLocale::territoryToCode(locale.territory());
}

QString stringValue(const QVariantMap& dic, const char* key) {
  const auto it = dic.constFind(QString::fromLatin1(key));
  return it == dic.constEnd() ? QString() : it->toString();
}

}  // namespace

Country::Country(const QVariantMap& dic)
    : countryCodeAlpha2(stringValue(dic, "cca2")),
      countryCodeAlpha3(stringValue(dic, "cca3")),
      phoneExtension(stringValue(dic, "dial_code")),
      countryName(stringValue(dic, "name")) {}

QString Country::localeCountryName() const {
  if (countryCodeAlpha2.isNull()) return QString();
  // QLocale has no territory names in other languages: ask ICU, in the language of QLocale()
  // so that a change of the default locale is followed.
  const icu::Locale display(QLocale().name().toUtf8().constData());
  // The language is left empty because only the territory is to be named: "DE" shown under fr_FR
  // gives "Allemagne".
  const icu::Locale country("", countryCodeAlpha2.toUtf8().constData());
  icu::UnicodeString name;
  country.getDisplayCountry(display, name);
  // Both sides hold UTF-16, so the units are copied as they are; the copy is needed because the
  // ICU buffer dies with `name`.
  return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}

QList<CountryPtr> Country::listAllCountry() {
  return readList(kAllCountryResource);
}

QList<CountryPtr> Country::listMajorCountry() {
  QList<CountryPtr> major = readList(kMajorCountryResource);
  const CountryPtr current = getCurrentCountry();
  if (!current) return major;
  for (const CountryPtr& country : major) {
    // The two records come from separate reads and are never the same object, hence the comparison
    // by code.
    if (country->countryCodeAlpha2 == current->countryCodeAlpha2) return major;
  }
  major.append(current);
  return major;
}

CountryPtr Country::getCurrentCountry() {
  const QString code = currentTerritoryCode();
  if (code.isEmpty()) return nullptr;
  CountryPtr found;
  for (const CountryPtr& country : listAllCountry()) {
    // No break here: a later record with the same code replaces an earlier one.
    if (country->countryCodeAlpha2 == code) found = country;
  }
  return found;
}

bool Country::isEqual(const Country& other) const {
  // The null test makes a record without a name unequal even to itself.
  return !countryName.isNull() && countryName == other.countryName;
}
