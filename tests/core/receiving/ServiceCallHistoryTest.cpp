// The call histories the service posts when a newer-generation call ends. alice calls bob over the
// service's signalling calls in four ways (answered and hung up, declined, cancelled, rung out);
// each account's engine then fetches its box with the real receive servicer, and each call leaves
// one call record in the one-to-one chat with the status of that side and the duration as a clock.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/StringUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"

namespace {

// Passed to hangUpCall as the side that hangs up. The number goes with the account: alice hangs up
// with 0, bob with 1.
constexpr int kCaller = 0;
constexpr int kCallee = 1;
const QString kOffer = QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}");
const QString kAnswer = QStringLiteral("{\"type\":\"answer\",\"sdp\":\"v=0\"}");

enum class Ending { AnsweredAndHungUpByCaller, DeclinedByCallee, CancelledByCaller, RangOut };

struct Case {
  const char* name;
  Ending ending;
  int aliceStatus;  // the caller's record
  int bobStatus;    // the callee's record
};

// The two statuses only tell the endings apart as a pair. Alice's 3 stands for both declined and
// rang out, and bob's 2 for both cancelled and rang out, so checking one side alone would let two
// endings be mixed up.
const Case kCases[] = {
    {"answered", Ending::AnsweredAndHungUpByCaller, 4, 4},
    {"declined", Ending::DeclinedByCallee, 3, 1},
    {"cancelled", Ending::CancelledByCaller, 0, 2},
    {"rang out", Ending::RangOut, 3, 2},
};

class ServiceCallHistoryTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    // Made first: it registers itself when made, and the payload handlers reach it.
    IMManager::instance();
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be looked at here before the emulator and the databases are used.
    if (HasFatalFailure()) return;
    for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")})
      jwt[account] = emulator->control("issueJwt", {{"name", account}}).toString();
    // Each is the other's friend: histories with anyone else are dropped.
    befriend(QStringLiteral("alice"), QStringLiteral("bob"));
    befriend(QStringLiteral("bob"), QStringLiteral("alice"));
    // Has to come before the first engine start below, because the engines here are meant to fetch
    // with the real servicer rather than a test double.
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(
        QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
        [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    // A device's first check only learns where its account stands: each takes it before the calls.
    for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
      signIn(account);
      // The returned engine is tested and let go; the test starts another for each account once
      // the calls have been made. The accounts take turns in one process, which is why the system
      // is cleared before the next one signs in.
      ASSERT_TRUE(startEngineUntilIdle(account));
      DNMRIMSystem::defaultIMSystem().clear();
    }
  }

  // Writes the contact row straight into the account's own database, so friendship is one-sided
  // until it is called a second time with the names swapped. It returns void because ASSERT_*
  // leaves a function without a value.
  static void befriend(const QString& account, const QString& peer) {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    ASSERT_TRUE(queue);
    // Carried out of the lambda so that the assertion ends befriend itself and not just the
    // database block.
    bool done = false;
    queue->inDatabase([&](database::Connection& db) {
      done =
          db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, favorite, block, "
                                          "mute) VALUES (?, ?, 1, 0, 0, 0)"),
                           {peer, peer});
    });
    ASSERT_TRUE(done);
  }

  // Runs one API call to its completion and hands back the reply body. A status other than 1 is
  // recorded without stopping, since a function that returns a value cannot use ASSERT_*; the test
  // checks HasFailure() after placing the calls.
  QJsonObject signal(const std::function<void(api::DataCompletion)>& call) {
    const apitest::CallResult result = run(call);
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << QJsonDocument(result.data.object()).toJson().constData();
    return result.data.object();
  }

  // Asks the emulator anew at each call, which is what lets placeCall poll it for a state. An
  // unknown room gives an empty object, whose fields then read as an empty string or 0 and so fail
  // the callers' expectations.
  QJsonObject roomOf(const QString& roomId) {
    for (const QJsonValue r : emulator->control("bvcall.rooms").toArray())
      if (r["roomId"].toString() == roomId) return r.toObject();
    return {};
  }

  // One call of alice to bob that ends the case's way; its room id.
  QString placeCall(Ending ending) {
    // The local has the namespace's name. This compiles because a name before :: is looked up
    // among namespaces and types, not variables; further down in this function api means the
    // object.
    auto& api = api::AccountSysAPI::instance();
    const QJsonObject invited = signal([&](auto c) {
      api.inviteCall("alice", jwt["alice"], "bob", kOffer, uuidOf("alice"), "video", false, false, c);
    });
    const QString roomId = invited["data"]["roomId"].toString();
    EXPECT_FALSE(roomId.isEmpty());
    switch (ending) {
      case Ending::AnsweredAndHungUpByCaller: {
        signal([&](auto c) { api.acceptCall("bob", jwt["bob"], roomId, kAnswer, uuidOf("bob"), false, false, c); });
        // The call lasts a second at least, so that its duration is not zero.
        const qint64 accepted = qint64(roomOf(roomId)["calleeAcceptedTime"].toDouble());
        EXPECT_GT(accepted, 0);
        // Waits on the wall clock, counted from the accept time the service stored: accepted at
        // 1700000000000, the hang-up comes at 1700000001100 or later. The 100 ms above a full
        // second keep the span over the 1000 ms that the test demands.
        testsupport::spinUntil([&] { return QDateTime::currentMSecsSinceEpoch() >= accepted + 1100; }, 5000);
        signal([&](auto c) { api.hangUpCall("alice", jwt["alice"], roomId, kCaller, c); });
        break;
      }
      case Ending::DeclinedByCallee:
        // Declining and cancelling are the same request on a call nobody has accepted. Who sends
        // it, with which side number, makes the difference.
        signal([&](auto c) { api.hangUpCall("bob", jwt["bob"], roomId, kCallee, c); });
        break;
      case Ending::CancelledByCaller:
        signal([&](auto c) { api.hangUpCall("alice", jwt["alice"], roomId, kCaller, c); });
        break;
      case Ending::RangOut:
        // Nobody acts here, so the service has to end the room by itself. That fits into the 10
        // seconds because the test shortens the ring time to 300 ms beforehand.
        EXPECT_TRUE(testsupport::spinUntil([&] { return roomOf(roomId)["state"].toString() == "ended"; }, 10000));
        break;
    }
    EXPECT_EQ(roomOf(roomId)["state"].toString(), "ended");
    return roomId;
  }

  // The call records of the account's chat with the peer, by their key.
  static QMap<QString, ChatPtr> callRecords(const QString& account, const QString& peer) {
    // Stays empty when the account has no database queue or no room with the peer yet, so the
    // function can be polled while records are still being stored.
    QMap<QString, ChatPtr> out;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    if (!queue) return out;
    queue->inDatabase([&](database::Connection& db) {
      const ChatRoomPtr room = ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson, db);
      if (!room || !room->chatRoomId()) return;
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? AND msg_type = ?"),
                                {*room->chatRoomId(), Chat::kTypeCall});
      while (rs.next()) {
        const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
        // The map key is the room id and the call time joined by a dash, which the test rebuilds
        // from the posted history to find the record of a given call.
        if (row) out.insert(row->hashContentKey, row);
      }
    });
    return out;
  }

  QMap<QString, QString> jwt;
};

