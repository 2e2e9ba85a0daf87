// Publishing one-to-one rows against the emulator: the envelope as the peer's box receives it
// (decrypted again), wire types and edit keys, the status ladder and due date after the service
// confirmed a row, and batch publishing with its stops, wire types, album photos and burn timer.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "LogCapture.h"
#include "PublishToBobTestSupport.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"

namespace {

using sendtest::decodeEnvelope;
using sendtest::keysOf;
using sendtest::now;
using sendtest::SendTest;

class PublishTest : public sendtest::PublishToBobTest {
 protected:
  static void setReadToDelete(const ChatPtr& row, qint64 seconds) {
    row->readToDeleteTime = seconds;
    row->update();
  }
  static void setLifetime(const ContactPtr& contact, qint64 seconds) {
    contact->msgDeleteTime = seconds;
    contact->updateMsgDeleteTime();
  }
  static QJsonObject fakeCipher() {
    return {{"chiperText", "c"}, {"hashID", 5}, {"hashContentKey", "k"}, {"encodeType", 2}};
  }

  // Runs a batch and waits for its first completion; answers (success, text).
  std::pair<bool, QString> publishBatch(const QList<PersistentIMManager::RowPtr>& rows, std::optional<qint64> roomId) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto result = std::make_shared<std::pair<bool, QString>>();
    manager().publishChatsToServer(rows, roomId, true, [calls, result](bool success, const QString& text) {
      if (calls->fetch_add(1) == 0) *result = {success, text};
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return calls->load() > 0; }, 30000));
    return *result;
  }
};

TEST_F(PublishTest, ATextReachesThePeerInTheEnvelopeAndClimbsToSent) {
  const qint64 keyDate = 1700000000123;
  ASSERT_TRUE(AccountPreferenceManager::instance().setDefaultKeyCreateDate(keyDate, QStringLiteral("alice")));
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  // A time with a fraction of a millisecond: "time" is written with "%.0f".
  const double wholeSecond = std::floor(now());
  const double time = wholeSecond + 0.4567;
  const ChatPtr row = ownRow(bob, 0, 1, {{"msg", "hi bob"}, {"local_path", "/tmp/x"}}, time);
  setReadToDelete(row, 30);

  manager().publishChatToServer(row, bob->chatRoomId(), true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bobsEnvelopes().size() == 1; }));
  const QJsonObject envelope = bobsEnvelopes().first();

  EXPECT_EQ(keysOf(envelope), sendtest::kEnvelopeKeys);
  EXPECT_EQ(envelope.value("type").toInt(), 0);
  EXPECT_EQ(envelope.value("id").toInteger(), *row->chatId());
  EXPECT_EQ(envelope.value("time").toString(), QString::number(static_cast<qint64>(wholeSecond) * 1000 + 457));
  EXPECT_EQ(envelope.value("user_id").toString(), "alice");
  EXPECT_EQ(envelope.value("display_name").toString(), "Alice A");
  EXPECT_EQ(envelope.value("hash_type").toInt(), 2);
  EXPECT_EQ(envelope.value("hash_id").toInteger(), 222);
  EXPECT_EQ(envelope.value("from").toInt(), 1);
  EXPECT_EQ(envelope.value("receiver").toString(), "bob");
  EXPECT_EQ(envelope.value("uuid").toString(), uuidOf("alice"));
  EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(), 30000.0);
  EXPECT_EQ(envelope.value("duplicate_check_mode").toInt(), 1);
  EXPECT_EQ(envelope.value("default_key_create_date").toInteger(), keyDate);
  const QString sendTime = envelope.value("send_time").toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(sendTime).hasMatch()) << sendTime.toStdString();
  EXPECT_NEAR(sendTime.toDouble() / 1000, now(), 120);
  // Only the payload's known keys travel, and bob's key opens it.
  EXPECT_EQ(decodeEnvelope(envelope, bobKey), QStringLiteral("{\"msg\":\"hi bob\"}"));

  // The confirmed row is handed to the interface once its status and due date are written.
  ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*row->chatId()); }));
  const ChatPtr sent = reread(row);
  EXPECT_EQ(sent->sendStatus.value_or(-1), 2);
  EXPECT_TRUE(sent->global_id);
  ASSERT_TRUE(sent->dueDate);
  EXPECT_NEAR(*sent->dueDate, now() + InAppSettingManager::getDefaultDeleteMsgCountTime(), 120);
  EXPECT_TRUE(hooks->duedate().contains(*row->chatId()));
}

