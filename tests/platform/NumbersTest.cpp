/*
 * Checks three helpers with tables of inputs and expected answers: one says whether a variant
 * holds a number at all, the other two read a 64-bit or 32-bit whole number out of variants, JSON
 * values, doubles or optionals. Fractions are cut toward zero, and a value outside the target
 * range gives an empty optional instead of a clamped or wrapped number. The tables are walked with
 * EXPECT, which prints the row's name or key and goes on, so one wrong row does not hide the later
 * ones. Many rows sit right at the ends of the ranges, where a careless cast goes wrong first.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <limits>

using platform::checkedInt64;
using platform::isNumber;

namespace {

// 2^63 - 1 has no exact double and rounds up to 2^63, so a range check of the form d <=
// double(kMax) would let 2^63 through. The rows around that value guard this edge.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// The stored type decides, not whether the content could be converted: the text "12" is no number
// here, though checkedInt64 reads such texts. Character types are refused even where C++ treats
// them as integers, so unsigned char 7 fails while short 3 passes. NaN passes because its type is
// double.
TEST(NumbersTest, IsNumberTakesBooleansIntegersAndRealsButNoCharactersOrTexts) {
  const struct {
    const char* name;
    QVariant value;
    bool expected;
  } cases[] = {
      {"int", QVariant(int(-3)), true},
      {"unsigned int", QVariant(uint(3)), true},
      {"64-bit", QVariant(qint64(1) << 40), true},
      {"unsigned 64-bit", QVariant(quint64(3)), true},
      {"short", QVariant::fromValue<short>(3), true},
      {"unsigned short", QVariant::fromValue<ushort>(3), true},
      {"long", QVariant::fromValue<long>(3), true},
      {"unsigned long", QVariant::fromValue<ulong>(3), true},
      {"float", QVariant(1.5f), true},
      {"double", QVariant(1.5), true},
      {"NaN is still a number", QVariant(kNaN), true},
      {"true", QVariant(true), true},
      {"false", QVariant(false), true},
      {"char", QVariant::fromValue<char>('7'), false},
      {"signed char", QVariant::fromValue<signed char>(7), false},
      {"unsigned char", QVariant::fromValue<unsigned char>(7), false},
      {"QChar", QVariant(QChar(u'7')), false},
      {"digits text", QVariant(QStringLiteral("12")), false},
      {"digits bytes", QVariant(QByteArray("12")), false},
      {"JSON number inside a variant", QVariant::fromValue(QJsonValue(12)), false},
      {"invalid", QVariant(), false},
      {"null", QVariant::fromValue(nullptr), false},
      {"list", QVariant(QVariantList{1}), false},
      {"date", QVariant(QDateTime::fromSecsSinceEpoch(0)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNumber(c.value), c.expected) << c.name;
}

// Integers must come back exactly: kMax sent through a double would become 2^63 and be refused.
// The double rows use the neighbours of the limits: doubles just below 2^63 are 1024 apart, so
// 9223372036854774784 is the last one that fits, and the first one below -2^63 is 2048 away.
TEST(NumbersTest, CheckedInt64OfVariants) {
  const struct {
    const char* name;
    QVariant value;
    // Empty means refused, which keeps a refusal apart from a real 0 such as false or -0.5 gives.
    std::optional<qint64> expected;
  } cases[] = {
      {"int", QVariant(-42), -42},
      {"64-bit maximum", QVariant(kMax), kMax},
      {"64-bit minimum", QVariant(kMin), kMin},
      {"unsigned at the maximum", QVariant(quint64(kMax)), kMax},
      {"unsigned above the maximum", QVariant(quint64(kMax) + 1), std::nullopt},
      {"true", QVariant(true), 1},
      {"false", QVariant(false), 0},
      {"fraction truncates", QVariant(75.9), 75},
      {"negative fraction truncates toward zero", QVariant(-75.9), -75},
      {"minus a half", QVariant(-0.5), 0},
      {"float", QVariant(2.5f), 2},
      {"2^63", QVariant(9223372036854775808.0), std::nullopt},
      {"largest double below 2^63", QVariant(9223372036854774784.0), 9223372036854774784},
      {"-2^63", QVariant(-9223372036854775808.0), kMin},
      {"below -2^63", QVariant(-9223372036854777856.0), std::nullopt},
      {"1e300", QVariant(1e300), std::nullopt},
      {"-1e300", QVariant(-1e300), std::nullopt},
      {"NaN", QVariant(kNaN), std::nullopt},
      {"infinity", QVariant(kInfinity), std::nullopt},
      {"minus infinity", QVariant(-kInfinity), std::nullopt},
      {"integer text with blanks", QVariant(QStringLiteral(" 42 ")), 42},
      {"plus sign", QVariant(QStringLiteral("+5")), 5},
      {"minus sign", QVariant(QStringLiteral("-7")), -7},
      {"maximum text", QVariant(QStringLiteral("9223372036854775807")), kMax},
      {"above the maximum as text", QVariant(QStringLiteral("9223372036854775808")), std::nullopt},
      {"decimal text", QVariant(QStringLiteral("2500.7")), 2500},
      {"exponent text", QVariant(QStringLiteral("1e3")), 1000},
      {"huge text", QVariant(QStringLiteral("1e300")), std::nullopt},
      {"infinity text", QVariant(QStringLiteral("inf")), std::nullopt},
      {"NaN text", QVariant(QStringLiteral("nan")), std::nullopt},
      {"trailing words", QVariant(QStringLiteral("12 apples")), std::nullopt},
      {"hexadecimal", QVariant(QStringLiteral("0x10")), std::nullopt},
      {"grouped digits", QVariant(QStringLiteral("1,000")), std::nullopt},
      {"empty text", QVariant(QStringLiteral("")), std::nullopt},
      {"null text", QVariant(QString()), std::nullopt},
      {"bytes", QVariant(QByteArray("17")), 17},
      {"JSON value inside", QVariant::fromValue(QJsonValue(2500.5)), 2500},
      {"char", QVariant::fromValue<char>('7'), std::nullopt},
      {"unsigned char", QVariant::fromValue<unsigned char>(7), std::nullopt},
      {"invalid", QVariant(), std::nullopt},
      {"null", QVariant::fromValue(nullptr), std::nullopt},
      {"list", QVariant(QVariantList{1}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(checkedInt64(c.value), c.expected) << c.name;
}

TEST(NumbersTest, CheckedInt64OfParsedJson) {
  // "exact" is 2^53 + 1, the first whole number a double cannot hold; it would come back as
  // 9007199254740992. The row passes only while both the JSON parser and the helper keep it as an
  // integer. "beyond" is 2^63, one more than fits.
  const QJsonObject reply = QJsonDocument::fromJson(R"({
    "int": 12, "whole": 12.0, "exact": 9007199254740993, "max": 9223372036854775807,
    "beyond": 9223372036854775808, "huge": 1e300, "tiny": -1e300, "real": -3.99,
    "yes": true, "text": "12", "word": "twelve", "null": null, "list": [1], "object": {"a": 1}
  })")
                                .object();
  const struct {
    const char* key;
    std::optional<qint64> expected;
  } cases[] = {
      {"int", 12},
      {"whole", 12},
      {"exact", 9007199254740993},
      {"max", kMax},
      {"beyond", std::nullopt},
      {"huge", std::nullopt},
      {"tiny", std::nullopt},
      {"real", -3},
      {"yes", 1},
      {"text", 12},
      {"word", std::nullopt},
      {"null", std::nullopt},
      {"missing", std::nullopt},
      {"list", std::nullopt},
      {"object", std::nullopt},
  };
  // value() gives an undefined QJsonValue for an absent key, so "missing" tests another kind of
  // value than "null", which is present in the reply.
  for (const auto& c : cases) EXPECT_EQ(checkedInt64(reply.value(c.key)), c.expected) << c.key;
  // Plain doubles follow the same rule.
  EXPECT_EQ(checkedInt64(1e18), qint64(1000000000000000000));
  EXPECT_EQ(checkedInt64(kNaN), std::nullopt);
}

// A 32-bit reading never keeps the low bits of a wider number: 2^32 + 200 is no 200.
TEST(NumbersTest, CheckedInt32RefusesWhatDoesNotFit) {
  using platform::checkedInt32;
  // "wrappedNegative" is 200 - 2^32, so its low 32 bits read as 200 too, and the text is 2^32 + 1,
  // whose low bits would read as 1. "above" and "below" are one step past either end of int.
  const QJsonObject reply = QJsonDocument::fromJson(R"({
    "ok": 200, "wrapped": 4294967496, "wrappedNegative": -4294967096, "max": 2147483647, "min": -2147483648,
    "above": 2147483648, "below": -2147483649, "real": 201.9, "text": "4294967297", "huge": 1e300
  })")
                                .object();
  const struct {
    const char* key;
    std::optional<int> expected;
  } cases[] = {
      {"ok", 200},
      {"wrapped", std::nullopt},
      {"wrappedNegative", std::nullopt},
      {"max", std::numeric_limits<int>::max()},
      {"min", std::numeric_limits<int>::min()},
      {"above", std::nullopt},
      {"below", std::nullopt},
      {"real", 201},
      {"text", std::nullopt},
      {"huge", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkedInt32(reply.value(c.key)), c.expected) << c.key;
    // The same row again as a QVariant: both ways in must agree, also for the absent key, which
    // toVariant() turns into an invalid variant.
    EXPECT_EQ(checkedInt32(reply.value(c.key).toVariant()), c.expected) << c.key << " (variant)";
  }
  EXPECT_EQ(checkedInt32(QVariant(qulonglong(4294967297ULL))), std::nullopt);
  // The optional form narrows a number that was already read as 64 bits. An empty input stays
  // empty, so an earlier refusal does not turn into 0.
  EXPECT_EQ(checkedInt32(std::optional<qint64>(kMax)), std::nullopt);
  EXPECT_EQ(checkedInt32(std::optional<qint64>(-7)), -7);
  EXPECT_EQ(checkedInt32(std::optional<qint64>()), std::nullopt);
}
