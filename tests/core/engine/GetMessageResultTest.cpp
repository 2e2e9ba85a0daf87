#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QStringList>
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "core/engine/GetMessageResult.h"

namespace {

// A message as the server sends it; each case changes what it needs.
QJsonObject message() {
  return {{"topic", "user/ann/MessageBox"}, {"sender", "bob"}, {"payload", QJsonObject{{"content", "secret-words"}}}};
}

QJsonObject with(QJsonObject base, const QJsonObject& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) base.insert(it.key(), it.value());
  return base;
}

}  // namespace

// Captures the diagnostic lines instead of standard output.
class GetMessageResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetMessageResult::setConsoleWriter([this](const QString& line) { lines.append(line); });
  }
  void TearDown() override { GetMessageResult::setConsoleWriter({}); }

  QStringList lines;
};

TEST_F(GetMessageResultTest, CompleteMessageIsReadAndWritesNoDiagnostic) {
  const auto record = GetMessageResult::initWithDictionary(with(message(), {{"global_id", qint64(9007199254740993LL)},
                                                                            {"sequence_id", 120},
                                                                            {"topicSequenceId", 33},
                                                                            {"server_time", qint64(1709290800123LL)}}));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->topic, QStringLiteral("user/ann/MessageBox"));
  EXPECT_EQ(record->sender, QStringLiteral("bob"));
  EXPECT_EQ(record->payload, (QJsonObject{{"content", "secret-words"}}));
  EXPECT_EQ(record->globalId, 9007199254740993LL);
  EXPECT_EQ(record->sequenceId, 120);
  EXPECT_EQ(record->topicSequenceId, 33);
  EXPECT_EQ(record->serverTime, 1709290800123LL);
  EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(GetMessageResultTest, KeyNamesAndKindsOfNumbers) {
  struct Case {
    const char* name;
    QJsonObject changes;
    qint64 globalId, sequenceId, topicSequenceId, serverTime;
  };
  const Case cases[] = {
      {"snake case first", {{"global_id", 7}, {"globalId", 9}}, 7, 0, 0, 0},
      {"text gives way", {{"global_id", "7"}, {"globalId", 9}}, 9, 0, 0, 0},
      {"server_time first", {{"server_time", 5}, {"serverTime", 6}}, 0, 0, 0, 5},
      {"serverTime alone", {{"serverTime", 6}}, 0, 0, 0, 6},
      {"no camel sequenceId", {{"sequenceId", 8}}, 0, 0, 0, 0},
      {"no snake topic_sequence_id", {{"topic_sequence_id", 8}}, 0, 0, 0, 0},
      {"text sequence_id", {{"sequence_id", "8"}}, 0, 0, 0, 0},
      {"fraction cut", {{"sequence_id", 8.9}, {"topicSequenceId", -3.7}}, 0, 8, -3, 0},
      {"1e300 gives way", {{"global_id", 1e300}, {"globalId", 9}}, 9, 0, 0, 0},
      {"out of range", {{"sequence_id", -1e300}, {"server_time", 9223372036854775808.0}}, 0, 0, 0, 0},
      {"not a number",
       {{"sequence_id", std::nan("")}, {"topicSequenceId", std::numeric_limits<double>::infinity()}},
       0,
       0,
       0,
       0},
      {"number-like texts", {{"sequence_id", "1e300"}, {"topicSequenceId", "NaN"}, {"serverTime", "12"}}, 0, 0, 0, 0},
      {"largest",
       {{"server_time", qint64(std::numeric_limits<qint64>::max())}},
       0,
       0,
       0,
       std::numeric_limits<qint64>::max()},
      {"null and containers",
       {{"global_id", QJsonValue::Null}, {"sequence_id", QJsonArray{1}}, {"serverTime", QJsonObject{}}},
       0,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    const auto record = GetMessageResult::initWithDictionary(with(message(), c.changes));
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->globalId, c.globalId) << c.name;
    EXPECT_EQ(record->sequenceId, c.sequenceId) << c.name;
    EXPECT_EQ(record->topicSequenceId, c.topicSequenceId) << c.name;
    EXPECT_EQ(record->serverTime, c.serverTime) << c.name;
  }
}

