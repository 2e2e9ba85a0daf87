// Edits and deletes for everyone arriving in the message box: only the author changes a message,
// older edits never replace newer ones, and controls for messages not stored yet hold their place.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "MessageRows.h"
#include "core/database/records/DeletedMessage.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"

namespace {

using mediatest::Connection;
using mediatest::parsed;

// Stored messages are written straight to the database, while controls go through the servicer's
// message-box entry point as fetched records. The tests then read rows back and compare. An
// envelope's own time and its record's server time are set apart on purpose, so a check can tell
// which of the two a row took.
class EditDeleteTest : public mediatest::MediaTest {
 protected:
  // A shown, decrypted text message of the peer's room.
  ChatPtr shownMessage(const QString& sender, const QString& text = QStringLiteral("hi there")) {
    // Five seconds before serverMs, so a control received at serverMs is newer than the message.
    // Rows keep seconds as a double, while envelopes carry whole milliseconds.
    const double sent = static_cast<double>(serverMs - 5000) / 1000.0;
    return messagerows::chat(static_cast<int>(*room->chatRoomId()))
        .sender(sender)
        .readCount(1)
        .edited(0)
        .time(sent)
        .serverTime(sent)
        .globalId(nextGlobalId++)
        .text(MiscUtil::dictionaryToString(QJsonObject{{"msg", text}}))
        .store();
  }
  // An edit whose new payload is plain text (cipher code 1), so it decrypts without keys.
  QJsonObject edit(const QString& sender, qint64 editedGlobalId, const QString& text) const {
    // The envelope's time is the same in every edit made here. Two edits are therefore told apart
    // by the server time given to receive(), and "id" 6 comes back as tr_id when the edit has to
    // create the row.
    return {{"type", 71},
            {"user_id", sender},
            {"id", 6},
            {"time", serverMs - 3000},
            {"uuid", "peer-device"},
            {"edit_global_id", editedGlobalId},
            {"hash_content", MiscUtil::dictionaryToString(QJsonObject{{"msg", text}})},
            {"hash_content_key", "content-key"},
            {"hash_type", 1}};
  }
  QJsonObject deletion(const QString& sender, const QJsonArray& items) const {
    // The items travel as JSON text inside a string field, not as a nested array, so they are
    // serialized before they go into the envelope.
    return {{"type", 70},
            {"user_id", sender},
            {"uuid", "peer-device"},
            {"delete_msgs", MiscUtil::dictionaryToString(items)}};
  }
  // Dated a little before the envelope: a hidden row over a month old is what the start-up's
  // clean-up pass removes, and under load that pass can come after the test made its mark.
  QJsonObject item(qint64 globalId) const { return item(globalId, itemMs()); }
  // Both time fields get the same value. The id 31 and the msg_from 2 are what a placeholder shows
  // later as its tr_id and fromDevice, since no message exists to take them from.
  static QJsonObject item(qint64 globalId, qint64 timeMs) {
    return {{"global_id", globalId}, {"id", 31}, {"time", timeMs}, {"msg_from", 2}, {"server_time", timeMs}};
  }
  qint64 itemMs() const { return serverMs - 10000; }
  // One record of the account's message box; the service's sender defaults to the envelope's.
  void receive(const QJsonObject& env, qint64 atMs, const QString& serviceSender = QString()) {
    const QString topic = QStringLiteral("user/%1/MessageBox").arg(accountName);
    // A fresh sequence for each call also gives the record its own global id: the first call uses
    // 800 and 50800, the next 801 and 50801. Two controls in one test are thus not duplicates of
    // each other, and neither takes the id of the message it refers to.
    const qint64 sequence = nextSequence++;
    inDB([&](Connection& db) {
      servicer->patchReceive_receiveMessageBox({fetched(topic, env, 50000 + sequence, sequence, atMs, serviceSender)},
                                               topic, db);
    });
  }
  // Reads the row anew, because the object a test holds does not follow what the servicer writes.
  // The lookup also has to find hidden rows, which is what a delete leaves behind.
  static ChatPtr stored(const ChatPtr& row) { return Chat::readEvenHide(row->chatId()); }
  // A missing row gives an empty string, so a comparison fails normally instead of dereferencing
  // null.
  static QString messageOf(const ChatPtr& row) { return row ? parsed(row->text()).value("msg").toString() : QString(); }

