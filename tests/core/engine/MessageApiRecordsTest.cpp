/*
 * Checks how the records exchanged with the message web API are built, read and written back, and
 * the two helpers whose rules show through in them: echo creation and checked number conversion. A
 * send input is made from a JSON envelope and a topic, and its echo, due date and expiry follow
 * from these and the current time. Its tests therefore share a fixture with a settable clock,
 * while the other tests need no setup. Much of the input is malformed on purpose, to pin where a
 * bad value refuses the whole record and where it merely counts as absent or zero.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

#include "TestSupport.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/MessageApiRecords.h"
#include "core/engine/MessageEcho.h"

namespace {

// Compact text, as the tests hand it in as payload and expect it back unchanged in the input.
QString envelope(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Seconds since 1970 of a local date and time.
double localSeconds(const QDate& date, const QTime& time) {
  // Dividing by 1000.0 keeps the milliseconds as a fraction. The clock counts in seconds but due
  // dates are in milliseconds, hence the second helper below.
  return static_cast<double>(QDateTime(date, time).toMSecsSinceEpoch()) / 1000.0;
}

qint64 localMs(const QDate& date, const QTime& time) {
  return QDateTime(date, time).toMSecsSinceEpoch();
}

// At least one digit has to follow the prefix, up to the end: k#12 passes, k# and k#1a do not.
bool isUniqueEcho(const QString& echo, const QString& prefix) {
  static const QRegularExpression digits(QStringLiteral("^\\d+$"));
  return echo.startsWith(prefix) && digits.match(echo.mid(prefix.size())).hasMatch();
}

// Topic for the tests that are not about topics; a row id then gives an echo starting with p#.
const QString kUserBox = QStringLiteral("user/bob/MessageBox");

}  // namespace

// The send input reads "now" from a clock fixed at local noon of a known day.
class SendMessageInputTest : public ::testing::Test {
 protected:
  // The lambda reads the member at each call, so a test moves time by changing now, without
  // setting the clock again.
  void SetUp() override {
    DNMRWebApi_SendMessage_Input::setClock([this] { return now; });
  }
  // The clock is shared by all inputs and captures this fixture, so it has to be dropped before
  // the fixture is destroyed.
  void TearDown() override { DNMRWebApi_SendMessage_Input::setClock({}); }

  // Has to stay above now, whose initializer uses it, because members are initialized in the order
  // of their declaration.
  const QDate today = QDate(2024, 3, 1);
  double now = localSeconds(today, QTime(12, 0));
};

TEST(MessageEcho, RowIdOrAProcessUniqueNumber) {
  EXPECT_EQ(engine::createEchoWithChatId(7), QStringLiteral("p#7"));
  // This id is 2^53 + 1, which a double cannot hold. Had it passed through one, the echo would end
  // in 992.
  EXPECT_EQ(engine::createEchoWithGroupChatId(QVariant(qint64(9007199254740993LL))),
            QStringLiteral("g#9007199254740993"));
  EXPECT_EQ(engine::createEchoWithAlbumMedia(QStringLiteral("12")), QStringLiteral("album#12"));

  // No usable id: the unique forms, never equal to each other.
  const QString first = engine::createEchoWithChatId(QVariant());
  const QString second = engine::createEchoWithChatId(QVariant());
  EXPECT_TRUE(isUniqueEcho(first, QStringLiteral("k#"))) << first.toStdString();
  EXPECT_NE(first, second);
  EXPECT_TRUE(isUniqueEcho(engine::createEchoWithGroupChatId(QStringLiteral("abc")), QStringLiteral("k#")));
  // Without an id the album form keeps its own prefix, whereas the other two fall back to the
  // common k#.
  EXPECT_TRUE(isUniqueEcho(engine::createEchoWithAlbumMedia(QVariant()), QStringLiteral("album#")));
  // Neither 1e300 nor NaN has a 64-bit integer value, and casting them would be undefined, so they
  // count as no id.
  EXPECT_TRUE(isUniqueEcho(engine::createEchoWithChatId(1e300), QStringLiteral("k#")));
  EXPECT_TRUE(isUniqueEcho(engine::createEchoWithChatId(std::nan("")), QStringLiteral("k#")));
}

TEST(EngineNumbers, TextsCountOnlyWhereAccepted) {
  using engine::TextNumbers;
  struct Case {
    QJsonValue value;
    TextNumbers texts;
    std::optional<qint64> expected;
  };
  // The largest 64-bit integer passes, and 2^63, one more, is refused and not clamped. Fractions
  // are cut toward zero, so -7.9 gives -7 and not -8. Where texts are accepted, surrounding blanks
  // and exponents are too: 1.5e3 gives 1500.
  const Case cases[] = {
      {QJsonValue(qint64(9223372036854775807LL)), TextNumbers::Refuse, 9223372036854775807LL},
      {QJsonValue(9223372036854775808.0), TextNumbers::Refuse, std::nullopt},  // 2^63
      {QJsonValue(1e300), TextNumbers::Accept, std::nullopt},
      {QJsonValue(std::nan("")), TextNumbers::Accept, std::nullopt},
      {QJsonValue(-7.9), TextNumbers::Refuse, -7},
      {QJsonValue(QStringLiteral("42")), TextNumbers::Refuse, std::nullopt},
      {QJsonValue(QStringLiteral(" 42 ")), TextNumbers::Accept, 42},
      {QJsonValue(QStringLiteral("1.5e3")), TextNumbers::Accept, 1500},
      {QJsonValue(QStringLiteral("99999999999999999999")), TextNumbers::Accept, std::nullopt},
      {QJsonValue(QStringLiteral("nan")), TextNumbers::Accept, std::nullopt},
      {QJsonValue(QJsonArray{1}), TextNumbers::Accept, std::nullopt},
  };
  for (const Case& c : cases) {
    // The value is wrapped in an array for the failure text because a QJsonDocument takes an
    // object or an array, not a bare value.
    EXPECT_EQ(engine::checkedInt64(c.value, c.texts), c.expected)
        << QString::fromUtf8(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact)).toStdString();
  }
  // Texts inside variants are refused the same way.
  EXPECT_EQ(engine::checkedInt64(QVariant(QStringLiteral("7")), TextNumbers::Refuse), std::nullopt);
  // The text sits two layers deep here, a JSON value inside a variant, and still must not pass as
  // a number.
  EXPECT_EQ(engine::checkedInt64(QVariant::fromValue(QJsonValue(QStringLiteral("7"))), TextNumbers::Refuse),
            std::nullopt);
  EXPECT_EQ(engine::checkedInt64(QVariant(QStringLiteral("7")), TextNumbers::Accept), 7);
  // 4294967296 is 2^32, whose low 32 bits are all zero, so plain narrowing would yield a
  // believable 0. The next value is the lowest one that 32 bits hold and has to pass.
  EXPECT_EQ(engine::checkedInt32(QJsonValue(4294967296.0), TextNumbers::Refuse), std::nullopt);
  EXPECT_EQ(engine::checkedInt32(QJsonValue(-2147483648.0), TextNumbers::Refuse), -2147483648);
}

TEST_F(SendMessageInputTest, EchoFollowsTheKindOfTopic) {
  const QString payload = envelope({{"id", 7}, {"type", 1}, {"time", "1709290800000"}});
  struct Case {
    QString topic;
    QString echo;  // null: no input
  };
  // Both ends of the topic count. SecretBase gives an echo under user but not under bot, and a
  // MessageBox under the unknown kind group gives none. With no echo to derive, no input is made.
  const Case cases[] = {
      {kUserBox, QStringLiteral("p#7")},
      {QStringLiteral("bot/@helper/MessageBox"), QStringLiteral("p#7")},
      {QStringLiteral("user/abc/SecretBase"), QStringLiteral("p#7")},
      {QStringLiteral("chatroom/12/MessageBox"), QStringLiteral("g#7")},
      {QStringLiteral("anonymous/12/MessageBox"), QStringLiteral("g#7")},
      {QStringLiteral("user/bob/Announcement"), QString()},
      {QStringLiteral("bot/@helper/Broadcast"), QString()},
      {QStringLiteral("bot/@helper/SecretBase"), QString()},
      {QStringLiteral("group/12/MessageBox"), QString()},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    const DNMRWebApi_SendMessage_InputPtr input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, c.topic);
    if (c.echo.isNull()) {
      EXPECT_EQ(input, nullptr) << c.topic.toStdString();
      continue;
    }
    ASSERT_TRUE(input) << c.topic.toStdString();
    EXPECT_EQ(input->echo, c.echo) << c.topic.toStdString();
    EXPECT_EQ(input->topic, c.topic);
    EXPECT_EQ(input->payload, payload);
    EXPECT_EQ(input->type, 1);
    EXPECT_EQ(input->dbTimeString, QStringLiteral("1709290800000"));
    // Exact comparison of doubles is fine here: the start date is the clock value itself, with no
    // arithmetic in between.
    EXPECT_EQ(input->startDate, now);
  }
}

TEST_F(SendMessageInputTest, GivenEchoIsUsedUnchangedAndAnEmptyOneIsRefused) {
  // This topic yields no input in the test above because no echo can be derived from it. An echo
  // given in the envelope lifts that limit.
  const auto given = DNMRWebApi_SendMessage_Input::initWithPayload(envelope({{"id", 7}, {"echo", "own#1"}}),
                                                                   QStringLiteral("user/bob/Announcement"));
  ASSERT_TRUE(given);
  EXPECT_EQ(given->echo, QStringLiteral("own#1"));

  // An echo that is present but empty, or not a text, refuses the input; it does not fall back to
  // the p#7 that the id would give.
  EXPECT_EQ(DNMRWebApi_SendMessage_Input::initWithPayload(envelope({{"id", 7}, {"echo", ""}}), kUserBox), nullptr);
  EXPECT_EQ(DNMRWebApi_SendMessage_Input::initWithPayload(envelope({{"id", 7}, {"echo", 5}}), kUserBox), nullptr);
  // Null and empty strings are tried in turn as payload, topic and echo. The other two stay valid,
  // so the refusal is due to the empty one.
  for (const QString& empty : {QString(), QStringLiteral("")}) {
    EXPECT_EQ(DNMRWebApi_SendMessage_Input::initWithPayload(empty, kUserBox, QStringLiteral("p#1"), 1, 0, {}, {}),
              nullptr);
    EXPECT_EQ(
        DNMRWebApi_SendMessage_Input::initWithPayload(QStringLiteral("{}"), empty, QStringLiteral("p#1"), 1, 0, {}, {}),
        nullptr);
    EXPECT_EQ(DNMRWebApi_SendMessage_Input::initWithPayload(QStringLiteral("{}"), kUserBox, empty, 1, 0, {}, {}),
              nullptr);
  }
}

TEST_F(SendMessageInputTest, IdsThatAreNotRowIdsGiveTheUniqueEcho) {
  // An unusable id counts as none.
  for (const QString& payload :
       {envelope({{"id", 1e300}}), envelope({{"id", "abc"}}), envelope({{"id", QJsonArray{7}}})}) {
    // Unlike a bad echo, a bad id does not refuse the input, which gets a unique echo instead. An
    // array holding a 7 is not unwrapped to 7.
    const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, kUserBox);
    ASSERT_TRUE(input) << payload.toStdString();
    EXPECT_TRUE(isUniqueEcho(input->echo, QStringLiteral("k#"))) << input->echo.toStdString();
    // These envelopes name neither a type nor a due date, and both then read as 0.
    EXPECT_EQ(input->type, 0);
    EXPECT_EQ(input->duedate, 0);
  }
}

TEST_F(SendMessageInputTest, AnEnvelopeThatIsNotAJsonObjectIsNeverSent) {
  // [7] and 7 are well-formed JSON but not objects, so parsing without an error is not enough.
  for (const QString& payload : {QStringLiteral("not json"), QStringLiteral("[7]"), QStringLiteral("7"), QString()}) {
    EXPECT_EQ(DNMRWebApi_SendMessage_Input::initWithPayload(payload, kUserBox), nullptr) << payload.toStdString();
  }
}

TEST_F(SendMessageInputTest, AnEditIsNeverTiedToItsRowOrTime) {
  // Type 71 together with an id makes an edit. The id 7 and the time are given, yet neither may
  // show up in the input: the echo is a unique one and the time stays null.
  const QString edit = envelope({{"id", 7}, {"type", 71}, {"time", "1709290800000"}});
  const auto first = DNMRWebApi_SendMessage_Input::initWithPayload(edit, kUserBox);
  const auto second = DNMRWebApi_SendMessage_Input::initWithPayload(edit, kUserBox);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(isUniqueEcho(first->echo, QStringLiteral("k#"))) << first->echo.toStdString();
  EXPECT_TRUE(first->dbTimeString.isNull());
  EXPECT_EQ(first->type, 71);
  // Two inputs from the same edit envelope differ through their unique echoes, so one edit cannot
  // pass for a repeat of another.
  EXPECT_TRUE(first->isEqual(*first));
  EXPECT_FALSE(first->isEqual(*second));

  // The same envelope as an ordinary message is the same input twice.
  const QString message = envelope({{"id", 7}, {"type", 1}, {"time", "1709290800000"}});
  const auto third = DNMRWebApi_SendMessage_Input::initWithPayload(message, kUserBox);
  const auto fourth = DNMRWebApi_SendMessage_Input::initWithPayload(message, kUserBox);
  ASSERT_TRUE(third && fourth);
  EXPECT_TRUE(third->isEqual(*fourth));
  // One millisecond more, or row 8 instead of row 7, is enough to make a different input.
  const auto later = DNMRWebApi_SendMessage_Input::initWithPayload(
      envelope({{"id", 7}, {"type", 1}, {"time", "1709290800001"}}), kUserBox);
  const auto otherRow = DNMRWebApi_SendMessage_Input::initWithPayload(
      envelope({{"id", 8}, {"type", 1}, {"time", "1709290800000"}}), kUserBox);
  EXPECT_FALSE(third->isEqual(*later));
  EXPECT_FALSE(third->isEqual(*otherRow));
  // Only an id and a type together make the edit rule: a type 71 without id keeps its time.
  const auto noId = DNMRWebApi_SendMessage_Input::initWithPayload(envelope({{"type", 71}, {"time", "5"}}), kUserBox);
  ASSERT_TRUE(noId);
  EXPECT_EQ(noId->dbTimeString, QStringLiteral("5"));
}

TEST_F(SendMessageInputTest, DueDatesFromThirtyCalendarDaysOnAreDropped) {
  struct Case {
    const char* name;
    QJsonValue duedate;  // undefined: no key
    qint64 expected;
  };
  // Counted from 1 March 2024, the 29th day is 30 March and the first dropped one is 31 March.
  const qint64 in29Days = localMs(today.addDays(29), QTime(12, 0));
  const qint64 lateOnDay29 = localMs(today.addDays(29), QTime(23, 59));
  // A dropped due date becomes 0 and the input is still made. By the wall clock, 0:01 on the 30th
  // day is 29 days, 12 hours and 1 minute after noon today, yet it is dropped, so the limit goes
  // by dates and not by hours. There is no lower limit: a date 400 days back is kept as it is.
  const Case cases[] = {
      {"29 days ahead", QJsonValue(in29Days), in29Days},
      {"29 days ahead as text", QJsonValue(QString::number(in29Days)), in29Days},
      {"last minute of the 29th day", QJsonValue(lateOnDay29), lateOnDay29},
      {"30 days ahead", QJsonValue(localMs(today.addDays(30), QTime(12, 0))), 0},
      // Less than 30 times 24 hours ahead, but on the 30th calendar day.
      {"first minute of the 30th day", QJsonValue(localMs(today.addDays(30), QTime(0, 1))), 0},
      {"past", QJsonValue(localMs(today.addDays(-400), QTime(8, 0))), localMs(today.addDays(-400), QTime(8, 0))},
      {"not a number", QJsonValue(QStringLiteral("soon")), 0},
      {"beyond 64 bits", QJsonValue(QStringLiteral("99999999999999999999")), 0},
      {"huge number", QJsonValue(1e300), 0},
      {"no due date", QJsonValue(QJsonValue::Undefined), 0},
  };
  for (const Case& c : cases) {
    QJsonObject object{{"id", 7}, {"type", 1}, {"time", "1"}};
    if (!c.duedate.isUndefined()) object.insert(QStringLiteral("duedate"), c.duedate);
    const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope(object), kUserBox);
    ASSERT_TRUE(input) << c.name;
    EXPECT_EQ(input->duedate, c.expected) << c.name;
  }
}

TEST_F(SendMessageInputTest, ExpiresAfterMoreThan302WholeSeconds) {
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope({{"id", 7}}), kUserBox);
  ASSERT_TRUE(input);
  EXPECT_FALSE(input->isExpired());
  // Exactly 302 seconds is still in time; the one second added next makes 303 and expires the
  // input.
  now += 302;
  EXPECT_FALSE(input->isExpired());
  now += 1;
  EXPECT_TRUE(input->isExpired());

  // Whole calendar seconds: from x.9 to x+303.0 is 302.1 s, but counts as 303.
  const double second = std::floor(now);
  input->startDate = second + 0.9;
  // The time passed in replaces the clock. Start and end are cut to whole seconds before
  // subtracting: x.9 counts as x and x+302.99 as x+302, which makes 302.
  EXPECT_FALSE(input->isExpired(second + 302.99));
  EXPECT_TRUE(input->isExpired(second + 303.0));

  // With no start date there is nothing to measure from, so the input does not expire however late
  // it gets.
  input->startDate.reset();
  EXPECT_FALSE(input->isExpired(now + 100000));
}

TEST_F(SendMessageInputTest, DictionaryIsOneItemOfTheSendRequest) {
  const QString payload = envelope({{"id", 7}, {"type", 1}, {"time", "1"}, {"mention", QJsonArray{"ann", "bob"}}});
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(payload, kUserBox);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->mention, (QJsonArray{"ann", "bob"}));
  // Compared as JSON, so the exact number types inside the variants do not matter. The envelope
  // has no due date, yet the item carries a 0 for it, unlike mention, whose key is left out when
  // there is nobody to name.
  EXPECT_EQ(QJsonObject::fromVariantMap(input->toDictionary()), (QJsonObject{{"topic", kUserBox},
                                                                             {"type", 1},
                                                                             {"duedate", 0},
                                                                             {"echo", "p#7"},
                                                                             {"payload", payload},
                                                                             {"mention", QJsonArray{"ann", "bob"}}}));

  // An empty or absent mention list is left out.
  for (const QString& without :
       {envelope({{"id", 7}, {"mention", QJsonArray{}}}), envelope({{"id", 7}, {"mention", "ann"}})}) {
    // A mention that is a plain text is not taken as a list of one name; it counts as absent, like
    // the empty list.
    const auto plain = DNMRWebApi_SendMessage_Input::initWithPayload(without, kUserBox);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->mention.has_value());
    EXPECT_FALSE(plain->toDictionary().contains(QStringLiteral("mention")));
  }
}

TEST(SendMessageOutput, ReadsTheResultAndWritesItBack) {
  // The global id is 2^53 + 1 again, so the round trip fails if reading or writing goes through a
  // double.
  const QJsonObject reply{{"echo", "p#7"},
                          {"global_id", qint64(9007199254740993LL)},
                          {"result", 1},
                          {"server_time", qint64(1709290800123LL)}};
  const auto output = DNMRWebApi_SendMessage_Output::initWithDictionary(reply);
  EXPECT_EQ(output->echo, QStringLiteral("p#7"));
  EXPECT_EQ(output->global_id, 9007199254740993LL);
  EXPECT_EQ(output->result, 1);
  EXPECT_EQ(output->server_time, 1709290800123LL);
  EXPECT_EQ(QJsonObject::fromVariantMap(output->toDictionary()), reply);

  // Missing and unusable values: a null echo and zeros.
  const auto hostile = DNMRWebApi_SendMessage_Output::initWithDictionary(
      QJsonObject{{"echo", 5}, {"global_id", 1e300}, {"result", 4294967297.0}, {"server_time", "soon"}});
  // The reply is still read, field by field. Its result 4294967297 is 2^32 + 1, which plain
  // narrowing would turn into 1, the very result of the ordinary reply above, so it has to become
  // 0.
  EXPECT_TRUE(hostile->echo.isNull());
  EXPECT_EQ(hostile->global_id, 0);
  EXPECT_EQ(hostile->result, 0);
  EXPECT_EQ(hostile->server_time, 0);
  // A null echo is left out of the dictionary instead of being written as an empty text.
  EXPECT_FALSE(hostile->toDictionary().contains(QStringLiteral("echo")));
}

TEST(GetMessageInput, StoredFormRoundTripsWithoutTheFailCount) {
  const auto input =
      DNMRWebApi_GetMessage_Input::initWithTopic(QStringLiteral("user/a/MessageBox"), 9007199254740993LL, 41, 2);
  // Set to a nonzero value so that the missing key and the 0 after reading back prove that this
  // count is not stored, while totalFailCount keeps its 2.
  input->failCount = 2;
  const QVariantMap stored = input->toDictionary();
  EXPECT_FALSE(stored.contains(QStringLiteral("failCount")));

  // Both ways of reading have to agree: from the variant map itself and from the JSON made of it,
  // where the large sequence id must stay exact.
  for (const auto& back : {DNMRWebApi_GetMessage_Input::initWithDictionary(stored),
                           DNMRWebApi_GetMessage_Input::initWithDictionary(QJsonObject::fromVariantMap(stored))}) {
    EXPECT_EQ(back->topic, QStringLiteral("user/a/MessageBox"));
    EXPECT_EQ(back->sequence_id, 9007199254740993LL);
    EXPECT_EQ(back->finished_sequence_id, 41);
    EXPECT_EQ(back->totalFailCount, 2);
    EXPECT_EQ(back->failCount, 0);
  }
  // The text is compact JSON with the keys in alphabetical order and slashes escaped, and
  // failCount is missing here as well.
  EXPECT_EQ(
      input->description(),
      QStringLiteral(
          R"({"finished_sequence_id":41,"sequence_id":9007199254740993,"topic":"user\/a\/MessageBox","totalFailCount":2})"));
}

TEST(GetMessageInput, NewMessageEntriesWithMissingOrHostileNumbers) {
  // The sequence id arrives as a text and is accepted as a number here; the counts that the entry
  // does not name start at 0.
  const auto entry = DNMRWebApi_GetMessage_Input::initWithDictionary(
      QJsonObject{{"topic", "chatroom/5/MessageBox"}, {"sequence_id", "88"}});
  EXPECT_EQ(entry->sequence_id, 88);
  EXPECT_EQ(entry->finished_sequence_id, 0);
  EXPECT_EQ(entry->totalFailCount, 0);

  // Every number here lies outside the 64-bit range, whose lower end is about -9.2e18. Each
  // becomes 0 and is not clamped to the nearest limit, and a topic that is not a text becomes null
  // without the entry being refused.
  const auto hostile =
      DNMRWebApi_GetMessage_Input::initWithDictionary(QJsonObject{{"topic", 3},
                                                                  {"sequence_id", 1e300},
                                                                  {"finished_sequence_id", "99999999999999999999"},
                                                                  {"totalFailCount", -1e19}});
  EXPECT_TRUE(hostile->topic.isNull());
  EXPECT_EQ(hostile->sequence_id, 0);
  EXPECT_EQ(hostile->finished_sequence_id, 0);
  EXPECT_EQ(hostile->totalFailCount, 0);
}
