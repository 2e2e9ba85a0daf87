// The typed reads of a JSON value: texts and integers by their rules for every kind of value (the
// common kinds are read without the variant, the others through it).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

#include "core/foundation/DictionaryUtil.h"

namespace {

// The value of key "v" in a parsed document, as a received envelope holds its fields.
QJsonValue parsed(const char* valueJson) {
  const QByteArray document = QByteArray(R"({"v":)") + valueJson + "}";
  return QJsonDocument::fromJson(document).object().value("v");
}

struct Case {
  const char* json;  // nullptr: absent
  std::optional<qint64> integer;
  QString text;
  bool textNull;
};

TEST(DictionaryValue, IntegersAndTextsOfEveryKindOfValue) {
  const std::vector<Case> cases = {
      {"123", 123, "123", false},
      {"-7", -7, "-7", false},
      {"0", 0, "0", false},
      {"9007199254740993", 9007199254740993LL, "9007199254740993", false},  // above 2^53, exact
      {"5.0", 5, "5", false},
      {"2.7", 2, "2.7", false},
      {"-2.7", -2, "-2.7", false},
      {"1e300", std::nullopt, "1e+300", false},
      {"true", 1, "1", false},
      {"false", 0, "0", false},
      {R"("1700000000123")", 1700000000123LL, "1700000000123", false},
      {R"(" -42x")", -42, " -42x", false},
      {R"("abc")", 0, "abc", false},
      {R"("")", 0, "", false},
      {R"("99999999999999999999")", std::numeric_limits<qint64>::max(), "99999999999999999999", false},
      {"null", std::nullopt, QString(), true},
      {"[1]", std::nullopt, QString(), true},
      {R"({"a":1})", std::nullopt, QString(), true},
      {nullptr, std::nullopt, QString(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "absent");
    const QJsonValue value = c.json ? parsed(c.json) : QJsonObject().value("v");
    EXPECT_EQ(foundation::integerOfValue(value), c.integer);
    const QString text = foundation::stringOfValue(value);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.isNull(), c.textNull);
  }
}

}  // namespace