  // Taken once per test, so every offset shares one base. It lies a minute back, which keeps times
  // a few seconds either side of it in the past.
  const qint64 serverMs = platform::NetworkClock::sharedNetworkClock().nowMs() - 60000;
  qint64 nextSequence = 800;
};

TEST_F(EditDeleteTest, AuthorsEditReplacesThePayloadAndOlderEditsAreSkipped) {
  const ChatPtr message = shownMessage(peer);
  receive(edit(peer, *message->global_id, "second thoughts"), serverMs);

  ChatPtr row = stored(message);
  ASSERT_TRUE(row);
  EXPECT_EQ(messageOf(row), "second thoughts");
  EXPECT_EQ(row->edited, 1);
  EXPECT_EQ(row->sendStatus, 2);
  EXPECT_EQ(row->show, 1);
  // The cipher code is stored together with the payload it belongs to; here it is the edit's code
  // 1.
  EXPECT_EQ(row->hash_type, 1);
  // send_time now holds the server time of the applied edit, not the time in the envelope. A later
  // edit is measured against this value.
  EXPECT_DOUBLE_EQ(row->send_time.value_or(0), serverMs / 1000.0);

  // An edit made before the one applied arrives late.
  testlog::LogCapture log;
  // Delivered second but with a server time one second lower than the stored send_time, so it is
  // skipped. The envelopes' own times are equal and could not decide the order.
  receive(edit(peer, *message->global_id, "first thoughts"), serverMs - 1000);
  EXPECT_TRUE(log.contains("skip edit by sendtime check"));
  EXPECT_EQ(messageOf(stored(message)), "second thoughts");
}

TEST_F(EditDeleteTest, EditOfAnotherAuthorsMessageIsDroppedAndLogged) {
  // The first two cases pass the sender check, because envelope and service agree, and then fail
  // because the editor did not write the row. The last one names the right author but fails
  // earlier, since the service reports a different publisher.
  struct Case {
    const char* name;
    QString author;
    QString editor;         // the envelope's "user_id"
    QString serviceSender;  // who the service says published it
    QString logged;
  };
  const QString notAuthor = QStringLiteral("process_EditMessage -- carol is not the author");
  const std::vector<Case> cases = {
      {"the peer edits the account's message", accountName, peer, peer, notAuthor},
      {"the peer edits a third account's message", QStringLiteral("dave"), peer, peer, notAuthor},
      {"someone else poses as the author", peer, peer, QStringLiteral("mallory"),
       QStringLiteral("receive 1v1 message sender carol does not match the service's sender mallory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case edits a new message, so a change let through in one case cannot show up in the
    // next.
    const ChatPtr message = shownMessage(c.author);
    // Capturing starts anew in each round. The first two cases expect the same line, and a shared
    // capture would let the first one satisfy the second.
    testlog::LogCapture log;
    receive(edit(c.editor, *message->global_id, "forged"), serverMs, c.serviceSender);
    const ChatPtr row = stored(message);
    ASSERT_TRUE(row);
    EXPECT_EQ(messageOf(row), "hi there");
    EXPECT_EQ(row->edited, 0);
    EXPECT_EQ(row->sendStatus, 2);
    EXPECT_FALSE(log.lines().filter(c.logged).isEmpty()) << log.lines().join('\n').toStdString();
  }
}

TEST_F(EditDeleteTest, EditBeforeItsMessageHoldsThePlaceAndTheMessageIsThenDropped) {
  const qint64 laterGlobalId = 777001;
  QJsonObject env = edit(peer, laterGlobalId, "fixed text");
  // Milliseconds are cut to whole seconds, not rounded: 30999 becomes 30 in readToDeleteTime.
  env["read_to_delete_millisecond"] = 30999;
  receive(env, serverMs);

  // The row is found under the id of the edited message, not under the id of the record that
  // carried the edit. That is what lets the original be recognised when it comes.
  const ChatPtr row = Chat::readByGlobalID(laterGlobalId, std::nullopt);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->sender, peer);
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  EXPECT_EQ(messageOf(row), "fixed text");
  EXPECT_EQ(row->edited, 1);
  EXPECT_EQ(row->messageType, Chat::kTypeText);
  EXPECT_EQ(row->readCount, 0);
  EXPECT_EQ(row->tr_id, 6);
  EXPECT_EQ(row->readToDeleteTime, 30);
  // The earlier of the envelope's time and the server time.
  EXPECT_DOUBLE_EQ(row->server_time.value_or(0), (serverMs - 3000) / 1000.0);
  // The edit's server time is kept here as well, so further edits of this row can be ordered just
  // like those of a message that was stored first.
  EXPECT_DOUBLE_EQ(row->send_time.value_or(0), serverMs / 1000.0);

  // The original arrives afterwards and is a duplicate by global id.
  const int rowsBefore = Chat::listAll().size();
  // With type 0 and no edit_global_id the same envelope is an ordinary text message.
  QJsonObject original = edit(peer, laterGlobalId, "typo text");
  original["type"] = 0;
  original.remove("edit_global_id");
  const QString topic = QStringLiteral("user/%1/MessageBox").arg(accountName);
  inDB([&](Connection& db) {
    // The record is built by hand because it must carry laterGlobalId itself; receive() would give
    // it an id from its own counter.
    servicer->patchReceive_receiveMessageBox({fetched(topic, original, laterGlobalId, 990, serverMs - 2000)}, topic,
                                             db);
  });
  EXPECT_EQ(Chat::listAll().size(), rowsBefore);
  EXPECT_EQ(messageOf(Chat::readByGlobalID(laterGlobalId, std::nullopt)), "fixed text");
}

// The reverse of the previous test: a placeholder holds back a message of its own sender, but has
// to give way when the message under that id comes from someone else.
TEST_F(EditDeleteTest, ControlsOfAnotherSenderThatArriveFirstDoNotHoldBackTheMessage) {
  const QString mallory = QStringLiteral("mallory");
  const qint64 deletedFirst = 777101;
  const qint64 editedFirst = 777102;
  // Envelope and service both name mallory, so the control is accepted as genuine. Nothing is
  // stored under that id yet, so the author cannot be compared at this point.
  receive(deletion(mallory, QJsonArray{item(deletedFirst)}), serverMs, mallory);
  receive(edit(mallory, editedFirst, "forged text"), serverMs, mallory);
  ASSERT_TRUE(Chat::readByGlobalID(deletedFirst, std::nullopt)) << "the delete left its placeholder";
  ASSERT_TRUE(Chat::readByGlobalID(editedFirst, std::nullopt)) << "the edit left its placeholder";

  // The peer's own messages under those global ids arrive afterwards.
  testlog::LogCapture log;
  const QString topic = QStringLiteral("user/%1/MessageBox").arg(accountName);
  const std::vector<std::pair<qint64, QString>> originals = {{deletedFirst, "kept message"},
                                                             {editedFirst, "original text"}};
  for (const auto& entry : originals) {
    // A plain variable, because the lambda below captures it and C++17 does not let a lambda
    // capture a structured binding. The loop further down has no lambda and can use one.
    const qint64 globalId = entry.first;
    QJsonObject original = edit(peer, globalId, entry.second);
    original["type"] = 0;
    original.remove("edit_global_id");
    inDB([&](Connection& db) {
      servicer->patchReceive_receiveMessageBox({fetched(topic, original, globalId, nextSequence++, serverMs - 2000)},
                                               topic, db);
    });
  }
  for (const auto& [globalId, text] : originals) {
    SCOPED_TRACE(text.toStdString());
    const ChatPtr row = Chat::readByGlobalID(globalId, std::nullopt);
    ASSERT_TRUE(row);
    // Nothing of the placeholder may survive: sender, text, type, visibility and the edited flag
    // must all be those of the arriving message.
    EXPECT_EQ(row->sender, peer);
    EXPECT_EQ(messageOf(row), text);
    EXPECT_EQ(row->messageType, Chat::kTypeText);
    EXPECT_EQ(row->show, 1);
    EXPECT_EQ(row->edited.value_or(0), 0);
  }
  // One line for the delete's placeholder and one for the edit's.
  EXPECT_EQ(log.lines().filter("placeholder of mallory").size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(EditDeleteTest, EditsThatMustNotApplyLeaveNoTrace) {
  // A message deleted for everyone.
  const ChatPtr deleted = shownMessage(peer);
  deleted->messageType = Chat::kTypeHidden;
  // The row is hidden by a direct update, so this part does not depend on the handling of delete
  // envelopes.
  inDB([&](Connection& db) { deleted->updateMsgTypeAndTextAndShowWithDB(db); });
  {
    testlog::LogCapture log;
    receive(edit(peer, *deleted->global_id, "revived"), serverMs);
    EXPECT_TRUE(log.contains("process_EditMessage -- (tr)id:6 -- msgType:400 -- return"));
    EXPECT_EQ(stored(deleted)->messageType, Chat::kTypeHidden);
  }

  // Gone, but listed as deleted for everyone.
  DeletedMessage mark;
  // There is a mark but no row. Without the mark the edit would create a row under this id, as it
  // does for a message that has not arrived yet.
  mark.global_id = 777002;
  mark.is_deleted = true;
  inDB([&](Connection& db) { ASSERT_TRUE(mark.createWithDB(db)); });
  receive(edit(peer, 777002, "revived"), serverMs);
  EXPECT_FALSE(Chat::readByGlobalID(777002, std::nullopt));

  // The account's own edit from another device naming itself as the peer.
  {
    QJsonObject own = edit(accountName, 777003, "to myself");
    // Sender and receiver are both the account, so the envelope names no other side whose room the
    // edit could belong to.
    own["receiver"] = accountName;
    testlog::LogCapture log;
    receive(own, serverMs);
    EXPECT_TRUE(log.contains("error self msg but receiver is self"));
    EXPECT_FALSE(Chat::readByGlobalID(777003, std::nullopt));
  }

  // Without the edited message's id or the new payload.
  const ChatPtr message = shownMessage(peer);
  // The keys are removed one at a time, so each absence has to stop the edit by itself. Both
  // rounds can share the message because neither may change it.
  for (const char* key : {"edit_global_id", "hash_content"}) {
    QJsonObject env = edit(peer, *message->global_id, "half");
    env.remove(QString::fromLatin1(key));
    receive(env, serverMs);
    EXPECT_EQ(messageOf(stored(message)), "hi there") << key;
  }
}

TEST_F(EditDeleteTest, PeersDeleteMarksItsOwnMessagesOnlyAndIsListed) {
  const ChatPtr peersMessage = shownMessage(peer);
  const ChatPtr ownMessage = shownMessage(accountName);
  const qint64 notYetStored = 777010;
  // Read from the network clock before the delete is handled, as the lower bound for the due date
  // checked below.
  const double before = platform::NetworkClock::sharedNetworkClock().now();

  testlog::LogCapture log;
  // One envelope covers three outcomes: a stored message of the sender, an id with no row yet, and
  // a message the sender did not write.
  receive(deletion(peer, {item(*peersMessage->global_id), item(notYetStored), item(*ownMessage->global_id)}), serverMs);

  // Whether a deleted message stays visible depends on a feature switch, so the expected value is
  // read from it instead of being fixed.
  const int shownMark = FeatureControl::instance().showDeleteMsg() ? 1 : 0;
  const ChatPtr marked = stored(peersMessage);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->messageType, Chat::kTypeHidden);
  EXPECT_EQ(marked->show, shownMark);
  // The old payload must be gone from the row; changing the type alone would leave the text in the
  // database.
  EXPECT_FALSE(marked->text().contains("hi there"));
  EXPECT_GE(marked->dueDate.value_or(0), before);

  const ChatPtr placeholder = Chat::readByGlobalID(notYetStored, std::nullopt);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->messageType, Chat::kTypeHidden);
  // The sender comes from the envelope and the remaining details from the item. The sender matters
  // later, when the arriving message is compared with its placeholder.
  EXPECT_EQ(placeholder->sender, peer);
  EXPECT_EQ(placeholder->sendStatus, 1);
  EXPECT_EQ(placeholder->readCount, 0);
  EXPECT_EQ(placeholder->show, shownMark);
  EXPECT_EQ(placeholder->tr_id, 31);
  EXPECT_EQ(placeholder->fromDevice, 2);
  EXPECT_DOUBLE_EQ(placeholder->server_time.value_or(0), itemMs() / 1000.0);
  EXPECT_EQ(placeholder->chatroomId, static_cast<int>(*room->chatRoomId()));

  // The account's message is not the peer's to delete.
  const ChatPtr untouched = stored(ownMessage);
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->messageType, Chat::kTypeText);
  EXPECT_EQ(messageOf(untouched), "hi there");
  EXPECT_FALSE(log.lines().filter(QStringLiteral("process_DeleteMessage -- carol is not the author")).isEmpty());

  // One entry counting every item of the envelope.
  const auto entries = listEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().type, 70);
  EXPECT_EQ(entries.front().sender, peer);
  // The entry points to the first item of the envelope.
  EXPECT_EQ(entries.front().globalId, peersMessage->global_id);
  EXPECT_EQ(entries.front().groupId, 0);
  EXPECT_DOUBLE_EQ(entries.front().time.value_or(0), serverMs / 1000.0);
  // In the interface language's plural form, whatever the system's language.
  EXPECT_EQ(entries.front().content, QStringLiteral("deleted 3 messages"));
  // The counter grows by the number of items, not by the number of entries. All three count: the
  // one marked, the one held by a placeholder and the one refused.
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(accountName), 3);
}

