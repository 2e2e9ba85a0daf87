// Typed dictionary reads and writes, duplicate-free appends, block timers and text operations.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <limits>
#include <thread>

#include "common/TestSupport.h"
#include "core/foundation/BlockTimer.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/StringUtil.h"

using namespace foundation;

namespace {

// One record the way a server reply arrives, read both as parsed JSON and as a variant map.
QJsonObject replyFixture() {
  return QJsonDocument::fromJson(R"({
    "text": "abc", "empty": "", "int": 12, "real": 1.5, "whole": 12.0, "neg": -3,
    "big": 9007199254740993, "yes": true, "no": false, "two": 2, "zero": 0, "null": null,
    "list": [1, 2], "dict": {"a": 1}, "numText": "42abc", "word": "abc", "signed": "  -7x",
    "plus": "+5", "one": "1", "trueText": "true", "huge": "99999999999999999999",
    "hugeNeg": "-99999999999999999999"
  })")
      .object();
}

struct Source {
  const char* name;
  bool json;
};
const Source kSources[] = {{"json", true}, {"variant map", false}};

QString readString(bool json, const QString& key) {
  return json ? stringExistForKey(replyFixture(), key) : stringExistForKey(replyFixture().toVariantMap(), key);
}
QVariant readNumber(bool json, const QString& key) {
  return json ? numberExistForKey(replyFixture(), key) : numberExistForKey(replyFixture().toVariantMap(), key);
}
bool readBool(bool json, const QString& key) {
  return json ? boolExistForKey(replyFixture(), key) : boolExistForKey(replyFixture().toVariantMap(), key);
}

}  // namespace

TEST(DictionaryReadTest, StringExistForKeyTakesTextsAndNumberTexts) {
  const struct {
    const char* key;
    QString expected;  // null QString: nil
  } cases[] = {
      {"text", "abc"},
      {"empty", ""},
      {"int", "12"},
      {"real", "1.5"},
      {"whole", "12"},
      {"neg", "-3"},
      {"yes", "1"},
      {"no", "0"},
      {"null", {}},
      {"missing", {}},
      {"list", {}},
      {"dict", {}},
      {"big", "9007199254740993"},
  };
  for (const Source& source : kSources) {
    for (const auto& c : cases) {
      const QString got = readString(source.json, c.key);
      EXPECT_EQ(got, c.expected) << source.name << " " << c.key;
      EXPECT_EQ(got.isNull(), c.expected.isNull()) << source.name << " " << c.key;
    }
  }
}

TEST(DictionaryReadTest, NumberExistForKeyKeepsNumbersAndReadsLeadingIntegers) {
  constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
  constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
  const struct {
    const char* key;
    std::optional<qlonglong> expected;  // nullopt: nil
  } cases[] = {
      {"int", 12},
      {"neg", -3},
      {"big", 9007199254740993},  // exact beyond a double's integers
      {"numText", 42},
      {"word", 0},
      {"empty", 0},
      {"signed", -7},
      {"plus", 5},
      {"huge", kMax},
      {"hugeNeg", kMin},
      {"yes", 1},
      {"null", std::nullopt},
      {"missing", std::nullopt},
      {"list", std::nullopt},
      {"dict", std::nullopt},
  };
  for (const Source& source : kSources) {
    for (const auto& c : cases) {
      const QVariant got = readNumber(source.json, c.key);
      ASSERT_EQ(got.isValid(), c.expected.has_value()) << source.name << " " << c.key;
      if (c.expected) {
        EXPECT_EQ(got.toLongLong(), *c.expected) << source.name << " " << c.key;
      }
    }
    EXPECT_DOUBLE_EQ(readNumber(source.json, "real").toDouble(), 1.5) << source.name;
  }
}

TEST(DictionaryReadTest, IntegerExistForKeyGivesWholeNumbersWithinSixtyFourBits) {
  constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
  constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
  QJsonObject reply = replyFixture();
  reply.insert("far", 1e300);
  reply.insert("farNeg", -1e300);
  reply.insert("edge", 9223372036854775808.0);
  reply.insert("negReal", -2.75);
  const struct {
    const char* key;
    std::optional<qlonglong> expected;
  } cases[] = {
      {"int", 12},
      {"neg", -3},
      {"big", 9007199254740993},
      {"real", 1},
      {"negReal", -2},
      {"whole", 12},
      {"yes", 1},
      {"no", 0},
      {"numText", 42},
      {"word", 0},
      {"signed", -7},
      {"huge", kMax},
      {"hugeNeg", kMin},
      {"far", std::nullopt},
      {"farNeg", std::nullopt},
      {"edge", std::nullopt},
      {"null", std::nullopt},
      {"missing", std::nullopt},
      {"list", std::nullopt},
      {"dict", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integerExistForKey(reply, c.key), c.expected) << "json " << c.key;
    EXPECT_EQ(integerExistForKey(reply.toVariantMap(), c.key), c.expected) << "variant map " << c.key;
  }
  // Characters are not numbers.
  EXPECT_FALSE(integerExistForKey(QVariantMap{{"c", QVariant::fromValue<signed char>(7)}}, "c"));
}