TEST_F(GetMessageResultTest, PayloadTextIsParsedOnlyWhenItIsAJsonObject) {
  const auto parsed = GetMessageResult::initWithDictionary(with(message(), {{"payload", R"({"content":"x","n":1})"}}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->payload, (QJsonObject{{"content", "x"}, {"n", 1}}));
  EXPECT_TRUE(lines.isEmpty());

  for (const char* text : {"not json", "[1,2]", "42", ""}) {
    lines.clear();
    const auto record = GetMessageResult::initWithDictionary(with(message(), {{"payload", text}}));
    ASSERT_TRUE(record) << text;
    EXPECT_TRUE(record->payload.isEmpty()) << text;
    ASSERT_FALSE(lines.isEmpty()) << text;
    EXPECT_EQ(lines.first(), QString::fromUtf8(GetMessageResult::kMissingDataLine));
  }
}

// The fields the receive units read are what the payload holds under each key, from an object
// and from a payload text alike: a null kept as null, a missing key undefined.
TEST_F(GetMessageResultTest, EnvelopeFieldsHoldThePayloadsValues) {
  using F = engine::EnvelopeFields;
  const QList<QPair<F::Field, QString>> keys{{F::Type, "type"},
                                             {F::UserId, "user_id"},
                                             {F::GroupId, "group_id"},
                                             {F::DisplayName, "display_name"},
                                             {F::DisplayNameB64, "display_name_b64"},
                                             {F::Time, "time"},
                                             {F::Id, "id"},
                                             {F::From, "from"},
                                             {F::Uuid, "uuid"},
                                             {F::DuplicateCheckMode, "duplicate_check_mode"},
                                             {F::DefaultKeyCreateDate, "default_key_create_date"},
                                             {F::Receiver, "receiver"},
                                             {F::ReadToDeleteMs, "read_to_delete_millisecond"},
                                             {F::SendTime, "send_time"},
                                             {F::HashContent, "hash_content"},
                                             {F::HashContentKey, "hash_content_key"},
                                             {F::HashType, "hash_type"},
                                             {F::HashId, "hash_id"},
                                             {F::FileKey1, "fileKey1"},
                                             {F::FileKey2, "fileKey2"},
                                             {F::FileKey3, "fileKey3"},
                                             {F::DueDate, "duedate"}};
  ASSERT_EQ(keys.size(), qsizetype(F::Count));
  // Each key gets a value of its own, so a field read from another key shows.
  QJsonObject full{{"content", "other"}, {"Type", 99}};
  for (qsizetype i = 0; i < keys.size(); ++i)
    full.insert(keys[i].second, i % 2 ? QJsonValue(QString("v%1").arg(i)) : QJsonValue(double(i)));
  const QJsonObject sparse{{"group_id", QJsonValue::Null}, {"time", 5}, {"Type", 1}};

  for (const QJsonObject& payload : {full, sparse}) {
    for (const QJsonValue& given :
         {QJsonValue(payload), QJsonValue(QString::fromUtf8(QJsonDocument(payload).toJson()))}) {
      const auto record = GetMessageResult::initWithDictionary(with(message(), {{"payload", given}}));
      ASSERT_TRUE(record);
      for (const auto& [field, key] : keys) {
        EXPECT_EQ(record->fields[field], payload.value(key)) << key.toStdString();
        EXPECT_EQ(record->fields.contains(field), payload.contains(key)) << key.toStdString();
      }
    }
  }
}

TEST_F(GetMessageResultTest, WithoutWhatIsRequiredThereIsNoRecord) {
  QJsonObject noPayload = message();
  noPayload.remove(QStringLiteral("payload"));
  QJsonObject noTopic = message();
  noTopic.remove(QStringLiteral("topic"));
  QJsonObject noSender = message();
  noSender.remove(QStringLiteral("sender"));
  const QJsonObject cases[] = {
      noPayload,
      noTopic,
      noSender,
      with(message(), {{"payload", 42}}),
      with(message(), {{"payload", QJsonArray{QJsonObject{{"a", 1}}}}}),
      with(message(), {{"payload", QJsonValue::Null}}),
      with(message(), {{"topic", 5}}),
      with(message(), {{"sender", QJsonObject{}}}),
  };
  for (const QJsonObject& dict : cases) EXPECT_EQ(GetMessageResult::initWithDictionary(dict), nullptr);
  EXPECT_EQ(GetMessageResult::initWithDict(QJsonArray{message()}), nullptr);
  EXPECT_EQ(GetMessageResult::initWithDict(QJsonValue(QStringLiteral("text"))), nullptr);
  EXPECT_TRUE(GetMessageResult::initWithDict(message()));
  EXPECT_TRUE(lines.isEmpty());
}

TEST_F(GetMessageResultTest, MissingDataDiagnosticNamesPositionsNeverThePayload) {
  const auto record = GetMessageResult::initWithDictionary(
      with(message(), {{"topic", ""}, {"global_id", 7}, {"sequence_id", 12}, {"server_time", 1709290800123LL}}));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->topic, QStringLiteral(""));
  EXPECT_EQ(record->payload, (QJsonObject{{"content", "secret-words"}}));
  EXPECT_EQ(lines, (QStringList{QString::fromUtf8("⚠️ [GetMessageResult] Missing data"),
                                QStringLiteral("hasPayload = true"), QStringLiteral("topic = "),
                                QStringLiteral("globalId = 7"), QStringLiteral("sequenceId = 12"),
                                QStringLiteral("serverTime = 1709290800123")}));

  lines.clear();
  ASSERT_TRUE(GetMessageResult::initWithDictionary(with(message(), {{"payload", QJsonObject{}}})));
  EXPECT_EQ(lines.value(1), QStringLiteral("hasPayload = false"));
  EXPECT_EQ(lines.value(2), QStringLiteral("topic = user/ann/MessageBox"));
}

