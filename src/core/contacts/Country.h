#pragma once
// One country as phone-number searches offer it: its two- and three-letter codes, its calling
// code and its name, read from the application's country lists ("country_code" and
// "major_country_code", JSON arrays of {"cca2", "cca3", "dial_code", "name"}). The lists are read
// and parsed again on every call, and the current country follows the current locale (QLocale()).
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class Country;
using CountryPtr = std::shared_ptr<Country>;

class Country {
 public:
  Country() = default;
  // Takes "cca2", "cca3", "dial_code" and "name"; a missing key leaves its field a null QString.
  explicit Country(const QVariantMap& dic);

  QString countryCodeAlpha2;  // "cca2"
  QString countryCodeAlpha3;  // "cca3", shown in menu titles
  QString phoneExtension;     // "dial_code", without the plus sign
  QString countryName;        // "name", the record's identity

  // The name of countryCodeAlpha2 in the current locale, worked out on every call; a null
  // QString when the record has no two-letter code.
  QString localeCountryName() const;

  // Every country, in the list's order.
  static QList<CountryPtr> listAllCountry();
  // The major countries in the list's order, with the current country appended when it is known
  // and no major country has its two-letter code.
  static QList<CountryPtr> listMajorCountry();
  // The country of the current locale's territory (the last match of the full list); null when
  // none matches or the locale names no territory.
  static CountryPtr getCurrentCountry();

  // Same name; a record without a name equals no record.
  bool isEqual(const Country& other) const;
  bool operator==(const Country& other) const { return isEqual(other); }

  // Resource names.
  static constexpr const char* kAllCountryResource = "country_code";
  static constexpr const char* kMajorCountryResource = "major_country_code";
  static constexpr const char* kResourceType = "json";
};