TEST_F(PublishTest, TheWireTypeAndReadToDeleteTimeFollowTheKind) {
  struct Case {
    int kind;
    int wireType;
    double readToDelete;
  };
  const Case cases[] = {{0, 0, 30000},     {2, 0, 30000}, {9, 0, 30000}, {30, 30, 30000},
                        {200, 200, 30000}, {700, 700, 0}, {701, 701, 0}, {702, 702, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto row = std::make_shared<Chat>();
    row->setID(41);
    row->messageType = c.kind;
    row->time = 1700000000;
    row->readToDeleteTime = 30;
    row->setText(QStringLiteral("{\"feedback_msg_owner\":\"carol\"}"));
    const QJsonObject envelope = manager().singleEnvelope(row, bob, fakeCipher(), false);
    EXPECT_EQ(envelope.value("type").toInt(), c.wireType);
    EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(), c.readToDelete);
    EXPECT_EQ(envelope.value("time").toString(), "1700000000000");
    EXPECT_EQ(envelope.value("uuid").toString(), "");
    // Only a reaction names the owner of what it reacts to.
    EXPECT_EQ(envelope.contains("feedback_msg_owner"), c.kind == 200);
    if (c.kind == 200) {
      EXPECT_EQ(envelope.value("feedback_msg_owner").toString(), "carol");
    }
  }

  auto reaction = std::make_shared<Chat>();
  reaction->messageType = 200;
  reaction->setText(QStringLiteral("{\"feedback_type\":1}"));
  EXPECT_FALSE(manager().singleEnvelope(reaction, bob, fakeCipher(), false).contains("feedback_msg_owner"));
}

