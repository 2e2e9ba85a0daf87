// The country lists as the application ships them: their form, the major list with the current
// locale's country, the current country, names in the current locale and record equality.
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include "core/contacts/Country.h"

namespace {

// The tests steer Country through the process-wide default QLocale and then look at the lists and
// records it hands back. Each test sets the default itself before the call under check, because
// the current country and the localized names follow whatever default is in force at that moment.
// TearDown puts the earlier default back; without that, the last locale of one test would leak
// into the next.
class CountryTest : public ::testing::Test {
 protected:
  void TearDown() override { QLocale::setDefault(saved_); }
  // Keeps the order of the list, so comparing two results checks positions as well as membership.
  static QStringList codes(const QList<CountryPtr>& list) {
    QStringList out;
    for (const CountryPtr& c : list) out << c->countryCodeAlpha2;
    return out;
  }

 private:
  // A QLocale built without arguments takes the default in force at that moment. The fixture is
  // constructed anew before each test body, so this holds the value from before the test changed
  // it.
  QLocale saved_;
};

TEST_F(CountryTest, ShippedListsAreCompleteAndWellFormed) {
  const QList<CountryPtr> all = Country::listAllCountry();
  ASSERT_GE(all.size(), 240);
  // The anchors make the whole field count. A dial code is one to four digits without a plus sign
  // or leading zero: "886" passes, "+886" and "0886" fail.
  const QRegularExpression two(QStringLiteral("^[A-Z]{2}$")), three(QStringLiteral("^[A-Z]{3}$")),
      dial(QStringLiteral("^[1-9][0-9]{0,3}$"));
  QSet<QString> seen;
  for (const CountryPtr& c : all) {
    SCOPED_TRACE(c->countryName.toStdString());
    EXPECT_TRUE(two.match(c->countryCodeAlpha2).hasMatch());
    EXPECT_TRUE(three.match(c->countryCodeAlpha3).hasMatch());
    EXPECT_TRUE(dial.match(c->phoneExtension).hasMatch()) << c->phoneExtension.toStdString();
    EXPECT_FALSE(c->countryName.isEmpty());
    // Two records must not share an alpha-2 code. The set filled here is used again below to check
    // that the major list is a subset of the full one.
    EXPECT_FALSE(seen.contains(c->countryCodeAlpha2));
    seen.insert(c->countryCodeAlpha2);
  }
  // A few calling codes the phone search relies on.
  const QList<QPair<QString, QString>> known = {{"TW", "886"}, {"HK", "852"}, {"CN", "86"}, {"JP", "81"},
                                                {"VN", "84"},  {"TH", "66"},  {"MM", "95"}, {"US", "1"},
                                                {"GB", "44"},  {"DE", "49"},  {"KZ", "7"},  {"SG", "65"}};
  for (const auto& pair : known) {
    const QString& code = pair.first;
    const QString& extension = pair.second;
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const CountryPtr& c) { return c->countryCodeAlpha2 == code; });
    // Has to be an ASSERT: the next line dereferences the iterator, which must not be the end.
    ASSERT_NE(it, all.end()) << code.toStdString();
    EXPECT_EQ((*it)->phoneExtension, extension) << code.toStdString();
  }
  // The C locale has no territory, so the major list comes back without an appended country.
  QLocale::setDefault(QLocale::c());
  const QList<CountryPtr> major = Country::listMajorCountry();
  ASSERT_FALSE(major.isEmpty());
  for (const CountryPtr& c : major) EXPECT_TRUE(seen.contains(c->countryCodeAlpha2));
}

TEST_F(CountryTest, MajorListGainsTheCurrentCountryOnlyWhenMissing) {
  QLocale::setDefault(QLocale::c());
  const QStringList asShipped = codes(Country::listMajorCountry());
  EXPECT_FALSE(Country::getCurrentCountry());  // no territory: nothing appended
  // Preconditions for the two cases below: Taiwan is already in the list and Germany is not. Were
  // either to change, the comparisons would no longer show both branches.
  ASSERT_TRUE(asShipped.contains("TW"));
  ASSERT_FALSE(asShipped.contains("DE"));

  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
  EXPECT_EQ(codes(Country::listMajorCountry()), asShipped);

  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The missing country goes to the end and the shipped order stays as it was.
  EXPECT_EQ(codes(Country::listMajorCountry()), asShipped + QStringList{"DE"});
}

TEST_F(CountryTest, CurrentCountryFollowsTheLocale) {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const CountryPtr japan = Country::getCurrentCountry();
  ASSERT_TRUE(japan);
  EXPECT_EQ(japan->countryCodeAlpha3, QStringLiteral("JPN"));
  EXPECT_EQ(japan->phoneExtension, QStringLiteral("81"));

  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // One record is asked under three locales in turn, which shows that the name is worked out at
  // the call and not fixed when the record was made.
  EXPECT_EQ(japan->localeCountryName(), QStringLiteral("Japan"));
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(japan->localeCountryName(), QStringLiteral("Japon"));
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
  EXPECT_EQ(japan->localeCountryName(), QStringLiteral("日本"));
}

TEST_F(CountryTest, RecordsFromEntriesAndTheirEquality) {
  const Country partial(QVariantMap{{"cca2", "XA"}, {"name", "Xland"}});
  EXPECT_EQ(partial.countryCodeAlpha2, QStringLiteral("XA"));
  // Keys absent from the entry leave null strings, which is stricter than empty ones.
  EXPECT_TRUE(partial.countryCodeAlpha3.isNull());
  EXPECT_TRUE(partial.phoneExtension.isNull());

  struct Row {
    const char* name;
    QVariantMap a, b;
    bool equal;
  };
  // Equality goes by name alone: differing codes do not separate two records, equal codes do not
  // join them, and two records that both lack a name are unequal.
  const QList<Row> rows = {
      {"same name, other codes",
       {{"cca2", "AA"}, {"dial_code", "1"}, {"name", "N"}},
       {{"cca2", "BB"}, {"dial_code", "2"}, {"name", "N"}},
       true},
      {"same codes, other names",
       {{"cca2", "AA"}, {"cca3", "AAA"}, {"name", "N"}},
       {{"cca2", "AA"}, {"cca3", "AAA"}, {"name", "M"}},
       false},
      {"no name on either", {{"cca2", "AA"}}, {{"cca2", "AA"}}, false},
      {"no name on one", {{"cca2", "AA"}}, {{"cca2", "AA"}, {"name", "N"}}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Country(r.a).isEqual(Country(r.b)), r.equal);
    // Asked in both directions, since the row with a name on one side only could pass one way and
    // fail the other.
    EXPECT_EQ(Country(r.b).isEqual(Country(r.a)), r.equal);
  }
}

}  // namespace