// A full page is read in slices at once: the records keep the page's order, the entries that give
// none are left out and counted, and each record's diagnostic lines stay together.
TEST_F(GetMessageResultTest, APageIsReadInOrderWithoutTheEntriesThatGiveNone) {
  QJsonArray page;
  QList<qint64> expected;
  int malformed = 0;
  int unnamed = 0;
  for (int i = 0; i < 1000; ++i) {
    QJsonObject entry = with(message(), {{"sequence_id", i}, {"payload", QStringLiteral("{\"n\":%1}").arg(i)}});
    if (i % 10 == 3) {
      entry.remove("sender");
      ++malformed;
    } else {
      if (i % 25 == 0) {
        entry.insert("topic", "");
        ++unnamed;
      }
      expected << i;
    }
    page.append(entry);
  }
  int skipped = 0;
  const QList<GetMessageResultPtr> records = GetMessageResult::initWithArray(page, &skipped);
  EXPECT_EQ(skipped, malformed);
  QList<qint64> read;
  for (const auto& record : records) {
    read << record->sequenceId;
    EXPECT_EQ(record->payload, (QJsonObject{{"n", record->sequenceId}}));
  }
  EXPECT_EQ(read, expected);
  ASSERT_EQ(lines.size(), 6 * unnamed);
  for (int i = 0; i < lines.size(); i += 6) {
    EXPECT_EQ(lines[i], QString::fromUtf8("⚠️ [GetMessageResult] Missing data"));
    EXPECT_EQ(lines[i + 2], QStringLiteral("topic = "));
  }
}
