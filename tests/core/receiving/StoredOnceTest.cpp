// Texts decrypted ahead are stored once, decoded: every column of every row, the room's or the
// group's last message and what the hub announces are what a page received without decrypting
// ahead (stored encrypted, then rewritten) leaves. Rows that cannot be decoded ahead still take
// the stored-encrypted path and its retry.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <mutex>
#include <vector>

#include "DecodeTestSupport.h"
#include "MessageRows.h"
#include "core/crypto/BVPQManager.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/shell/FeatureControl.h"
#include "platform/NotificationCenter.h"

using database::Connection;

namespace {

// The clock all rows are built from. The row at index i is sent at kServerMs - 500 + i and reaches
// the server at kServerMs + i, so index 9 has server time 1700000001009 and later rows are newer.
constexpr qint64 kServerMs = 1700000001000;
// The row at index i gets the global id 91001 + i. forget() deletes from this id upwards, so ids
// of the page must not lie below it, and kQuotedGlobalId must, or the quoted message would be gone
// before the second run.
constexpr qint64 kFirstGlobalId = 91001;
constexpr qint64 kQuotedGlobalId = 90999;
constexpr qint64 kPeerKeyId = 1699999990001;
constexpr qint64 kGroupId = 4801;
constexpr qint64 kGroupKeyVersion = 1700000000321;

QString fixedKey(char digit) {
  return QString(64, QLatin1Char(digit));
}

// One announced row: its chat id, its text and the read count of the object handed over.
struct Announced {
  qint64 chatId;
  QString text;
  int readCount;
  bool operator==(const Announced&) const = default;
};

// What a page left behind.
struct Outcome {
  std::vector<QVariantMap> rows;  // every column of every row of the table, by id
  QVariantMap lastMessage;        // the room's or the group's last message columns
  QStringList notes;              // desktop notifications and notification-list entries, as text
  std::vector<Announced> announced;
  qsizetype leftInMemo = 0;
  QList<qint64> rewritten;  // global ids of the rows whose text was written over
};

// Turns a notification into one line, so that two runs can be compared as string lists. Missing
// optional values become -1, and the time keeps three decimals so that milliseconds count. The two
// flags stay last because a test reads them from the end of the line. Message and sender are
// filled in by one arg() call, so a percent sign in the message cannot take the sender's place.
QString describe(const receiving::ReceivedMessageNotification& n) {
  return QStringLiteral("note %1 %2 %3 '%4' %5 %6 %7 %8 %9")
      .arg(n.roomKey)
      .arg(n.isPrivate)
      .arg(n.msgType)
      .arg(n.message, n.sender)
      .arg(n.globalId.value_or(-1))
      .arg(n.serverTime.value_or(-1), 0, 'f', 3)
      .arg(n.addReplied)
      .arg(n.skipDistrub);
}
// The leading word differs from the one used for notifications, which share the same list; the
// group test picks out its mention by it.
QString describe(const receiving::NotificationListEntry& e) {
  return QStringLiteral("entry %1 %2 %3 %4 %5")
      .arg(e.type)
      .arg(e.sender)
      .arg(e.globalId.value_or(-1))
      .arg(e.groupId.value_or(-1))
      .arg(e.time.value_or(-1), 0, 'f', 3);
}

// Compares what a user of the database or the hub could notice. leftInMemo and rewritten are left
// out on purpose: they tell how the rows were written, which is where the two ways are expected to
// differ. The row counts are asserted first because the loop indexes both lists.
void expectSameOutcome(const Outcome& twoWrites, const Outcome& once) {
  ASSERT_EQ(once.rows.size(), twoWrites.rows.size());
  for (size_t i = 0; i < once.rows.size(); ++i) {
    const QVariantMap& expected = twoWrites.rows[i];
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
      EXPECT_EQ(once.rows[i].value(it.key()), it.value()) << "row " << i << ", column " << qPrintable(it.key());
    // The loop above only looks for the expected columns. Equal sizes rule out an additional
    // column in the second run.
    EXPECT_EQ(once.rows[i].size(), expected.size());
  }
  EXPECT_EQ(once.lastMessage, twoWrites.lastMessage);
  EXPECT_EQ(once.notes, twoWrites.notes);
  EXPECT_EQ(once.announced, twoWrites.announced);
}

}  // namespace

