/*
 * Exercises the conversions of a Chat record: to a flat variant map and back, to the nested
 * message box JSON, and to values derived from its kind, text, status and feedback. Tests start
 * either from fullRecord(), whose known values the expected results spell out, or from an empty
 * Chat with just the relevant properties set. The record holds times in seconds while both
 * dictionary forms use milliseconds, so the same instants appear in two units. Some tests store
 * rows or rooms through the database first, and there the ids given beforehand decide what is
 * expected.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "ChatTestSupport.h"
#include "FullChatRecord.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"

using recordtest::LogCapture;

namespace {

// The full record with a row id of its own.
ChatPtr fullRecord() {
  // The namespace qualifier is needed: without it the function would call itself.
  ChatPtr chat = chattest::fullRecord();
  chat->setID(41);
  return chat;
}

// Text that does not parse to an object gives an empty object, so a null text and "{}" look alike
// after this; null results have to be checked on the text itself.
QJsonObject parse(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

using ChatDictionaryTest = chattest::ChatTest;

TEST_F(ChatDictionaryTest, DictionaryFormKeysValuesAndTemplate) {
  const QVariantMap dict = fullRecord()->toDictionary();
  // Times are strings of milliseconds: "1700000000250" stands for 1700000000.25 seconds. Ids and
  // flags are numbers, and the message text stays a JSON string.
  const QVariantMap expected{{"id", 41LL},
                             {"status", 3},
                             {"read_count", 1},
                             {"msg", "{\"msg\":\"hello\"}"},
                             {"owner", "ann"},
                             {"chat_room_id", 12},
                             {"msg_type", 0},
                             {"show", 1},
                             {"tr_id", 77LL},
                             {"hash_type", 2LL},
                             {"hash_id", 9001LL},
                             {"hash_content_key", "content-key"},
                             {"from_device", 1},
                             {"edited", 1},
                             {"global_id", 5000000001LL},
                             {"time", "1700000000250"},
                             {"duedate", "1700086400500"},
                             {"tr_time", "1699999999750"},
                             {"send_time", "1700000001000"},
                             {"server_time", "1700000002500"},
                             {"read_to_delete_second", 30LL},
                             {"from_uuid", "uuid-1"},
                             {"burn_time", "1700000100000"},
                             {"play_status", 1}};
  // QMap returns its keys sorted, so this compares the exact key set: an extra key fails as well
  // as a missing one. The values are then compared as strings, which leaves the integer width of a
  // variant out of it.
  EXPECT_EQ(dict.keys(), expected.keys());
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    EXPECT_EQ(dict.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();

  // Absent properties leave their keys out; template values win, null ones are skipped.
  Chat sparse;
  sparse.sender = QStringLiteral("bob");
  // "carol" replaces the record's "bob", the null "show" adds no key, and "x", which is no
  // property of the record, passes through.
  const QVariantMap merged = sparse.toDictionaryWithTemplate({{"owner", "carol"}, {"show", QVariant()}, {"x", 5}});
  EXPECT_EQ(merged, (QVariantMap{{"owner", "carol"}, {"x", 5}}));
}

TEST_F(ChatDictionaryTest, ReadsItsOwnDictionaryBackWithWholeSeconds) {
  const ChatPtr original = fullRecord();
  QVariantMap dict = original->toDictionary();
  // Reading drops the remainder instead of rounding: 1700000000999 ms becomes 1700000000 s, not
  // 1700000001.
  dict.insert("time", 1700000000999LL);        // a number with a remainder
  dict.insert("server_time", "not a number");  // gives no date

  Chat read;
  // Succeeds although "server_time" is unreadable; one bad date leaves just that property unset.
  EXPECT_TRUE(read.initWithDictionary(dict));
  EXPECT_EQ(read.chatId(), 41);
  EXPECT_EQ(read.time, 1700000000.0);
  EXPECT_FALSE(read.server_time.has_value());
  // Written as the string "1700086400500", so the half second is lost on reading, as with the
  // number above.
  EXPECT_EQ(read.dueDate, 1700086400.0);
  EXPECT_EQ(read.burnTime, 1700000100.0);
  EXPECT_EQ(read.text(), original->text());
  EXPECT_EQ(read.sender, QStringLiteral("ann"));
  // The room is looked up by the sender first. No such room exists in this test, so the
  // dictionary's 12 stands.
  EXPECT_EQ(read.chatroomId, 12);  // no person room of "ann"
  EXPECT_EQ(read.global_id, 5000000001LL);
  EXPECT_EQ(read.hashContentKey, QStringLiteral("content-key"));
  EXPECT_EQ(read.readToDeleteTime, 30);
  EXPECT_EQ(read.playStatus, 1);
  // The flat form has no key for the feedback record or the note type, so neither survives the
  // round trip.
  EXPECT_TRUE(read.feedback_record().isNull());
  EXPECT_FALSE(read.note_type.has_value());
  // Holds although the copy has lost its server time and the fractions of its other dates, so this
  // comparison must not depend on them.
  EXPECT_TRUE(read.isEqual(static_cast<const DNMRModelProtocol&>(*original)));
}

TEST_F(ChatDictionaryTest, ReadingTakesTheSendersPersonRoom) {
  // Two rooms share the account name and differ in type. The one of type 3 is created first, so a
  // lookup by name alone could return the wrong room.
  const ChatRoomPtr bot = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("ann"), 3);
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("ann"), 0);
  ASSERT_TRUE(room && room->chatRoomId() && bot && bot->chatRoomId());
  // If the room happened to get id 12, the final check would pass even without a lookup.
  ASSERT_NE(*room->chatRoomId(), 12);

  Chat read;
  read.initWithDictionary(fullRecord()->toDictionary());
  // The sender's room of type 0 wins over the "chat_room_id" of 12 in the dictionary.
  EXPECT_EQ(read.chatroomId, static_cast<int>(*room->chatRoomId()));
}

TEST_F(ChatDictionaryTest, MessageBoxForm) {
  ChatPtr chat = fullRecord();
  chat->server_time.reset();
  // The slash is there for the check of "hash_content" below, where it comes back as "\/": the
  // content is written anew and not copied from the text.
  chat->setText(QStringLiteral("{\"msg\":\"hi\",\"x\":\"a/b\"}"));
  const QJsonObject box = chat->toMSGDictionary();
  // The date was reset above, and an absent server time reads as 0.
  EXPECT_EQ(box.value("server_time").toDouble(), 0.0);
  EXPECT_EQ(box.value("global_id").toInteger(), 5000000001LL);
  EXPECT_EQ(box.value("sender").toString(), QStringLiteral("ann"));
  EXPECT_EQ(box.value("topic").toString(), QStringLiteral("user/%1/MessageBox").arg(accountName));
  const QJsonObject payload = box.value("payload").toObject();
  // Milliseconds again, but as JSON numbers where the flat form has strings.
  EXPECT_EQ(payload.value("time").toDouble(), 1700000000250.0);
  EXPECT_EQ(payload.value("duedate").toDouble(), 1700086400500.0);
  EXPECT_EQ(payload.value("id").toInteger(), 41);
  EXPECT_EQ(payload.value("from").toInteger(), 1);
  EXPECT_EQ(payload.value("user_id").toString(), QStringLiteral("ann"));
  EXPECT_EQ(payload.value("receiver").toString(), accountName);
  EXPECT_EQ(payload.value("hash_content").toString(), QStringLiteral("{\"msg\":\"hi\",\"x\":\"a\\/b\"}"));
  EXPECT_EQ(payload.value("hash_type").toInteger(), 1);
  EXPECT_EQ(payload.value("type").toInteger(), 0);
  // Compared as a QJsonValue so that the type counts: here it is a boolean, while the flat form
  // has the number 1.
  EXPECT_EQ(payload.value("edited"), QJsonValue(true));
  EXPECT_EQ(payload.value("msg_process_mode").toInteger(), 1);

  // An edited image carries no "edited"; a record without ids or sender leaves those keys out.
  Chat image;
  image.messageType = Chat::kTypeImage;
  image.edited = 1;
  // 1.0005 seconds become 1000.5 ms, so the fraction of a millisecond is kept in this form.
  image.server_time = 1.0005;
  const QJsonObject imageBox = image.toMSGDictionary();
  EXPECT_EQ(imageBox.value("server_time").toDouble(), 1000.5);
  EXPECT_FALSE(imageBox.contains("global_id"));
  EXPECT_FALSE(imageBox.contains("sender"));
  const QJsonObject imagePayload = imageBox.value("payload").toObject();
  EXPECT_FALSE(imagePayload.contains("edited"));
  EXPECT_FALSE(imagePayload.contains("id"));
  EXPECT_FALSE(imagePayload.contains("hash_content"));
  // The payload carries the control type, not the message kind; the table in the next test gives 4
  // for kind 2.
  EXPECT_EQ(imagePayload.value("type").toInteger(), 4);
  EXPECT_EQ(imagePayload.value("send_time").toDouble(), 0.0);
}

TEST_F(ChatDictionaryTest, ControlTypeAndBackupByKind) {
  struct Case {
    int kind;
    std::optional<int> control;
    bool backup;
  };
  // Kinds 400 and 401 share control type 70, but only 400 is backed up, so the backup rule cannot
  // be derived from the control type. The kinds without a control type are not backed up either.
  const Case cases[] = {{0, 0, true},
                        {1, std::nullopt, false},
                        {2, 4, true},
                        {3, 5, true},
                        {6, 6, true},
                        {7, 7, true},
                        {8, 8, true},
                        {33, 33, true},
                        {34, 34, true},
                        {400, 70, true},
                        {401, 70, false},
                        {402, std::nullopt, false},
                        {9, std::nullopt, false}};
  for (const Case& c : cases) {
    Chat chat;
    chat.messageType = c.kind;
    // Compares optionals, so the control type 0 of kind 0 differs from the missing one of kind 1.
    EXPECT_EQ(chat.getControlType(), c.control) << c.kind;
    EXPECT_EQ(chat.checkCanBackup(), c.backup) << c.kind;
  }
}

TEST_F(ChatDictionaryTest, HashContentLeavesOutLocalPaths) {
  // Holds the path keys of several kinds at once, which shows that the kind decides what is
  // removed: kind 3 loses its voice keys but keeps "thumb_path".
  const QJsonObject all{{"msg", "m"},        {"thumb_path", "t"}, {"image_path", "i"}, {"voice_duration", 3},
                        {"voice_path", "v"}, {"video_path", "w"}, {"ori_path", "o"},   {"file_path", "f"}};
  struct Case {
    int kind;
    QStringList removed;
  };
  const Case cases[] = {{2, {"thumb_path", "image_path"}},
                        {3, {"voice_duration", "voice_path"}},
                        {6, {"thumb_path", "video_path"}},
                        {8, {"ori_path", "file_path"}},
                        {0, {}}};
  for (const Case& c : cases) {
    Chat chat;
    chat.messageType = c.kind;
    chat.setText(MiscUtil::dictionaryToString(all));
    QJsonObject expected = all;
    for (const QString& key : c.removed) expected.remove(key);
    // Compared as parsed objects, so key order and escaping do not matter.
    EXPECT_EQ(parse(chat.getHashContent()), expected) << c.kind;
  }
  Chat empty;
  empty.messageType = 0;
  EXPECT_TRUE(empty.getHashContent().isNull());
  empty.setText(QStringLiteral("not json"));
  // Kind 0 has no keys to remove, yet text that is not JSON still gives null, so the text is
  // parsed for this kind too.
  EXPECT_TRUE(empty.getHashContent().isNull());
}

TEST_F(ChatDictionaryTest, FeedbackHaveValue) {
  struct Case {
    const char* record;
    int kind;
    bool expected;
  };
  // The value may be a comma-separated string or an object, and one part other than zero is
  // enough: "0,0,2" counts, and so does the string "3" inside an object. The type must be the
  // number 1; neither 2 nor the string "1" is accepted, even with a value of 4.
  const Case cases[] = {
      {"{\"feedback_type\":1,\"feedback_value\":\"0,0,0\"}", 0, false},
      {"{\"feedback_type\":1,\"feedback_value\":\"0,0,2\"}", 0, true},
      {"{\"feedback_type\":1,\"feedback_value\":\"0\"}", 0, false},
      {"{\"feedback_type\":1,\"feedback_value\":{\"1\":0,\"5\":\"3\"}}", 0, true},
      {"{\"feedback_type\":1,\"feedback_value\":{\"1\":0}}", 0, false},
      {"{\"feedback_type\":2,\"feedback_value\":{\"1\":4}}", 0, false},
      {"{\"feedback_type\":\"1\",\"feedback_value\":{\"1\":4}}", 0, false},
      {"{\"feedback_type\":1,\"feedback_value\":{\"1\":4}}", 400, false},  // hidden rows have no summary
      {"garbage", 0, false},
      {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    Chat chat;
    chat.messageType = c.kind;
    // A null pointer in the table becomes a null QString, which stands for a message without a
    // feedback record.
    chat.setFeedback_record(c.record ? QString::fromUtf8(c.record) : QString());
    EXPECT_EQ(chat.feedbackHaveValue(), c.expected) << (c.record ? c.record : "nil");
  }
}

TEST_F(ChatDictionaryTest, UpdateFeedbackRecordByGlobalId) {
  ChatPtr chat = stored(Chat::kTypeText, QStringLiteral("{\"msg\":\"a\"}"));
  chat->global_id = 777;
  // Has to come before the lookup at the end, which finds the message by this id.
  chat->updateGlobalId();
  chat->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"2\":1}}"));
  bool ok = false;
  // Until this call the new feedback record is set only on the object in hand.
  inDB([&](database::Connection& db) { ok = chat->updateFeedbackRecordWithDB(db); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Chat::readByGlobalID(777, std::nullopt)->feedback_record(), chat->feedback_record());
}

TEST_F(ChatDictionaryTest, CallDescription) {
  const QString canceled = foundation::localized("call_history_canceled");
  const QString missed = foundation::localized("call_history_missed");
  // Makes sure both texts resolved to something other than their keys; otherwise the table would
  // merely compare one key with another.
  ASSERT_NE(canceled, QStringLiteral("call_history_canceled"));
  ASSERT_NE(missed, QStringLiteral("call_history_missed"));
  struct Case {
    int kind;
    std::optional<int> status;
    bool mine;
    QString expected;
  };
  // For calls (kind 1), the own statuses 0 and 3 read as canceled, the peer's status 2 as missed,
  // and status 4 shows the message text itself. Statuses 5, -1 and none give an empty text, while
  // a message that is no call gives a null one.
  const Case cases[] = {{1, 0, true, canceled},      {1, 3, true, canceled}, {1, 2, false, missed},
                        {1, 4, false, "3:05 call"},  {1, 5, true, ""},       {1, -1, true, ""},
                        {1, std::nullopt, true, ""}, {0, 2, true, QString()}};
  for (const Case& c : cases) {
    Chat chat;
    chat.messageType = c.kind;
    chat.sendStatus = c.status;
    chat.sender = c.mine ? accountName : QStringLiteral("peer");
    chat.setText(QStringLiteral("3:05 call"));
    const QString text = chat.getCallDescription();
    EXPECT_EQ(text, c.expected) << c.kind << " " << c.status.value_or(-9);
    // QString's == treats null and empty as equal, so the difference between "no call" and
    // "nothing to show" needs a check of its own.
    EXPECT_EQ(text.isNull(), c.expected.isNull()) << c.kind;
  }
}

TEST_F(ChatDictionaryTest, CreateModelsKeepsGoingPastAFailedInsert) {
  const ChatPtr existing = stored(Chat::kTypeText, QStringLiteral("{\"msg\":\"a\"}"));
  ChatPtr first = fullRecord();
  // Clears the 41 set by fullRecord(), so that the insert assigns an id, which createModels() also
  // puts into the object.
  first->setID(std::nullopt);
  ChatPtr clash = fullRecord();
  // Takes the id of a stored row, so this insert must fail. It stands between two good records to
  // show that the one after it is still stored.
  clash->setID(existing->chatId());
  // The log line names the failed record by its global id, so each record needs a different one.
  clash->global_id = 5000000002;
  ChatPtr third = fullRecord();
  third->setID(500);
  third->global_id = 5000000003;

  LogCapture log;
  Chat::createModels({first, clash, third});
  EXPECT_TRUE(log.contains("createModels -- create Chat fail -- 5000000002"));
  EXPECT_EQ(third->chatId(), 500);
  ASSERT_TRUE(first->chatId().has_value());

  const QList<ChatPtr> all = Chat::listAll();
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0]->chatId(), existing->chatId());
  // The row whose id was claimed keeps its own text: the failed insert did not overwrite it.
  EXPECT_EQ(all[0]->text(), existing->text());
  EXPECT_EQ(all[1]->chatId(), first->chatId());
  EXPECT_EQ(all[1]->feedback_record(), first->feedback_record());
  EXPECT_EQ(all[1]->unique_id, QStringLiteral("u-1"));
  EXPECT_EQ(all[2]->chatId(), 500);

  // The template applies to each row, so "show" becomes 0 here, while the call without a template
  // gives the stored 1.
  const QVariantList dicts = Chat::allConvertToDictionaryWithTemplate({{"show", 0}});
  ASSERT_EQ(dicts.size(), 3);
  EXPECT_EQ(dicts[2].toMap().value("id").toLongLong(), 500);
  EXPECT_EQ(dicts[2].toMap().value("show").toInt(), 0);
  EXPECT_EQ(Chat::allConvertToDictionary()[2].toMap().value("show").toInt(), 1);
}

}  // namespace