TEST_F(PublishTest, AnEditNamesTheRowAsItsAuthorDidAndCarriesTheEditKeys) {
  struct Case {
    const char* name;
    int fromDevice;
    QString sender;
    std::optional<qint64> globalId;
    qint64 id;
  };
  const Case cases[] = {
      {"own row from another device", 0, "alice", 900, 77},
      {"own row from this device", 1, "alice", std::nullopt, 41},
      {"bob's row", 0, "bob", 901, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = std::make_shared<Chat>();
    row->setID(41);
    row->tr_id = 77;
    row->messageType = 0;
    row->sender = c.sender;
    row->fromDevice = c.fromDevice;
    row->global_id = c.globalId;
    row->time = 1700000000;
    const QJsonObject envelope = manager().singleEnvelope(row, bob, fakeCipher(), true);
    EXPECT_EQ(envelope.value("type").toInt(), 71);
    EXPECT_EQ(envelope.value("duplicate_check_mode").toInt(), 0);
    EXPECT_EQ(envelope.value("msg_from").toInt(-1), c.fromDevice);
    EXPECT_EQ(envelope.value("id").toInteger(), c.id);
    EXPECT_EQ(envelope.contains("edit_global_id"), c.globalId.has_value());
    if (c.globalId) {
      EXPECT_EQ(envelope.value("edit_global_id").toInteger(), *c.globalId);
    }
  }
  // The same row not edited keeps its own id and none of the edit keys.
  auto row = std::make_shared<Chat>();
  row->setID(41);
  row->tr_id = 77;
  row->fromDevice = 0;
  row->sender = QStringLiteral("alice");
  const QJsonObject plain = manager().singleEnvelope(row, bob, fakeCipher(), false);
  EXPECT_EQ(plain.value("id").toInteger(), 41);
  EXPECT_FALSE(plain.contains("msg_from"));
  EXPECT_EQ(plain.value("duplicate_check_mode").toInt(), 1);
}

TEST_F(PublishTest, AConfirmationClimbsOnceWithTheDueDateOfThePeer) {
  const ChatRoomPtr bot = botRoom();
  ASSERT_TRUE(bot);
  const double defaultLifetime = InAppSettingManager::getDefaultDeleteMsgCountTime();
  struct Case {
    const char* name;
    ChatRoomPtr room;
    int kind;
    int status;
    qint64 contactLifetime;
    int expectedStatus;
    std::optional<double> lifetime;  // none: no due date is set
  };
  const Case cases[] = {
      {"text to a bot", bot, 0, 1, 0, 4, defaultLifetime},
      {"text to a person with a contact lifetime", bob, 0, 1, 3600, 2, 3600},
      {"text to a person without one", bob, 0, 1, 0, 2, defaultLifetime},
      {"a row already sent", bob, 0, 2, 0, 2, std::nullopt},
      {"a pin at 0", bob, 30, 0, 0, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLifetime(c.room->ownContact, c.contactLifetime);
    testlog::LogCapture log;
    const ChatPtr row = ownRow(c.room, c.kind, c.status, {{"msg", c.name}, {"global_id", 5}});
    manager().publishChatToServer(row, c.room->chatRoomId(), false);
    ASSERT_TRUE(log.waitFor(QStringLiteral("publish chat to messagebox server completed %1").arg(*row->chatId())));
    // A row that climbs is handed to the interface last.
    if (c.expectedStatus != c.status) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*row->chatId()); }));
    }
    const ChatPtr confirmed = reread(row);
    EXPECT_EQ(confirmed->sendStatus.value_or(-1), c.expectedStatus);
    EXPECT_TRUE(confirmed->global_id);
    if (c.lifetime) {
      ASSERT_TRUE(confirmed->dueDate);
      EXPECT_NEAR(*confirmed->dueDate, now() + *c.lifetime, 120);
    } else {
      EXPECT_FALSE(confirmed->dueDate);
    }
  }
  EXPECT_EQ(botsEnvelopes().size(), 1);
  EXPECT_EQ(bobsEnvelopes().size(), 4);
}

TEST_F(PublishTest, AnExpiredRowOrAMissingPeerIsNotPublished) {
  testlog::LogCapture log;
  const ChatPtr expired = ownRow(bob, 0, 1, {{"msg", "late"}}, now() - 400);
  manager().publishChatToServer(expired, bob->chatRoomId(), true);
  const ChatPtr lost = ownRow(bob, 0, 1, {{"msg", "nowhere"}});
  manager().publishChatToServer(lost, 987654, true);
  ASSERT_TRUE(log.waitFor(QStringLiteral("1v1 publishMessage room is nil, or contact nil")));
  runOn(manager().internalQueue(), [] {});
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/")).isEmpty());
  EXPECT_EQ(reread(expired)->sendStatus, 1);
  EXPECT_EQ(reread(lost)->sendStatus, 1);
}