// Shared ground of the one-to-one and the group tests. It records what the hub announces and what
// would be shown as notifications, runs a page with or without decrypting ahead, and resets the
// tables between two runs so that both start from the same state.
class StoredOnceTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMessageIncomingMultiNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex_);
          for (const QVariant& value : n.userInfo.value(engine::hub::kChatsKey).toList()) {
            const auto row = value.value<std::shared_ptr<MessageProtocol>>();
            if (!row) continue;
            // A row without a readable payload is still recorded, with an empty text, so that a
            // missing text shows up as a difference instead of as a shorter list.
            const std::optional<QJsonObject> text = row->txtDict();
            announced_.push_back({row->chatId().value_or(-1), text ? text->value("msg").toString() : QString(),
                                  row->readCount.value_or(-1)});
          }
        });
    // Takes the scheduler's place, so notes are collected here as text. SetUp does the same with
    // the list writer.
    receiving::ReceiveNotifications::setScheduler(
        [this](const receiving::ReceivedMessageNotification& note, Connection&) {
          std::lock_guard lock(mutex_);
          notes_.append(describe(note));
        });
    receiving::ReceiveNotifications::setListWriter([this](const receiving::NotificationListEntry& entry, Connection&) {
      std::lock_guard lock(mutex_);
      notes_.append(describe(entry));
    });
  }
  // The callbacks and the observer hold this fixture, so they are taken out before the base is
  // torn down and the fixture destroyed. A notification arriving later would otherwise reach a
  // dead object.
  void TearDown() override {
    receiving::ReceiveNotifications::setScheduler({});
    receiving::ReceiveNotifications::setListWriter({});
    platform::NotificationCenter::defaultCenter().removeObserver(token_);
    receivetest::ReceiveTest::TearDown();
  }

  // Records the rows of the table whose text is written over after their insert.
  void countRewrites(const QString& table) {
    // SQLite fires this trigger for an UPDATE that sets msg, even to the value it had, and not for
    // an INSERT. A row stored decoded at once leaves no entry, one stored encrypted and then
    // decoded leaves one. Call it once per test before the first receive(), which reads and
    // empties the Rewritten table.
    inDB([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE Rewritten (global_id INTEGER)")));
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER count_rewrites AFTER UPDATE OF msg ON %1 BEGIN "
                                                  "INSERT INTO Rewritten VALUES (NEW.global_id); END")
                                       .arg(table)));
    });
  }

  // A servicer of its own for each run, so that no cache carries over.
  void freshServicer() {
    // Lets work already queued on the old servicer finish before it is stopped and replaced;
    // otherwise it could still write rows during the next run.
    servicer->internalQueue()->sync([] {});
    servicer->terminateSchedule();
    servicer = std::make_shared<DNMRIMMessageReceiveServicer>();
    servicer->setUserName(accountName);
    servicer->setUuid(deviceUuid);
  }

  // The page in one unit of work, after decrypting it ahead or not, and what it left.
  // With pagePerRow, each record is its own page inside the one unit of work: nothing a page reads
  // once can carry over from one row to the next.
  Outcome receive(const engine::FetchedPage& page, const QString& topic, bool ahead, const QString& table,
                  const QString& lastMessageSql, bool pagePerRow = false) {
    freshServicer();
    // Sends out what earlier steps left waiting before the lists are cleared. Cleared first, those
    // leftovers would be counted as part of this run.
    IMManager::instance().processNotify();
    IMManager::instance().messageNotifyQueue()->sync([] {});
    {
      std::lock_guard lock(mutex_);
      announced_.clear();
      notes_.clear();
    }
    // Decrypting ahead takes place outside the transaction and fills the servicer's memo, from
    // which the unit of work then takes the texts. Without it the memo is empty and the rows go
    // the way of two writes.
    if (ahead) servicer->preparePage(page, topic);
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
    bool taken = false;
    queue->inTransaction([&](Connection& db, bool& rollback) {
      if (pagePerRow) {
        taken = true;
        // The dispatch stands left of && so that it runs for each record even after one has
        // failed. The other way round, the first failure would skip the rest of the page.
        for (const auto& record : page) taken = engine::dispatchPage(*servicer, {record}, topic, db) && taken;
      } else {
        taken = engine::dispatchPage(*servicer, page, topic, db);
      }
      rollback = !taken;
    });
    EXPECT_TRUE(taken);
    // The order follows the work: the servicer's own queue first, then the notify queue, then the
    // notify pass and the queue once more for what that pass handed on. Reading the lists earlier
    // could miss announcements.
    servicer->internalQueue()->sync([] {});
    IMManager::instance().messageNotifyQueue()->sync([] {});
    IMManager::instance().processNotify();
    IMManager::instance().messageNotifyQueue()->sync([] {});

    Outcome outcome;
    outcome.leftInMemo = servicer->decryptMemo().size();
    inDB([&](Connection& db) {
      // The id column is among those compared, so the second run must also give its rows the same
      // ids as the first.
      auto rows = db.executeQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
      while (rows.next()) outcome.rows.push_back(rows.resultDictionary());
      rows.close();
      auto rewritten = db.executeQuery(QStringLiteral("SELECT global_id FROM Rewritten ORDER BY rowid"));
      while (rewritten.next()) outcome.rewritten.append(rewritten.longLongIntForColumn(0));
      rewritten.close();
      // Emptied here so that the next run reports its own rewrites alone. The trigger stays in
      // place.
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Rewritten")));
      auto last = db.executeQuery(lastMessageSql);
      if (last.next()) outcome.lastMessage = last.resultDictionary();
      last.close();
    });
    // The copies are taken under the lock because the callbacks that fill both lists may run on
    // another thread.
    std::lock_guard lock(mutex_);
    outcome.announced = announced_;
    outcome.notes = notes_;
    return outcome;
  }

  // Takes the page's rows and marks away again, as before the first run.
  void forget(const QString& table, const QString& lastMessageReset) {
    // Works by global id: 91001 and up are deleted, the quoted message 90999 stays. The processed
    // sequence ids go too, or the same page would look like a repeated delivery the second time.
    // Stored reactions are not touched; a test that receives some has to remove them itself.
    inDB([&](Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("DELETE FROM %1 WHERE global_id >= %2").arg(table).arg(kFirstGlobalId)));
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM ProcessedSequenceId")));
      ASSERT_TRUE(db.executeUpdate(lastMessageReset));
    });
  }

  platform::NotificationCenter::ObserverToken token_ = 0;
  // Guards announced_ and notes_.
  std::mutex mutex_;
  std::vector<Announced> announced_;
  QStringList notes_;
};