TEST(DictionaryReadTest, BoolExistForKeyIsTrueOnlyForNonZeroNumbers) {
  const struct {
    const char* key;
    bool expected;
  } cases[] = {
      {"two", true},  {"int", true},       {"real", true},  {"yes", true},      {"no", false},   {"zero", false},
      {"one", false}, {"trueText", false}, {"null", false}, {"missing", false}, {"list", false}, {"dict", false},
  };
  for (const Source& source : kSources) {
    for (const auto& c : cases) EXPECT_EQ(readBool(source.json, c.key), c.expected) << source.name << " " << c.key;
  }
}

TEST(DictionaryReadTest, ObjectDictionaryAndArrayReadsTreatNullAsMissing) {
  const QJsonObject json = replyFixture();
  EXPECT_TRUE(objectExistForKey(json, "null").isUndefined());
  EXPECT_TRUE(objectExistForKey(json, "missing").isUndefined());
  EXPECT_EQ(objectExistForKey(json, "text"), QJsonValue("abc"));
  EXPECT_EQ(dictionaryExistForKey(json, "dict"), json.value("dict").toObject());
  EXPECT_EQ(arrayExistForKey(json, "list"), json.value("list").toArray());
  for (const char* key : {"list", "text", "null", "missing"}) EXPECT_FALSE(dictionaryExistForKey(json, key)) << key;
  for (const char* key : {"dict", "text", "null", "missing"}) EXPECT_FALSE(arrayExistForKey(json, key)) << key;

  const QVariantMap map = json.toVariantMap();
  EXPECT_FALSE(objectExistForKey(map, "null").isValid());
  EXPECT_FALSE(objectExistForKey(map, "missing").isValid());
  EXPECT_EQ(dictionaryExistForKey(map, "dict"), (QVariantMap{{"a", 1}}));
  EXPECT_EQ(arrayExistForKey(map, "list"), (QVariantList{1, 2}));
  EXPECT_FALSE(dictionaryExistForKey(map, "list"));
  EXPECT_FALSE(arrayExistForKey(map, "dict"));
}

TEST(DictionaryReadTest, VariantMapValuesOfOtherTypesAreNeitherTextsNorNumbers) {
  // A notification payload can carry values JSON has no form for; they are returned only as objects.
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
  const QVariantMap payload{{"when", when},
                            {"bytes", QByteArray("42")},
                            {"names", QStringList{"a", "b"}},
                            {"invalid", QVariant()},
                            {"json", QJsonObject{{"x", 1}}}};
  EXPECT_EQ(objectExistForKey(payload, "when"), QVariant(when));
  EXPECT_TRUE(stringExistForKey(payload, "when").isNull());
  EXPECT_TRUE(stringExistForKey(payload, "bytes").isNull());
  EXPECT_FALSE(numberExistForKey(payload, "bytes").isValid());
  EXPECT_FALSE(boolExistForKey(payload, "when"));
  EXPECT_FALSE(objectExistForKey(payload, "invalid").isValid());
  EXPECT_EQ(arrayExistForKey(payload, "names"), (QVariantList{"a", "b"}));
  EXPECT_EQ(dictionaryExistForKey(payload, "json"), (QVariantMap{{"x", 1}}));
}

