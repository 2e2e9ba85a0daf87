#include <gtest/gtest.h>

#include <QSet>

#include "BroadcastChatTestSupport.h"
#include "core/foundation/BundleEx.h"

using broadcasttest::message;
using broadcasttest::networkNow;
using database::Connection;

namespace {
class BroadcastChatPayloadTest : public broadcasttest::BroadcastChatTest {
 protected:
  void TearDown() override {
    BroadcastChat::setBroadcastCacheCheck(nullptr);
    broadcasttest::BroadcastChatTest::TearDown();
  }
};

BroadcastChatPtr own(int kind, int status, const QString& sender, const QString& payload = QStringLiteral("{}")) {
  BroadcastChatPtr chat = message(kind, payload, status);
  chat->sender = sender;
  return chat;
}
}  // namespace

TEST_F(BroadcastChatPayloadTest, SendingFollowsTheBroadcastLadders) {
  struct Case {
    int kind;
    int status;
    bool sending;
  };
  const QList<Case> cases = {
      {0, 1, true},   {0, 0, true},  {0, -1, true},  {0, 2, false},  {3, 1, true},    {3, 2, false},
      {2, 2, true},   {2, -5, true}, {2, 3, false},  {6, 3, true},   {6, 404, true},  {6, 4, false},
      {7, -1, true},  {7, 0, false}, {8, 1, true},   {8, 404, true}, {8, 2, false},   {33, 0, true},
      {33, 1, false}, {34, 0, true}, {34, 1, false}, {9, 0, false},  {130, 1, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " status " << test.status);
    EXPECT_EQ(own(test.kind, test.status, accountName)->checkIsSending(), test.sending);
  }
  BroadcastChatPtr accepted = own(0, 1, accountName);
  accepted->global_id = 12;
  EXPECT_FALSE(accepted->checkIsSending());
  BroadcastChatPtr otherDevice = own(0, 1, accountName);
  otherDevice->fromDevice = 0;
  EXPECT_FALSE(otherDevice->checkIsSending());

  // A row read back without a global id (the column is NULL) is still on its way.
  BroadcastChatPtr pending = stored(0, "{\"msg\":\"x\"}", 1);
  BroadcastChatPtr row = reread(*pending);
  ASSERT_EQ(row->global_id, std::optional<qint64>(0));
  EXPECT_TRUE(row->checkIsSending());
}

TEST_F(BroadcastChatPayloadTest, ExpiryDependsOnTheSendCache) {
  QSet<QString> inFlight;
  BroadcastChat::setBroadcastCacheCheck([&](const QString& key) { return inFlight.contains(key); });

  BroadcastChatPtr text = own(0, 1, accountName);
  text->setID(12);
  inFlight.insert(QStringLiteral("12-BroadcastChat#5"));
  EXPECT_FALSE(text->checkChatIsExpired());
  inFlight.clear();
  EXPECT_TRUE(text->checkChatIsExpired());
  text->sendStatus = 2;
  EXPECT_FALSE(text->checkChatIsExpired());

  EXPECT_FALSE(own(0, 1, QStringLiteral("someone"))->checkChatIsExpired());
  EXPECT_FALSE(own(34, 1, accountName)->checkChatIsExpired());
  EXPECT_TRUE(own(34, 0, accountName)->checkChatIsExpired());
  EXPECT_FALSE(own(9, 0, accountName)->checkChatIsExpired());

  BroadcastChatPtr video = own(6, 404, accountName);
  inFlight.insert(video->upload_key());
  EXPECT_TRUE(video->checkChatIsExpired());
  video->sendStatus = 3;
  EXPECT_FALSE(video->checkChatIsExpired());
  inFlight.clear();
  EXPECT_TRUE(video->checkChatIsExpired());

  // Without a registered send cache nothing is in flight.
  BroadcastChat::setBroadcastCacheCheck(nullptr);
  EXPECT_TRUE(own(2, 2, accountName)->checkChatIsExpired());
}