// ---- one-to-one ----

class StoredOnceChatTest : public StoredOnceTest {
 protected:
  void SetUp() override {
    StoredOnceTest::SetUp();
    inDB([&](Connection& db) {
      const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, 0, db);
      ASSERT_TRUE(room && room->ownContact);
      roomId = *room->chatRoomId();
      const auto contactId = room->ownContact->contactId();
      // Both keys share one key id and differ by role. The peer's rows are sealed with the decode
      // key, the account's own rows from another device with the encode key, so the receiving side
      // has to pick the role by the sender.
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(peerKey, HashKey::kRoleDecode, kPeerKeyId, contactId, 1.7e9, &db));
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(ownKey, HashKey::kRoleEncode, kPeerKeyId, contactId, 1.7e9, &db));
      pq.ecdhSecret = QString::fromLatin1(QByteArray(32, 'e').toBase64());
      pq.kemSecret = QString::fromLatin1(QByteArray(32, 'k').toBase64());
      pq.selfVersion = 2;
      pq.contactVersion = 1;
      pq.insertContactPQKeyWithContact(*room->ownContact, db);
      // One of the account's own messages, for a text that quotes it.
      messagerows::chat(static_cast<int>(roomId))
          .sender(accountName)
          .globalId(kQuotedGlobalId)
          .kind(0)
          .status(2)
          .show(1)
          .readCount(1)
          .time(kServerMs / 1000.0 - 100)
          .serverTime(kServerMs / 1000.0 - 100)
          .text(decodetest::textPayload("quoted"))
          .storeWithDB(db);
      // A reaction that arrived before the message it reacts to.
      FeedbackMessage reaction;
      reaction.global_id = 99001;
      reaction.feedback_type = 1;
      reaction.feedback_value = 2;
      // Points at 91006, the row at index 5 of page(). That row does not exist yet, so the
      // reaction has to wait in its table and be attached when the row is stored.
      reaction.feedback_global_id = kFirstGlobalId + 5;
      reaction.owner = peer;
      reaction.chatroom_id = static_cast<int>(roomId);
      ASSERT_TRUE(reaction.createWithDB(db));
    });
  }

  // A text envelope sealed with the per-peer key (code 2) or the post-quantum secrets (code 10).
  std::shared_ptr<GetMessageResult> sealed(int index, const QString& payload, int code, bool own = false) {
    // Pads index + 1 to 40 characters: index 0 gives thirty-nine threes and a 1. The keys differ
    // for the indexes used in these tests, up to 15.
    const QString contentKey = QStringLiteral("%1").arg(index + 1, 40, 10, QLatin1Char('3'));
    // Code 10 derives a key from the shared secrets and the content key, so each such row has a
    // key of its own. Code 2 uses the stored key as it is.
    const QString key =
        code == 10 ? BVPQManager::create()->hkdfDeriveWithPqEncryptKey(pq, contentKey, "1") : (own ? ownKey : peerKey);
    // Only hash_content is encrypted; the remaining fields are readable without a key. For code 10
    // hash_id is the sum of the two secret versions, 2 + 1 = 3, and for code 2 the id under which
    // SetUp stored the keys.
    QJsonObject envelope{{"type", 0},
                         {"user_id", own ? accountName : peer},
                         {"receiver", own ? peer : accountName},
                         {"id", index + 1},
                         {"time", kServerMs - 500 + index},
                         {"uuid", own ? "other-device" : "peer-device"},
                         {"hash_content", HashKey::encodeStr(payload, key, contentKey, code)},
                         {"hash_content_key", contentKey},
                         {"hash_type", code},
                         {"hash_id", code == 10 ? pq.selfVersion + pq.contactVersion : kPeerKeyId}};
    return fetched(messageBoxTopic(), envelope, kFirstGlobalId + index, index + 1, kServerMs + index);
  }
  // The message is inserted last and so wins over a msg in the additional fields, which carry the
  // quote, the forward data or the parse mode.
  static QString text(const QString& message, const QJsonObject& more = {}) {
    QJsonObject payload = more;
    payload.insert("msg", message);
    return MiscUtil::dictionaryToString(payload);
  }

  // Positions matter here. The text quoting itself names kFirstGlobalId + 8 and must stay at index
  // 8, and the waiting reaction from SetUp belongs to index 5. A row added in the middle has to be
  // followed by changes there and in the indexes the test checks.
  engine::FetchedPage page() {
    const QJsonObject quote{{"quote", QJsonObject{{"global_id", kQuotedGlobalId}}}};
    const QJsonObject quotesItself{{"quote", QJsonObject{{"global_id", kFirstGlobalId + 8}}}};
    const QJsonObject forwarded{{"forward_from", "forwarder"},
                                {"forward_from_display_name", "Forwarder"},
                                {"location_info", QJsonObject{{"longitude", 121.5}, {"latitude", 25.0}}}};
    // Texts with a parse mode have their shown text made ahead too.
    const QJsonObject html{{"parse_mode", "HTML"}};
    const QJsonObject styled{{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}};
    return {sealed(0, text("per-peer key", html), 2),
            sealed(1, text("post-quantum", styled), 10),
            sealed(2, text("own, from another device"), 2, true),
            sealed(3, text("quotes the account", quote), 2),
            sealed(4, text("forwarded, with a place", forwarded), 10),
            sealed(5, text("reacted to before it came"), 2),
            sealed(6, MiscUtil::dictionaryToString(QJsonObject{{"no_msg", 1}}), 2),
            sealed(7, QStringLiteral("[1, 2]"), 10),
            sealed(8, text("quotes itself", quotesItself), 2),
            sealed(9, text("the newest"), 2)};
  }
  QString lastMessageSql() const {
    return QStringLiteral("SELECT last_msg_id, last_update_time FROM ChatRoom WHERE id = %1").arg(roomId);
  }

  const QString peer = QStringLiteral("oncepeer");
  const QString peerKey = fixedKey('a');
  const QString ownKey = fixedKey('b');
  PQEncryptKey pq;
  qint64 roomId = 0;
};

