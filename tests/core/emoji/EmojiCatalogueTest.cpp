// The catalogue's records and cached form, the daily gate, the recent emoji and the lookup.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/emoji/EmojiJsonInfo.h"
#include "core/emoji/EmojiKeys.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

// A null value or name leaves its key out of the object, which is how the tests get entries with
// missing fields. An empty but non-null text would be inserted.
EmojiResourceDataModelPtr entry(const QString& value, const QString& name = QString()) {
  QJsonObject object{{QStringLiteral("keywords"), QJsonArray{QStringLiteral("k") + value}}};
  if (!value.isNull()) object.insert(QStringLiteral("value"), value);
  if (!name.isNull()) object.insert(QStringLiteral("name"), name);
  return EmojiResourceDataModel::fromJson(object);
}

// A missing list and an empty one both come out as an empty QStringList; tests that care about the
// difference check has_value themselves.
QStringList valuesOf(const std::optional<EmojiResourceList>& list) {
  QStringList out;
  if (list) {
    for (const auto& record : *list) out << record->value;
  }
  return out;
}

// The callback captures locals by reference, which works because it runs before the call returns.
// The flag tells a callback that never ran apart from one that answered nullopt.
std::optional<EmojiResourceList> ask() {
  std::optional<EmojiResourceList> answer;
  bool called = false;
  EmojiJsonInfo().getEmojiJsonInfoWithCompletion([&](std::optional<EmojiResourceList> list) {
    called = true;
    answer = std::move(list);
  });
  EXPECT_TRUE(called) << "the gate answers before it returns";
  return answer;
}

class EmojiCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These keys live in the standard defaults, which outlast a test, so leftovers would open the
    // gate or fill the recent list.
    for (const QString& key :
         {emoji::kEmojiJSONInfoKey, emoji::kEmojiJSONInfoVersionKey, emoji::kStoreRecentUsedEmojiKey})
      defaults().removeObjectForKey(key);
    // The fixed day turns into the number 2026 × 10000 + 3 × 100 + 9 = 20260309, the value the
    // gate tests compare with.
    EmojiJsonInfo::setTodayForTesting([] { return QDate(2026, 3, 9); });
  }
  // An empty function takes the fixed day away again, so it does not carry over into later tests.
  void TearDown() override { EmojiJsonInfo::setTodayForTesting({}); }

  static void storeCatalogue(const EmojiResourceList& list) {
    defaults().setObject(EmojiResourceDataModel::encodeList(list), emoji::kEmojiJSONInfoKey);
  }
};

TEST_F(EmojiCatalogueTest, MappingLeavesFieldsOfAnotherTypeEmptyAndTheCachedFormRoundTrips) {
  // Mapping is lenient: a field of the wrong type counts as missing and the record is still made.
  // The keywords array is dropped as a whole because it holds numbers.
  const auto bad = EmojiResourceDataModel::fromJson(QJsonObject{{QStringLiteral("value"), 7},
                                                                {QStringLiteral("name"), QJsonArray{}},
                                                                {QStringLiteral("keywords"), QJsonArray{1, 2}}});
  EXPECT_TRUE(bad->value.isNull());
  EXPECT_TRUE(bad->name.isNull());
  EXPECT_FALSE(bad->keywords.has_value());
  EXPECT_EQ(bad->toJson(), QJsonObject()) << "empty fields are left out of the cached form";

  const auto good = EmojiResourceDataModel::fromJson(
      QJsonObject{{QStringLiteral("value"), QStringLiteral("12")},
                  {QStringLiteral("name"), QStringLiteral("wave")},
                  {QStringLiteral("keywords"), QJsonArray{QStringLiteral("hi"), QStringLiteral("bye")}},
                  {QStringLiteral("other"), true}});
  // The record with no fields is encoded as an empty object and still takes its place, so the list
  // keeps both entries.
  const auto decoded = EmojiResourceDataModel::decodeList(EmojiResourceDataModel::encodeList({good, bad}));
  ASSERT_TRUE(decoded && decoded->size() == 2);
  EXPECT_EQ(decoded->at(0)->value, QStringLiteral("12"));
  EXPECT_EQ(decoded->at(0)->name, QStringLiteral("wave"));
  EXPECT_EQ(decoded->at(0)->keywords, (QStringList{QStringLiteral("hi"), QStringLiteral("bye")}));
  EXPECT_NE(decoded->at(0), good) << "records are compared as objects, a decoded one is a new record";

  // In the emojis array the empty object becomes a record and the 3 is skipped, which gives a size
  // of 1.
  const auto document = EmojiJsonDataModel::fromJson(
      QJsonObject{{QStringLiteral("version"), 20240617}, {QStringLiteral("emojis"), QJsonArray{QJsonObject{}, 3}}});
  EXPECT_EQ(document->jsonVersion, 20240617);
  ASSERT_TRUE(document->emojis.has_value());
  EXPECT_EQ(document->emojis->size(), 1);
  // A version given as text is not converted; it stays nil.
  EXPECT_FALSE(
      EmojiJsonDataModel::fromJson(QJsonObject{{QStringLiteral("version"), QStringLiteral("3")}})->jsonVersion);
}