TEST_F(EditDeleteTest, OwnDeleteFromAnotherDeviceIsNotListed) {
  const ChatPtr ownMessage = shownMessage(accountName);
  QJsonObject env = deletion(accountName, {item(*ownMessage->global_id)});
  // The envelope's sender is the account itself, so the receiver has to name the other side of the
  // conversation.
  env["receiver"] = peer;
  receive(env, serverMs);
  EXPECT_EQ(stored(ownMessage)->messageType, Chat::kTypeHidden);
  EXPECT_TRUE(listEntries().empty());

  // A mark for a missing message in a conversation with the account itself ends the delete.
  env = deletion(accountName, {item(777020), item(777021)});
  env["receiver"] = accountName;
  testlog::LogCapture log;
  receive(env, serverMs);
  EXPECT_TRUE(log.contains("error self msg but receiver is self"));
  EXPECT_FALSE(Chat::readByGlobalID(777020, std::nullopt));
  EXPECT_FALSE(Chat::readByGlobalID(777021, std::nullopt));
}

TEST_F(EditDeleteTest, AlbumPhotoIsHiddenOnlyByItsAuthor) {
  // createMedia() gives the object and createWithDB() writes it, so the global id and visibility
  // must be set in between. A delete finds the photo by that id.
  const auto photo = [&](const QString& sender) {
    const AlbumMediaPtr media =
        AlbumMedia::createMedia(QJsonObject{{"file_key", "k"}}, AlbumMedia::kTypeImage,
                                static_cast<int>(*room->chatRoomId()), sender, 3, QStringLiteral("album-2"), 0, false);
    media->global_id = nextGlobalId++;
    media->show = 1;
    inDB([&](Connection& db) { EXPECT_TRUE(media->createWithDB(db)); });
    return media;
  };
  const AlbumMediaPtr peersPhoto = photo(peer);
  const AlbumMediaPtr ownPhoto = photo(accountName);
  // Both photos are in one envelope, so authorship has to be decided for each item and not once
  // for the whole delete.
  receive(deletion(peer, {item(*peersPhoto->global_id), item(*ownPhoto->global_id)}), serverMs);

  inDB([&](Connection& db) {
    EXPECT_EQ(AlbumMedia::readByGlobalId(*peersPhoto->global_id, std::nullopt, db)->show, 0);
    EXPECT_EQ(AlbumMedia::readByGlobalId(*ownPhoto->global_id, std::nullopt, db)->show, 1);
  });
}