TEST_F(StoredOnceChatTest, APageDecryptedAheadLeavesWhatTheTwoWritesLeave) {
  // Kept because the room already holds the quoted message from SetUp. Its last-message columns
  // are put back to these values before the second run, which would otherwise start from the first
  // run's result.
  QVariantMap roomBefore;
  inDB([&](Connection& db) {
    auto rs = db.executeQuery(lastMessageSql());
    ASSERT_TRUE(rs.next());
    roomBefore = rs.resultDictionary();
  });
  const engine::FetchedPage received = page();
  countRewrites("Message");
  const Outcome twoWrites = receive(received, messageBoxTopic(), false, "Message", lastMessageSql());
  // The time is pasted into the SQL without quotes, so an empty value has to become the word NULL;
  // an empty string would leave a statement that does not parse.
  forget("Message", QStringLiteral("UPDATE ChatRoom SET last_msg_id = %1, last_update_time = %2 WHERE id = %3")
                        .arg(roomBefore.value("last_msg_id").toLongLong())
                        .arg(roomBefore.value("last_update_time").toString().isEmpty()
                                 ? QStringLiteral("NULL")
                                 : roomBefore.value("last_update_time").toString())
                        .arg(roomId));
  const Outcome once = receive(received, messageBoxTopic(), true, "Message", lastMessageSql());

  // The quoted row and eight of the page (the two payloads that are no text are deleted).
  ASSERT_EQ(twoWrites.rows.size(), 9u);
  EXPECT_EQ(twoWrites.rows.back().value("status").toInt(), 2);
  // The quoted message is row 0, so the page's index 5 is found at row 6.
  EXPECT_FALSE(twoWrites.rows[6].value("feedback_record").toString().isEmpty()) << "the earlier reaction is missing";
  EXPECT_EQ(twoWrites.announced.size(), 8u);
  const QStringList reply = twoWrites.notes.filter("'quotes the account'");
  ASSERT_EQ(reply.size(), 1);
  // The line ends with addReplied and skipDistrub. " 1 0" therefore means noted as a reply and not
  // held back.
  EXPECT_TRUE(reply.front().endsWith(" 1 0")) << "not noted as a reply: " << qPrintable(reply.front());
  // A deleted row is written over before it goes: every row of the page is written twice. Decrypted
  // ahead, only the two that are no text and the text quoting itself are stored encrypted first.
  // Everything decrypted ahead was taken, also what was then found to be no text.
  EXPECT_EQ(twoWrites.rewritten.size(), 10);
  EXPECT_EQ(once.rewritten, (QList<qint64>{kFirstGlobalId + 6, kFirstGlobalId + 7, kFirstGlobalId + 8}));
  EXPECT_EQ(once.leftInMemo, 0);
  expectSameOutcome(twoWrites, once);
}