TEST_F(ServiceCallHistoryTest, BothSidesGetOneCallRecordWithTheirStatusAndTheDuration) {
  // Must be set before the calls are placed. It holds for the other three as well, which is no
  // trouble as they are answered or hung up right after the invitation.
  emulator->control("bvcall.setRingTime", {{"ms", 300}});
  // The pointers lead into the static kCases table and stay valid for the whole test. The room id
  // ties a case to its posted history and to both accounts' records.
  QMap<QString, const Case*> byRoom;
  for (const Case& c : kCases) byRoom.insert(placeCall(c.ending), &c);
  ASSERT_FALSE(HasFailure());

  // What the service posted: one history per call, with the room's start and the answered span.
  QMap<QString, QJsonObject> posted;
  for (const QJsonValue h : emulator->control("callhistory.posted").toArray())
    posted.insert(h["roomId"].toString(), h.toObject());
  ASSERT_EQ(posted.size(), int(std::size(kCases)));

  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    SCOPED_TRACE(account.toStdString());
    signIn(account);
    const auto web = startEngineUntilIdle(account);
    ASSERT_TRUE(web);
    web->checkAndUpdateMessage();
    ASSERT_TRUE(waitFetchIdle(*web));
    const QString peer = account == "alice" ? QStringLiteral("bob") : QStringLiteral("alice");
    QMap<QString, ChatPtr> records;
    // Records may be written after the fetch has gone idle, hence the polling. The lambda keeps
    // its last snapshot in records, so the exact count below also catches a fifth record that was
    // there by then.
    EXPECT_TRUE(testsupport::spinUntil([&] { return (records = callRecords(account, peer)).size() >= 4; }, 15000));
    ASSERT_EQ(records.size(), int(std::size(kCases)));
    for (auto it = byRoom.constBegin(); it != byRoom.constEnd(); ++it) {
      const Case& c = **it;
      SCOPED_TRACE(c.name);
      const QJsonObject history = posted.value(it.key());
      const qint64 callTime = qint64(history["callTime"].toDouble());
      EXPECT_EQ(callTime, qint64(roomOf(it.key())["callerStartTime"].toDouble()));
      // A room r1 started at 1700000000000 is looked up as "r1-1700000000000". A record stored
      // with another start time is therefore not found and fails the next assertion.
      const ChatPtr row = records.value(QStringLiteral("%1-%2").arg(it.key()).arg(callTime));
      ASSERT_TRUE(row) << "no record under the call's key";
      EXPECT_EQ(row->sendStatus, account == "alice" ? c.aliceStatus : c.bobStatus);
      EXPECT_EQ(row->sender, QStringLiteral("alice")) << "the caller is the record's sender";
      EXPECT_EQ(row->show, 1);
      const qint64 durationMs = qint64(history["duration"].toDouble());
      if (c.ending == Ending::AnsweredAndHungUpByCaller) {
        EXPECT_TRUE(history["isCalleeAcceptCall"].toBool());
        EXPECT_EQ(history["hangup"].toString(), "alice");
        EXPECT_GE(durationMs, 1000);
        EXPECT_LT(durationMs, 60000);
        // The division drops the part of a second: 1100 ms becomes 1. The line below checks the
        // text without the helper, and passes for one to nine seconds.
        EXPECT_EQ(row->text(), foundation::durationClockText(durationMs / 1000));
        EXPECT_TRUE(row->text().startsWith("00:0") && row->text() != "00:00") << row->text().toStdString();
      } else {
        EXPECT_FALSE(history["isCalleeAcceptCall"].toBool());
        EXPECT_EQ(durationMs, 0);
        // Names the account that ended the call. A call that rang out was ended by nobody, so the
        // field is empty there.
        EXPECT_EQ(history["hangup"].toString(), c.ending == Ending::DeclinedByCallee    ? "bob"
                                                : c.ending == Ending::CancelledByCaller ? "alice"
                                                                                        : "");
        EXPECT_EQ(row->text(), "00:00");
      }
    }
    DNMRIMSystem::defaultIMSystem().clear();
  }
}

// Here the room is ended by a control command with a reason, not by a participant or the ring
// time. Such a room must reach the ended state like the others and yet leave no history.
TEST_F(ServiceCallHistoryTest, ARoomTheServiceRemovedPostsNoHistory) {
  auto& api = api::AccountSysAPI::instance();
  const QJsonObject invited = signal(
      [&](auto c) { api.inviteCall("alice", jwt["alice"], "bob", kOffer, uuidOf("alice"), "audio", false, false, c); });
  const QString roomId = invited["data"]["roomId"].toString();
  ASSERT_FALSE(roomId.isEmpty());
  emulator->control("bvcall.end", {{"roomId", roomId}, {"reason", "closed"}});
  EXPECT_EQ(roomOf(roomId)["state"].toString(), "ended");
  EXPECT_TRUE(emulator->control("callhistory.posted").toArray().isEmpty());
  // A sequence of 0 shows that nothing was put in bob's box, which the list of posted histories
  // alone would not prove.
  const QJsonObject box = emulator->control("message.box", {{"account", "bob"}}).toObject();
  EXPECT_EQ(box["seq"].toInt(), 0);
}

}  // namespace