TEST(DictionaryWriteTest, SetObjectIfExistSkipsMissingValuesAndKeepsTheOldOne) {
  QJsonObject dict{{"kept", "old"}};
  setObjectIfExist(dict, "kept", QJsonValue(QJsonValue::Null));
  setObjectIfExist(dict, "kept", QJsonValue(QJsonValue::Undefined));
  setObjectIfExist(dict, "kept", QString());
  setObjectIfExist(dict, "kept", std::optional<qint64>());
  setObjectIfExist(dict, "absent", QJsonValue(QJsonValue::Null));
  setObjectIfExist(dict, "absentText", std::optional<QString>(QString()));
  EXPECT_EQ(dict, (QJsonObject{{"kept", "old"}}));

  setObjectIfExist(dict, "empty", QString(""));  // an empty text is a value
  setObjectIfExist(dict, "time", std::optional<qint64>(1700000000123));
  setObjectIfExist(dict, "name", std::optional<QString>("x"));
  setObjectIfExist(dict, "flag", QJsonValue(false));
  setObjectIfExist(dict, "kept", QString("new"));
  EXPECT_EQ(
      dict,
      (QJsonObject{{"kept", "new"}, {"empty", ""}, {"time", qint64{1700000000123}}, {"name", "x"}, {"flag", false}}));

  QVariantMap map{{"kept", "old"}};
  setObjectIfExist(map, "kept", QVariant());
  setObjectIfExist(map, "kept", QVariant::fromValue(nullptr));
  setObjectIfExist(map, "kept", QString());
  setObjectIfExist(map, "kept", std::optional<int>());
  EXPECT_EQ(map, (QVariantMap{{"kept", "old"}}));
  setObjectIfExist(map, "count", std::optional<int>(3));
  setObjectIfExist(map, "kept", QVariant(0));
  EXPECT_EQ(map, (QVariantMap{{"kept", 0}, {"count", 3}}));
}

TEST(ArrayAppendTest, PreventsDuplicatesAndFirstOccurrenceWins) {
  QStringList list{"b"};
  addObjectsPreventDuplicate(list, QStringList{"a", "b", "a"});
  EXPECT_EQ(list, (QStringList{"b", "a"}));
  addObjectPreventDuplicate(list, "b");
  addObjectPreventDuplicate(list, "c");
  EXPECT_EQ(list, (QStringList{"b", "a", "c"}));
  addObjectsPreventDuplicate(list, list);
  EXPECT_EQ(list, (QStringList{"b", "a", "c"}));

  // Records compare by identity, as shared pointers do.
  auto first = std::make_shared<int>(1);
  auto twin = std::make_shared<int>(1);
  QList<std::shared_ptr<int>> records{first};
  addObjectsPreventDuplicate(records, {twin, first, twin});
  EXPECT_EQ(records, (QList<std::shared_ptr<int>>{first, twin}));
}

TEST(BlockTimerTest, OneShotTimerCallsItsBlockOnceAndIsThenInvalid) {
  int calls = 0;
  auto timer = BlockTimer::cht_scheduledTimerWithTimeInterval(0.01, false, [&](BlockTimer& t) {
    ++calls;
    EXPECT_TRUE(t.isValid());  // a one-shot timer invalidates itself after its block
  });
  EXPECT_TRUE(testsupport::spinUntil([&] { return calls > 0; }));
  testsupport::spinFor(80);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST(BlockTimerTest, RepeatingTimerRunsWithoutAHandleUntilItsBlockInvalidatesIt) {
  int calls = 0;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  // The handle is dropped at once: the event loop keeps a scheduled timer alive.
  BlockTimer::cht_scheduledTimerWithTimeInterval(0.005, true, [&calls, token](BlockTimer& timer) {
    if (++calls == 3) timer.invalidate();
  });
  token.reset();
  EXPECT_TRUE(testsupport::spinUntil([&] { return calls >= 3; }));
  testsupport::spinFor(60);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(watch.expired()) << "the invalidated timer must release its block and its captures";
}

TEST(BlockTimerTest, UnscheduledTimerWaitsForScheduleAndWaitsItsInterval) {
  int calls = 0;
  auto timer = BlockTimer::cht_timerWithTimeInterval(0.15, false, [&](BlockTimer&) { ++calls; });
  testsupport::spinFor(200);
  EXPECT_EQ(calls, 0);

  QElapsedTimer clock;
  clock.start();
  timer->schedule();
  timer->schedule();  // a second schedule adds nothing
  EXPECT_TRUE(testsupport::spinUntil([&] { return calls > 0; }));
  EXPECT_GE(clock.elapsed(), 140);
  testsupport::spinFor(200);
  EXPECT_EQ(calls, 1);

  auto dead = BlockTimer::cht_timerWithTimeInterval(0.01, true, [&](BlockTimer&) { ++calls; });
  dead->invalidate();
  dead->schedule();
  testsupport::spinFor(60);
  EXPECT_EQ(calls, 1);
  BlockTimer::cht_invokeBlock(*dead);  // no block any more: nothing happens
  EXPECT_EQ(calls, 1);
}

TEST(BlockTimerTest, InvalidateFromAnotherThreadStopsFurtherCalls) {
  std::atomic<int> calls = 0;
  auto timer = BlockTimer::cht_scheduledTimerWithTimeInterval(0.005, true, [&](BlockTimer&) { ++calls; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return calls.load() >= 2; }));
  std::thread([timer] { timer->invalidate(); }).join();
  const int seen = calls.load();
  testsupport::spinFor(60);
  EXPECT_EQ(calls.load(), seen);
  EXPECT_FALSE(timer->isValid());
}