// What a page reads once for all its rows (deletion marks, stored global ids, reactions, processed
// sequence ids) must follow what the page itself writes: the page left what its rows received one
// page each leave.
TEST_F(StoredOnceChatTest, APageReadOnceLeavesWhatItsRowsOnePageEachLeave) {
  // Builds a delete request, whose list of messages travels as JSON text inside an unencrypted
  // envelope. It has a global id and a sequence id of its own, apart from the id of the message it
  // deletes.
  const auto deletion = [&](qint64 deletedGlobalId, qint64 globalId, qint64 sequenceId) {
    const QJsonObject item{{"global_id", deletedGlobalId},
                           {"id", 31},
                           {"time", kServerMs - 400},
                           {"msg_from", 2},
                           {"server_time", kServerMs - 400}};
    const QJsonObject envelope{{"type", 70},
                               {"user_id", peer},
                               {"uuid", "peer-device"},
                               {"delete_msgs", MiscUtil::dictionaryToString(QJsonArray{item})}};
    return fetched(messageBoxTopic(), envelope, globalId, sequenceId, kServerMs + 50);
  };
  const auto reaction = [&](int index, qint64 reactedGlobalId) {
    auto record = sealed(index,
                         MiscUtil::dictionaryToString(QJsonObject{{"feedback_global_id", reactedGlobalId},
                                                                  {"feedback_type", 1},
                                                                  {"feedback_value", 3},
                                                                  {"feedback_comment", ""}}),
                         2);
    // The type lies outside the sealed content, so a text envelope can be turned into a reaction
    // without encrypting it again.
    QJsonObject envelope = record->payload;
    envelope.insert("type", 200);
    return fetched(messageBoxTopic(), envelope, record->globalId, record->sequenceId, record->serverTime);
  };
  const qint64 deletedAfter = kFirstGlobalId + 10;   // stored, then deleted by the page
  const qint64 deletedBefore = kFirstGlobalId + 11;  // its delete comes first
  const qint64 reacted = kFirstGlobalId + 13;        // its reaction comes first
  const qint64 twice = kFirstGlobalId + 14;          // delivered twice in the page
  const qint64 kept = kFirstGlobalId + 15;           // its delete was processed in an earlier page
  // Entered as processed before each run, so the delete that carries it looks like a repeated
  // delivery.
  const qint64 seenSequence = 9001;
  // The order is the point of this page: a delete after and before its message, a reaction before
  // its message, and the same message twice. The deletes use global ids from +20 and sequence ids
  // from 8001, clear of the messages' +10 to +15 and 11 to 16.
  const engine::FetchedPage received{sealed(10, text("deleted after it came"), 2),
                                     deletion(deletedAfter, kFirstGlobalId + 20, 8001),
                                     deletion(deletedBefore, kFirstGlobalId + 21, 8002),
                                     sealed(11, text("deleted before it came"), 2),
                                     reaction(12, reacted),
                                     sealed(13, text("reacted to in the same page"), 10),
                                     sealed(14, text("delivered twice"), 2),
                                     sealed(14, text("delivered twice"), 2),
                                     sealed(15, text("its delete was seen before"), 10),
                                     deletion(kept, kFirstGlobalId + 22, seenSequence)};
  const auto markSeen = [&] {
    inDB([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ProcessedSequenceId VALUES (%1, 1)").arg(seenSequence)));
    });
  };
  QVariantMap roomBefore;
  inDB([&](Connection& db) {
    auto rs = db.executeQuery(lastMessageSql());
    ASSERT_TRUE(rs.next());
    roomBefore = rs.resultDictionary();
  });
  countRewrites("Message");
  markSeen();
  // Sorted by id, so the two runs are compared by what they marked and not by the order in which
  // they did it.
  const auto processed = [&] {
    QList<qint64> ids;
    inDB([&](Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT sequence_id FROM ProcessedSequenceId ORDER BY sequence_id"));
      while (rs.next()) ids.append(rs.longLongIntForColumn(0));
      rs.close();
    });
    return ids;
  };
  // The reference run. It decrypts the whole page ahead just like the second run, so the split
  // into pages of one row is the sole difference. It is not const because its due dates are
  // adjusted further down.
  Outcome perRow = receive(received, messageBoxTopic(), true, "Message", lastMessageSql(), true);
  const QList<qint64> processedPerRow = processed();
  forget("Message", QStringLiteral("UPDATE ChatRoom SET last_msg_id = %1, last_update_time = %2 WHERE id = %3")
                        .arg(roomBefore.value("last_msg_id").toLongLong())
                        .arg(roomBefore.value("last_update_time").toString().isEmpty()
                                 ? QStringLiteral("NULL")
                                 : roomBefore.value("last_update_time").toString())
                        .arg(roomId));
  // forget() leaves reactions alone. Those from the first run would be found by the second one and
  // attached to the message even if the page itself lost its reaction.
  inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM FeedbackMessge"))); });
  // Needed again, since forget() has emptied the table of processed ids.
  markSeen();
  const Outcome whole = receive(received, messageBoxTopic(), true, "Message", lastMessageSql());
  EXPECT_EQ(processed(), processedPerRow);
  // Makes sure the comparison above was not between two empty lists: 8001 must have been marked by
  // the page, and the id entered beforehand must still be there.
  EXPECT_TRUE(processedPerRow.contains(8001) && processedPerRow.contains(seenSequence));

  const auto rowsOf = [&](qint64 globalId) {
    std::vector<QVariantMap> found;
    for (const QVariantMap& row : whole.rows)
      if (row.value("global_id").toLongLong() == globalId) found.push_back(row);
    return found;
  };
  // A row counts as shown with status 2 and show 1. For anything else the text is empty, so a
  // deleted message may be missing or remain as a placeholder and passes both ways.
  const auto shownText = [](const QVariantMap& row) {
    return row.value("status").toInt() == 2 && row.value("show").toInt() == 1 ? row.value("msg").toString() : QString();
  };
  for (const qint64 deleted : {deletedAfter, deletedBefore})
    for (const QVariantMap& row : rowsOf(deleted))
      EXPECT_TRUE(shownText(row).isEmpty()) << deleted << " is still shown";
  ASSERT_EQ(rowsOf(reacted).size(), 1u);
  EXPECT_FALSE(rowsOf(reacted).front().value("feedback_record").toString().isEmpty()) << "the reaction is missing";
  EXPECT_EQ(rowsOf(twice).size(), 1u);
  // Repeated deliveries are recognised by sequence id only where the deployment asks for it.
  const bool repeatsSkipped = !FeatureControl::instance().enableNewGetMessage();
  ASSERT_EQ(rowsOf(kept).size(), 1u);
  // With repeats skipped, the delete is ignored and its message keeps its text. Otherwise the
  // delete is carried out and the text must be gone.
  EXPECT_EQ(shownText(rowsOf(kept).front()).contains("its delete was seen before"), repeatsSkipped);
  // Deletion placeholders are due a lifetime after they are made, by the clock.
  ASSERT_EQ(perRow.rows.size(), whole.rows.size());
  for (size_t i = 0; i < whole.rows.size(); ++i) {
    if (!perRow.rows[i].contains("duedate")) continue;
    const double made = perRow.rows[i].value("duedate").toDouble();
    // Due dates less than 5 apart count as the same and are copied over. A larger gap is left
    // standing and fails the comparison that follows.
    if (std::abs(made - whole.rows[i].value("duedate").toDouble()) < 5)
      perRow.rows[i]["duedate"] = whole.rows[i]["duedate"];
  }
  expectSameOutcome(perRow, whole);
}