TEST_F(PublishTest, ABatchStopsAtAnExpiredRowAndSendsMediaAsTheirWireTypes) {
  const ChatPtr voice = ownRow(bob, 3, 1, {{"voice_key", "v1"}, {"voice_duration", 2.5}, {"voice_path", "/tmp/v"}});
  const ChatPtr image = ownRow(bob, 2, 2, {{"thumb_key", "t1"}, {"image_key", "i1"}});
  const ChatPtr sticker = ownRow(bob, 33, 0, {{"sticker_id", "s1"}});
  setReadToDelete(sticker, 10);
  const ChatPtr expired = ownRow(bob, 0, 1, {{"msg", "late"}}, now() - 400);
  const ChatPtr after = ownRow(bob, 0, 1, {{"msg", "after"}});

  const auto [success, text] = publishBatch({voice, image, sticker, expired, after}, bob->chatRoomId());
  EXPECT_TRUE(success);
  EXPECT_EQ(text, "success");

  const QList<QJsonObject> envelopes = bobsEnvelopes();
  ASSERT_EQ(envelopes.size(), 3);
  const int wireTypes[] = {5, 4, 33};
  const ChatPtr sent[] = {voice, image, sticker};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keysOf(envelopes[i]), sendtest::kEnvelopeKeys);
    EXPECT_EQ(envelopes[i].value("type").toInt(), wireTypes[i]);
    EXPECT_EQ(envelopes[i].value("from").toInt(-1), 0);
    EXPECT_EQ(envelopes[i].value("id").toInteger(), *sent[i]->chatId());
    EXPECT_EQ(envelopes[i].value("hash_id").toInteger(), 222);
  }
  EXPECT_EQ(envelopes[2].value("read_to_delete_millisecond").toDouble(), 10000.0);
  // The voice payload is the wire form of its media info: no local path, milliseconds.
  const QJsonObject voicePayload = QJsonDocument::fromJson(decodeEnvelope(envelopes[0], bobKey).toUtf8()).object();
  EXPECT_EQ(voicePayload.value("voice_key").toString(), "v1");
  EXPECT_EQ(voicePayload.value("voice_duration").toInteger(), 2500);
  EXPECT_FALSE(voicePayload.contains("voice_path"));

  // Each sent row reached its kind's finished status with a due date; the others wait.
  const int finished[] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ChatPtr row = reread(sent[i]);
    EXPECT_EQ(row->sendStatus.value_or(-1), finished[i]);
    EXPECT_TRUE(row->dueDate);
    EXPECT_TRUE(hooks->updated().contains(*sent[i]->chatId()));
  }
  EXPECT_EQ(reread(expired)->sendStatus, 1);
  EXPECT_EQ(reread(after)->sendStatus, 1);
  EXPECT_FALSE(reread(after)->global_id);
}

TEST_F(PublishTest, ABatchWithoutRowsPeerOrAnythingToSendIsRefused) {
  EXPECT_EQ(publishBatch({}, bob->chatRoomId()), std::make_pair(false, QStringLiteral("send chats empty")));
  const ChatPtr row = ownRow(bob, 0, 1, {{"msg", "x"}});
  EXPECT_EQ(publishBatch({row}, 987654),
            std::make_pair(false, QStringLiteral("1v1 publishMessage room is nil, or contact nil")));
  // Nothing left to send once the first row stopped the batch: refused too, not left unanswered.
  const ChatPtr expired = ownRow(bob, 0, 1, {{"msg", "late"}}, now() - 400);
  EXPECT_EQ(publishBatch({expired, row}, bob->chatRoomId()),
            std::make_pair(false, QStringLiteral("send chats nothing to send")));
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/")).isEmpty());
}

TEST_F(PublishTest, ABatchRowToABotFinishesAtFourAndStartsItsBurnTimer) {
  const ChatRoomPtr bot = botRoom();
  ASSERT_TRUE(bot);
  const ChatPtr row = ownRow(bot, 0, 1, {{"msg", "burn"}});
  setReadToDelete(row, 30);
  const auto [success, text] = publishBatch({row}, bot->chatRoomId());
  EXPECT_TRUE(success);
  const ChatPtr finished = reread(row);
  EXPECT_EQ(finished->sendStatus.value_or(-1), 4);
  ASSERT_TRUE(finished->burnTime);
  EXPECT_NEAR(*finished->burnTime, now() + 30, 120);
  ASSERT_TRUE(finished->dueDate);
  EXPECT_EQ(*finished->dueDate, *finished->burnTime);
  EXPECT_EQ(finished->show.value_or(-1), 1);
  EXPECT_GE(hooks->duedate().count(*row->chatId()), 2);
  ASSERT_EQ(botsEnvelopes().size(), 1);
  EXPECT_EQ(botsEnvelopes().first().value("hash_type").toInt(), 5);
  EXPECT_EQ(decodeEnvelope(botsEnvelopes().first(), botKey), QStringLiteral("{\"msg\":\"burn\"}"));
}