TEST_F(EmojiCatalogueTest, CachedFormThatIsNotOursDoesNotDecode) {
  // Decoding the cache is stricter than mapping a served document: one value of 5 rejects the
  // whole list, where fromJson would just leave that field empty. "null" must also read as no
  // catalogue, because that is what a document without emojis is cached as.
  for (const char* text : {"null", "{}", "[1]", "[{\"value\": 5}]", "[{\"keywords\": [1]}]", "not json", ""}) {
    EXPECT_FALSE(EmojiResourceDataModel::decodeList(QByteArray(text))) << text;
  }
  EXPECT_TRUE(EmojiResourceDataModel::decodeList("[]").has_value());
}

TEST_F(EmojiCatalogueTest, FirstAskOfTheDayAnswersNothingAndStoresTodayThenTheCacheIsAnswered) {
  storeCatalogue({entry(QStringLiteral("1"), QStringLiteral("a")), entry(QStringLiteral("2"), QStringLiteral("b"))});
  defaults().setInteger(20260308, emoji::kEmojiJSONInfoVersionKey);  // yesterday

  // 20260308 is below today's 20260309, so the first ask answers nothing although a catalogue is
  // stored, and raises the marker to today. The second ask finds them equal and gets the cache.
  EXPECT_FALSE(ask().has_value());
  EXPECT_EQ(defaults().objectForKey(emoji::kEmojiJSONInfoVersionKey).toLongLong(), 20260309);
  EXPECT_EQ(valuesOf(ask()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(EmojiCatalogueTest, GateAnswersNothingWithoutAReadableCacheAndTakesOnlyNumbers) {
  defaults().setInteger(20260309, emoji::kEmojiJSONInfoVersionKey);
  EXPECT_FALSE(ask().has_value()) << "today's marker without a catalogue";
  defaults().setObject(QByteArrayLiteral("null"), emoji::kEmojiJSONInfoKey);
  EXPECT_FALSE(ask().has_value()) << "a document without emojis is cached as null";
  // An empty list is stored as "[]", which does decode, so the answer is a list without entries
  // and not nullopt.
  storeCatalogue({});
  ASSERT_TRUE(ask().has_value());
  EXPECT_TRUE(ask()->isEmpty()) << "an empty catalogue is a catalogue";

  defaults().setObject(QStringLiteral("20260309"), emoji::kEmojiJSONInfoVersionKey);
  EXPECT_FALSE(ask().has_value()) << "a text is not a day number";
  // The digits are the same before and after, so the type is what shows that the text was replaced
  // by a number.
  EXPECT_EQ(defaults().objectForKey(emoji::kEmojiJSONInfoVersionKey).typeId(), QMetaType::LongLong);
}

TEST_F(EmojiCatalogueTest, CatalogueVersionAboveTodaysNumberDoesNotSendCallersDownloadingForEver) {
  storeCatalogue({entry(QStringLiteral("1"), QStringLiteral("a"))});
  // The gate closes for a marker below today's number, not for one that merely differs. 20991231
  // is above 20260309, so the cache is answered at once.
  defaults().setInteger(20991231, emoji::kEmojiJSONInfoVersionKey);
  EXPECT_EQ(valuesOf(ask()), QStringList{QStringLiteral("1")});
  EXPECT_EQ(defaults().integerForKey(emoji::kEmojiJSONInfoVersionKey), 20991231) << "the version stays";
}

TEST_F(EmojiCatalogueTest, RecentListKeepsTenNewestFirstAndEachValueOnce) {
  EmojiJsonInfo info;
  EXPECT_FALSE(info.getRecentUsedEmoji().has_value());
  // Stored in the order 1 to 10, so 10 is the newest and comes first, and 1 is the next to fall
  // out.
  for (int i = 1; i <= 10; ++i) info.storeRecentUsedEmojiWithEmojiItem(entry(QString::number(i)));
  EXPECT_EQ(valuesOf(info.getRecentUsedEmoji()).size(), 10);
  EXPECT_EQ(valuesOf(info.getRecentUsedEmoji()).first(), QStringLiteral("10"));

  info.storeRecentUsedEmojiWithEmojiItem(entry(QStringLiteral("11")));
  QStringList values = valuesOf(info.getRecentUsedEmoji());
  EXPECT_EQ(values.size(), 10);
  EXPECT_EQ(values.first(), QStringLiteral("11"));
  EXPECT_FALSE(values.contains(QStringLiteral("1"))) << "the former last one is gone";

  // The last entry goes first, then the duplicate: a full list that held it keeps 9.
  info.storeRecentUsedEmojiWithEmojiItem(entry(QStringLiteral("5")));
  values = valuesOf(info.getRecentUsedEmoji());
  // Traced: the list 11, 10, 9 … 2 loses its last entry, 2, then the old 5, which leaves eight,
  // and the new 5 goes in front to make nine. Removing the duplicate first would have kept the 2.
  EXPECT_EQ(values, (QStringList{QStringLiteral("5"), QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("9"),
                                 QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("4"),
                                 QStringLiteral("3")}));

  // Entries without a value are duplicates of each other.
  info.storeRecentUsedEmojiWithEmojiItem(entry(QString()));
  info.storeRecentUsedEmojiWithEmojiItem(entry(QString()));
  values = valuesOf(info.getRecentUsedEmoji());
  EXPECT_EQ(values.count(QString()), 1);
}

TEST_F(EmojiCatalogueTest, StoringIntoAnUnreadableRecentListStartsAListOfOne) {
  // Three unreadable states: bytes that are not JSON, a text where bytes are expected although its
  // content would decode, and nothing at all.
  for (const QVariant& stored : {QVariant(QByteArrayLiteral("garbage")), QVariant(QStringLiteral("[]")), QVariant()}) {
    defaults().setObject(stored, emoji::kStoreRecentUsedEmojiKey);
    EmojiJsonInfo().storeRecentUsedEmojiWithEmojiItem(entry(QStringLiteral("3")));
    // A fresh EmojiJsonInfo reads the list, so it comes from the defaults and not from the object
    // that stored it.
    EXPECT_EQ(valuesOf(EmojiJsonInfo().getRecentUsedEmoji()), QStringList{QStringLiteral("3")});
  }
}

TEST_F(EmojiCatalogueTest, LookupTakesTheFirstExactValue) {
  // "07" comes first in the list and must not match "7", because values are compared as text and
  // not as numbers. Of the two entries with "7" the earlier one wins.
  const EmojiResourceList list{entry(QStringLiteral("07"), QStringLiteral("leading_zero")),
                               entry(QString(), QStringLiteral("no_value")),
                               entry(QStringLiteral("7"), QStringLiteral("seven")),
                               entry(QStringLiteral("7"), QStringLiteral("second")), entry(QStringLiteral("8"))};
  EXPECT_EQ(EmojiJsonInfo::findGIFNameWithValue(QStringLiteral("7"), list), QStringLiteral("seven"));
  EXPECT_EQ(EmojiJsonInfo::findGIFNameWithValue(QStringLiteral("9"), list), QStringLiteral(""));
  // A match without a name gives the same empty text as no match, so callers cannot tell the two
  // apart.
  EXPECT_EQ(EmojiJsonInfo::findGIFNameWithValue(QStringLiteral("8"), list), QStringLiteral(""))
      << "a match without a name";
  // The list does hold an entry without a value, yet a null search text does not find it.
  EXPECT_EQ(EmojiJsonInfo::findGIFNameWithValue(QString(), list), QStringLiteral(""))
      << "no value matches an absent one";
}

}  // namespace