// Decrypted ahead, but with secrets replaced before the unit: the row is stored encrypted to wait,
// and the retry once the right secrets are back decodes it.
TEST_F(StoredOnceChatTest, ARowTheUnitCannotOpenIsStoredEncryptedAndDecodedByItsRetry) {
  const engine::FetchedPage received{sealed(0, text("waits for its secrets"), 10)};
  servicer->preparePage(received, messageBoxTopic());
  ASSERT_EQ(servicer->decryptMemo().size(), 1);
  // Just one of the two secrets is replaced and the versions stay 2 and 1. The row's hash_id of 3
  // still fits, but the derived key no longer does, so the text prepared ahead must not be used
  // for it.
  PQEncryptKey other = pq;
  other.kemSecret = QString::fromLatin1(QByteArray(32, 'z').toBase64());
  inDB([&](Connection& db) { other.insertContactPQKeyWithContact(*Contact::readByAccountName(peer, db), db); });

  inDB([&](Connection& db) { ASSERT_TRUE(servicer->patchReceive_receiveMessageBox(received, messageBoxTopic(), db)); });
  servicer->internalQueue()->sync([] {});
  ChatPtr row = Chat::readByGlobalID(kFirstGlobalId, std::nullopt);
  ASSERT_TRUE(row);
  // -2 marks the row as waiting. Its payload has to keep the cipher text, because the retry has
  // nothing else to decode from.
  EXPECT_EQ(row->sendStatus, -2);
  ASSERT_TRUE(row->txtDict());
  EXPECT_TRUE(row->txtDict()->contains("hash_content")) << "the row waits without its cipher text";

  inDB([&](Connection& db) { pq.insertContactPQKeyWithContact(*Contact::readByAccountName(peer, db), db); });
  servicer->redo_decodeMessageWithRoomID(roomId);
  // The queue is drained before the row is read again. The earlier object holds the state from
  // before the retry, so a new one is loaded.
  servicer->internalQueue()->sync([] {});
  row = Chat::readByGlobalID(kFirstGlobalId, std::nullopt);
  ASSERT_TRUE(row && row->txtDict());
  EXPECT_EQ(row->sendStatus, 2);
  EXPECT_EQ(row->txtDict()->value("msg").toString(), QStringLiteral("waits for its secrets"));
}