TEST_F(EditDeleteTest, DeleteWithoutAnArrayChangesNothing) {
  const ChatPtr message = shownMessage(peer);
  QJsonObject env = deletion(peer, {});
  // Valid JSON, but a single object where an array is expected. It names a stored message of the
  // sender, so the message would be hidden if the object were taken as an item.
  env["delete_msgs"] = MiscUtil::dictionaryToString(item(*message->global_id));
  receive(env, serverMs);
  EXPECT_EQ(stored(message)->messageType, Chat::kTypeText);
  EXPECT_TRUE(listEntries().empty());
}

}  // namespace

namespace {

// The secret base carries the account's own edits; an edit published there by anyone else must
// not pass as one of the account's.
TEST_F(EditDeleteTest, EditClaimingToBeOwnFromAnotherSenderIsDropped) {
  // No row has this id. An accepted edit would therefore create one, which makes the missing row
  // below a real sign that the edit was dropped.
  QJsonObject env = edit(peer, 777030, "planted");
  env["receiver"] = QStringLiteral("dave");
  const QString topic = QStringLiteral("user/%1/SecretBase").arg(accountName);
  testlog::LogCapture log;
  inDB([&](Connection& db) {
    // No separate service sender is given, so the envelope and the service do not disagree. The
    // drop has to come from the rule that a message in this box is the account's own.
    servicer->patchReceive_receiveSecretbaseMessage({fetched(topic, env, 50990, 991, serverMs)}, topic, db);
  });
  EXPECT_FALSE(Chat::readByGlobalID(777030, std::nullopt));
  EXPECT_TRUE(log.contains("process_EditMessage -- own message from carol -- drop"));
}

}  // namespace