TEST_F(PublishTest, ABatchRowTheServiceDidNotTakeKeepsItsStatus) {
  emulator->respond({{"prefix", "/message/send_message/"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  const ChatPtr textRow = ownRow(bob, 0, 1, {{"msg", "wait"}});
  const ChatPtr gif = ownRow(bob, 7, 0, {{"gif_key", "g1"}});
  auto statuses = std::make_shared<QList<int>>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  manager().publishChatsToServer({textRow, gif}, bob->chatRoomId(), true, [=](bool, const QString&) {
    if (calls->load() == 0)
      *statuses = {reread(textRow)->sendStatus.value_or(-1), reread(gif)->sendStatus.value_or(-1)};
    calls->fetch_add(1);
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->load() > 0; }, 30000));
  EXPECT_EQ(*statuses, (QList<int>{1, 0}));
  EXPECT_FALSE(reread(textRow)->dueDate);
}

TEST_F(PublishTest, AnAlbumPhotoGoesOutAsAnImageAndTheAlbumRowTakesItsServerTime) {
  const ChatPtr album = ownRow(bob, 9, 3, {});
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  AlbumMediaPtr item;
  ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) {
    album->unique_id = QStringLiteral("F_0_X");
    album->updateUniqueId(db);
    item = AlbumMedia::createMedia({{"thumb_key", "t1"}, {"image_key", "i1"}}, 2, static_cast<int>(*bob->chatRoomId()),
                                   QStringLiteral("alice"), 2, QStringLiteral("F_0_X"), 0, false);
    ASSERT_TRUE(item->createWithDB(db));
  }));
  ASSERT_TRUE(item);

  const auto [success, text] = publishBatch({item}, bob->chatRoomId());
  EXPECT_TRUE(success);
  const QList<QJsonObject> envelopes = bobsEnvelopes();
  ASSERT_EQ(envelopes.size(), 1);
  QStringList albumKeys = sendtest::kEnvelopeKeys;
  albumKeys.removeOne("read_to_delete_millisecond");
  EXPECT_EQ(keysOf(envelopes[0]), albumKeys);
  EXPECT_EQ(envelopes[0].value("type").toInt(), 4);
  EXPECT_EQ(envelopes[0].value("from").toInt(-1), 0);
  EXPECT_EQ(envelopes[0].value("id").toInteger(), *item->chatId());
  EXPECT_EQ(envelopes[0].value("uuid").toString(), LoginManager::instance().loginUUID());
  EXPECT_EQ(decodeEnvelope(envelopes[0], bobKey), item->text());

  const AlbumMediaPtr sentItem = AlbumMedia::read(*item->chatId());
  ASSERT_TRUE(sentItem && sentItem->server_time);
  EXPECT_EQ(sentItem->sendStatus.value_or(-1), 3);
  const ChatPtr albumRow = reread(album);
  ASSERT_TRUE(albumRow->server_time);
  EXPECT_EQ(*albumRow->server_time, *sentItem->server_time);
}

TEST_F(PublishTest, TheFinishedStatusOfEachKind) {
  const std::pair<int, int> table[] = {{0, 2},  {2, 3},  {3, 2}, {6, 4},  {8, 2},
                                       {33, 1}, {34, 1}, {7, 0}, {30, 0}, {200, 0}};
  for (const auto& [kind, status] : table) {
    auto row = std::make_shared<Chat>();
    row->messageType = kind;
    EXPECT_EQ(PersistentIMManager::getSendStatusFinishSending(row), status) << kind;
  }
  EXPECT_EQ(PersistentIMManager::getSendStatusFinishSending(nullptr), 0);
}

}  // namespace