TEST_F(BroadcastChatPayloadTest, DisplayTexts) {
  struct Case {
    const char* name;
    int kind;
    QString payload;
    QString expected;
  };
  const QString voice = foundation::localized(QStringLiteral("voice_message"));
  const QList<Case> cases = {
      {"text", 0, "{\"msg\":\"hello\"}", "hello"},
      {"text that is no JSON", 0, "plain words", "plain words"},
      {"structured text", 0, "{\"msg\":{\"a\":1}}", "{\"a\":1}"},
      {"voice with duration", 3, "{\"voice_duration\":65.7}", voice + " 1:05"},
      {"voice without duration", 3, "{}", voice},
      {"file", 8, "{\"file_name\":\"report.pdf\"}", "report.pdf"},
      {"file without a name", 8, "{}", foundation::localized(QStringLiteral("file_message"))},
      {"image", 2, "{}", foundation::localized(QStringLiteral("Photo"))},
      {"announcement passes through", 4, "raw", "raw"},
      {"post notice", 507, "{}", ""},
      {"post", 700, "{}", ""},
      {"card", 903, "{}", ""},
      {"other kind", 55, "{}", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(message(test.kind, test.payload)->getMessageString(), test.expected);
  }
  BroadcastChatPtr failed = message(0, "{\"msg\":\"x\"}");
  failed->sendStatus = -2;
  EXPECT_EQ(failed->getMessageString(), foundation::localized(QStringLiteral("msg_message_decode_fail")));
}

TEST_F(BroadcastChatPayloadTest, QuotesAreReadFromTextMessagesOnly) {
  const QString payload = QStringLiteral(
      "{\"msg\":\"x\",\"quote\":{\"qoute_global_id\":31,\"global_id\":30,"
      "\"display_name\":\"Ann\"}}");
  EXPECT_EQ(message(0, payload)->getQuoteGlobalID(), std::optional<qint64>(31));
  EXPECT_EQ(message(0, "{\"quote\":{\"global_id\":30}}")->getQuoteGlobalID(), std::optional<qint64>(30));
  EXPECT_FALSE(message(33, payload)->getQuoteGlobalID());
  EXPECT_EQ(message(0, payload)->getQouteDisplayName(), QStringLiteral("Ann"));
}

TEST_F(BroadcastChatPayloadTest, ForwardAndKeep) {
  BroadcastChatPtr readToDelete = message(0, "{\"msg\":\"x\"}");
  readToDelete->readToDeleteTime = 30;
  EXPECT_TRUE(readToDelete->checkChatCanForward());
  EXPECT_FALSE(message(0, "{}", 1)->checkChatCanForward());
  EXPECT_FALSE(message(7, "{}")->checkChatCanForward());
  EXPECT_TRUE(message(9, "{}")->checkChatTypeCanForward());
  EXPECT_TRUE(message(700, "{}")->checkChatTypeCanForward());
  EXPECT_FALSE(message(902, "{}")->checkChatTypeCanForward());

  EXPECT_FALSE(message(3, "{\"voice_path\":\"v.m4a\"}")->checkChatCanKeep());
  EXPECT_TRUE(message(0, "{\"msg\":\"x\"}")->checkChatCanKeep());
  EXPECT_FALSE(readToDelete->checkChatCanKeep());

  const double old = networkNow() - 40 * 86400.0;
  BroadcastChatPtr image = message(2, "{\"image_path\":\"a.jpg\"}", 3);
  image->time = old;
  EXPECT_TRUE(image->checkChatCanKeep());
  image->setText(QStringLiteral("{}"));
  EXPECT_FALSE(image->checkChatCanKeep());
  BroadcastChatPtr video = message(6, "{\"video_path\":\"v.mp4\"}", 4);
  video->time = old;
  EXPECT_FALSE(video->checkChatCanKeep());
  video->setText(QStringLiteral("{\"video_path\":\"v.mp4\",\"thumb_path\":\"t.jpg\"}"));
  EXPECT_TRUE(video->checkChatCanKeep());
}

TEST_F(BroadcastChatPayloadTest, UploadKeyIsMadeOnceAndKept) {
  BroadcastChatPtr chat = message(0, "{}", 1);
  chat->sender = accountName;
  EXPECT_EQ(chat->upload_key(), QStringLiteral("0-BroadcastChat#5"));
  ASSERT_TRUE(chat->create());
  EXPECT_EQ(chat->upload_key(), QStringLiteral("0-BroadcastChat#5"));
  EXPECT_EQ(chat->uploadFileReuseKey(), QStringLiteral("0-BroadcastChat#5"));
  chat->setUpload_key(QStringLiteral("other"));
  EXPECT_EQ(chat->upload_key(), QStringLiteral("other"));
  // Read afresh, the row gets its key from its own id.
  EXPECT_EQ(reread(*chat)->upload_key(), QStringLiteral("%1-BroadcastChat#5").arg(*chat->chatId()));
}

TEST_F(BroadcastChatPayloadTest, ReactionsAreWrittenByGlobalId) {
  BroadcastChatPtr chat = stored(0, "{}");
  chat->global_id = 4411;
  chat->updateGlobalId();
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":2}}"));
  bool ok = false;
  inDB([&](Connection& db) { ok = chat->updateFeedbackRecordWithDB(db); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(reread(*chat)->feedback_record(), chat->feedback_record());

  recordtest::LogCapture log;
  inDB([&](Connection& db) {
    db.executeUpdate("DROP TABLE BroadcastMessage", {});
    ok = chat->updateFeedbackRecordWithDB(db);
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(log.lines(QStringLiteral("BroadcastChat updateFeedbackRecordWithDB fail - 4411 - ")).isEmpty());
}