// ---- groups ----

class StoredOnceGroupTest : public StoredOnceTest {
 protected:
  void SetUp() override {
    StoredOnceTest::SetUp();
    group = decodetest::makeGroup(kGroupId);
    decodetest::addGroupKey(group, kGroupKeyVersion, groupKey);
    // Both accounts are listed as members, as the page has rows from each of them. The list is set
    // as JSON text and then taken over by updateMemberList().
    group->memberList =
        QStringLiteral(R"([{"userName":"%1","position":0},{"userName":"%2","position":0}])").arg(member, accountName);
    group->updateMemberList();
  }

  // A text envelope sealed with the group's own key (code 9) or the key table's group key (6).
  std::shared_ptr<GetMessageResult> sealed(int index, const QString& payload, int code, const QString& sender,
                                           qint64 readToDeleteMs = 0) {
    const QString contentKey = QStringLiteral("%1").arg(index + 1, 40, 10, QLatin1Char('5'));
    const QString key = code == 6 ? HashKey::getGroupAESByGroupId(kGroupId) : groupKey;
    // The cipher call is given 2 for both kinds of row. The code goes into hash_type and tells the
    // receiver which key to take, the group's own for 9 or the one from the key table for 6.
    QJsonObject envelope{{"type", 0},
                         {"user_id", sender},
                         {"receiver", "*"},
                         {"id", index + 1},
                         {"time", kServerMs - 500 + index},
                         {"from", 2},
                         {"uuid", sender == accountName ? "other-device" : "member-device"},
                         {"hash_content", HashKey::encodeStr(payload, key, contentKey, 2)},
                         {"hash_content_key", contentKey},
                         {"hash_type", code},
                         {"hash_id", kGroupKeyVersion}};
    // Zero leaves the field out altogether, so an ordinary row carries no lifetime.
    if (readToDeleteMs) envelope.insert("read_to_delete_millisecond", readToDeleteMs);
    return fetched(topic(), envelope, kFirstGlobalId + index, index + 1, kServerMs + index);
  }
  static QString topic() { return QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId); }
  static QString lastMessageSql() {
    return QStringLiteral("SELECT last_msg_id, last_update_time FROM GroupInfo WHERE id = %1").arg(kGroupId);
  }

  const QString member = QStringLiteral("oncemember");
  const QString groupKey = fixedKey('c');
  GroupInfoPtr group;
};

