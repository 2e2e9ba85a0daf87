// The JSON text writer: the exact texts other clients write, and nil where nothing can be written.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <vector>

#include "core/foundation/JsonText.h"

namespace {

// The expected text is compared character by character, so key order, blanks and the choice of
// escapes all count, not just the parsed meaning.
struct WriteCase {
  const char* name;
  QJsonObject object;
  QString expected;
};

// QJsonObject keeps its keys sorted, so the expected texts list them alphabetically whatever the
// order in the initializer. Whole doubles lose their fraction: 3.0 is written as 3.
TEST(JsonTextTest, WritesCompactTextsAsOtherClientsDo) {
  const std::vector<WriteCase> cases = {
      {"empty", QJsonObject(), QStringLiteral("{}")},
      {"slash escaped", QJsonObject{{"url", "https://a.example/b/c"}},
       QStringLiteral(R"({"url":"https:\/\/a.example\/b\/c"})")},
      {"non-ASCII raw", QJsonObject{{"name", QString::fromUtf8("Đặng 日本 😀")}},
       QString::fromUtf8(R"({"name":"Đặng 日本 😀"})")},
      {"quotes and backslash", QJsonObject{{"q", QStringLiteral("a\"b\\c")}}, QStringLiteral(R"({"q":"a\"b\\c"})")},
      {"control characters", QJsonObject{{"c", QString::fromUtf8("\n\r\t\b\f\x01\x1f")}},
       QStringLiteral(R"({"c":"\n\r\t\b\f\u0001\u001f"})")},
      {"delete and line separator raw", QJsonObject{{"c", QString::fromUtf8("\x7f\u2028")}},
       QString::fromUtf8("{\"c\":\"\x7f\u2028\"}")},
      {"nested, no blanks, sorted keys",
       QJsonObject{{"b", QJsonArray{1, 2, QJsonObject{{"z", QJsonValue::Null}, {"y", true}}}}, {"a", false}},
       QStringLiteral(R"({"a":false,"b":[1,2,{"y":true,"z":null}]})")},
      {"numbers", QJsonObject{{"i", 3}, {"d", 3.0}, {"f", 1.5}, {"n", -2}, {"t", 0.1}, {"ms", qint64(1700000000123)}},
       QStringLiteral(R"({"d":3,"f":1.5,"i":3,"ms":1700000000123,"n":-2,"t":0.1})")},
      {"slash in key", QJsonObject{{"a/b", 1}}, QStringLiteral(R"({"a\/b":1})")},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(foundation::jsonText(c.object), c.expected);
  }
  // Arrays and bare values are accepted at the top level too, with the same escaping as inside an
  // object.
  EXPECT_EQ(foundation::jsonText(QJsonArray()), QStringLiteral("[]"));
  EXPECT_EQ(foundation::jsonText(QJsonArray{"a/b", QJsonArray{}, QJsonObject{}}), QStringLiteral(R"(["a\/b",[],{}])"));
  EXPECT_EQ(foundation::jsonText(QJsonValue(QStringLiteral("x/y"))), QStringLiteral(R"("x\/y")"));
}

// One unwritable number at any depth makes the whole result null. Qt's own writer would put null
// in its place, which a reader could not tell from a real null.
TEST(JsonTextTest, UnwritableNumbersAndUndefinedGiveNil) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();

  QString text = foundation::jsonText(QJsonObject{{"a", 1}, {"bad", nan}});
  EXPECT_TRUE(text.isNull()) << text.toStdString();
  // The infinity sits inside an array, in an object, in an array, so the failure has to travel up
  // through three levels.
  text = foundation::jsonText(QJsonArray{1, QJsonObject{{"deep", QJsonArray{-inf}}}});
  EXPECT_TRUE(text.isNull()) << text.toStdString();
  EXPECT_TRUE(foundation::jsonText(QJsonValue(inf)).isNull());
  EXPECT_TRUE(foundation::jsonText(QJsonValue(QJsonValue::Undefined)).isNull());
  // An empty result is a written text, not nil.
  EXPECT_FALSE(foundation::jsonText(QJsonObject()).isNull());
}

// Complements the exact-text cases: whatever the escapes look like, Qt's parser must read back an
// equal object, including an empty key.
TEST(JsonTextTest, RoundTripsThroughTheParser) {
  const QJsonObject original{
      {"text", QString::fromUtf8("line1\nline2 \"quoted\" \\ / 😀 \x02 ทดสอบ")},
      {"list", QJsonArray{0, -1, 2.25, 1e300, true, QJsonValue::Null, QJsonObject{{"k", "v"}}}},
      {"big", qint64(9007199254740993)},
      {"", "empty key"},
  };
  const QString text = foundation::jsonText(original);
  ASSERT_FALSE(text.isNull());
  // The line break inside "text" must come out as an escape, which keeps the written JSON on one
  // line.
  EXPECT_FALSE(text.contains(QLatin1Char('\n')));
  QJsonParseError error{};
  const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
  // Stops here on a parse error, since a failed parse yields an empty object and the comparison
  // below would hide the reason.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(parsed.object(), original);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; passing through one would give
  // 9007199254740992.
  EXPECT_EQ(parsed.object().value("big").toInteger(), qint64(9007199254740993));
}

}  // namespace