TEST(StringOpsTest, HasValue) {
  EXPECT_FALSE(hasValue(QString()));
  EXPECT_FALSE(hasValue(QStringLiteral("")));
  EXPECT_TRUE(hasValue(QStringLiteral(" ")));
  EXPECT_TRUE(hasValue(QStringLiteral("a")));
}

class StringOpsLocaleTest : public ::testing::Test {
 protected:
  void TearDown() override { QLocale::setDefault(saved_); }
  QLocale saved_;
};

TEST_F(StringOpsLocaleTest, ToNumberReadsTheCurrentLocalesDecimalStyle) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"1,234.5", 1234.5},
      {"1234.5", 1234.5},
      {"-42", -42.0},
      {"0", 0.0},
      {"12345678901", 12345678901.0},
      {"word", std::nullopt},
      {"", std::nullopt},
      {"12abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(toNumber(QString::fromUtf8(c.text)), c.expected) << c.text;

  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(toNumber("1.234,5"), 1234.5);
  EXPECT_EQ(toNumber("2,5"), 2.5);
}

TEST(StringOpsTest, ReplaceSpecialWhitespaceMakesFullWidthHalfWidth) {
  const struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"１＋２＝", u"1+2="},
      {u"ＡＢＣａｂｃ０９！～", u"ABCabc09!~"},
      {u"a\u3000b", u"a b"},
      {u"\uFFE0\uFFE1\uFFE2\uFFE3\uFFE4\uFFE5\uFFE6", u"\u00A2\u00A3\u00AC\u00AF\u00A6\u00A5\u20A9"},
      {u"アガパヴ", u"ｱｶﾞﾊﾟｳﾞ"},
      {u"。「」、・ー", u"｡｢｣､･ｰ"},
      {u"←■", u"\uFFE9\uFFED"},
      {u"abc 1+2= ひらがな ｶﾅ 😀", u"abc 1+2= ひらがな ｶﾅ 😀"},  // already narrow, or no narrow form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whiteSpace_replaceSpecialWhitespace(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(StringOpsTest, ReplaceNormalWhiteSpaceMakesHiraganaKatakana) {
  const struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"ひらがな", u"ヒラガナ"},
      {u"ゝゞ", u"ヽヾ"},
      {u"ｶﾞｷﾞﾊﾟ ｱｲｳ｡", u"ガギパ アイウ。"},
      {u"か\u3099は\u309A", u"ガパ"},
      {u"ｱﾞ", u"ア\u3099"},  // no precomposed letter: the mark stays combining
      {u"1,234.50 abc カタカナ", u"1,234.50 abc カタカナ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whiteSpace_replaceNormalWhiteSpace(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(StringOpsTest, StringForHTTPRequestEscapesAllButUnreservedAndWritesBlanksAsPlus) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a b&c", "a+b%26c"},
      {":/?@!$&'()*+,;=", "%3A%2F%3F%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"100% #1 \"q\" <x>", "100%25+%231+%22q%22+%3Cx%3E"},
      {"a\tb\nc", "a%09b%0Ac"},
      {"é日本", "%C3%A9%E6%97%A5%E6%9C%AC"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stringForHTTPRequest(QString::fromUtf8(c.text)), QString(c.expected)) << c.text;
  EXPECT_TRUE(stringForHTTPRequest(QString()).isNull());
}

TEST(StringOpsTest, MaxRandomStringIsAFixedFillerOfLettersAndDigits) {
  const QString filler = maxRandomString();
  ASSERT_EQ(filler.size(), 100000);
  EXPECT_EQ(maxRandomString(), filler);

  QSet<QChar> seen;
  for (const QChar c : filler) {
    ASSERT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) << int(c.unicode());
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 62);

  // The same text on every installation: pin a few places so a changed generator is caught.
  EXPECT_EQ(filler.left(10), QStringLiteral("Ph0zSXhS35"));
  EXPECT_EQ(filler.mid(50000, 10), QStringLiteral("yailYiLe5r"));
  EXPECT_EQ(filler.right(10), QStringLiteral("1NuLMpAB2g"));
}