TEST_F(StoredOnceGroupTest, AGroupPageDecryptedAheadLeavesWhatTheTwoWritesLeave) {
  const auto text = [](const QString& message) { return decodetest::textPayload(message); };
  // The position gives the global id, so the payload without a message at index 5 is 91006. Index
  // 3 addresses everyone and is the row expected in the notification list; index 4 carries a
  // lifetime of 30 seconds.
  const engine::FetchedPage received{sealed(0, text("group key"), 9, member),
                                     sealed(1, text("key-table key"), 6, member),
                                     sealed(2, text("own, from another device"), 9, accountName),
                                     sealed(3, text("@all everyone, look"), 9, member),
                                     sealed(4, text("read to delete"), 9, member, 30000),
                                     sealed(5, MiscUtil::dictionaryToString(QJsonObject{{"no_msg", 1}}), 9, member),
                                     sealed(6, text("the newest"), 6, member)};
  countRewrites("GroupMessage");
  const Outcome twoWrites = receive(received, topic(), false, "GroupMessage", lastMessageSql());
  // The columns are set to NULL outright, where the one-to-one test restores saved values: no
  // message is stored in this group before the page comes.
  forget(
      "GroupMessage",
      QStringLiteral("UPDATE GroupInfo SET last_msg_id = NULL, last_update_time = NULL WHERE id = %1").arg(kGroupId));
  const Outcome once = receive(received, topic(), true, "GroupMessage", lastMessageSql());

  ASSERT_EQ(twoWrites.rows.size(), 6u);
  // No message precedes the page in this table, so row 2 is index 2, the account's own text from
  // another device.
  EXPECT_EQ(twoWrites.rows[2].value("read_count").toInt(), 1) << "the own row is not read";
  EXPECT_EQ(twoWrites.notes.filter("entry ").size(), 1) << "the mention was not listed";
  // All seven rows are written over in the reference run, including the one that is deleted
  // afterwards, although six remain.
  EXPECT_EQ(twoWrites.rewritten.size(), 7);
  // Only the payload without its message (deleted) is stored encrypted first.
  EXPECT_EQ(once.rewritten, QList<qint64>{kFirstGlobalId + 5});
  EXPECT_EQ(once.leftInMemo, 0);
  expectSameOutcome(twoWrites, once);
}
