// What the web socket's servicer does with each pushed frame: triggers, read receipts, user
// notifies, typing notices, announcements, kanban and draft events. Frames are handed to the
// servicer the way its socket hands them over; the connection itself is tested elsewhere.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/Connection.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;

// Records the area calls the draft event reaches.
class RecordingDraftArea : public DNMRIMWebServicerArea {
 public:
  explicit RecordingDraftArea(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void receiveAppDidBecomeActive(const platform::Notification&) override {}
  void readTimerAction() override {}
  // Serialises the event as compact JSON so a test can compare the whole draft as one string.
  // `toArray()` gives an empty array for a value that is no array, so such an event would be
  // journaled as "draft []".
  void handleDraftWSEvent(const QJsonValue& event) override {
    journal_->add(QStringLiteral("draft %1")
                      .arg(QString::fromUtf8(QJsonDocument(event.toArray()).toJson(QJsonDocument::Compact))));
  }

 private:
  std::shared_ptr<Journal> journal_;
};

// Stands in for the call layer and writes each call it gets into the journal. The fetch is
// answered from inside the request, so a test sees the complete exchange in order without waiting
// for a network reply.
class RecordingCalls : public engine::SocketCallSignals {
 public:
  explicit RecordingCalls(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  // Only `msg` of the nested payload is journaled, which is enough to tell that the event arrived
  // with its content. A missing payload or `msg` would leave the text after "call push " empty.
  void bvCallIncomingCallFromPushWithDict(const QJsonObject& event) override {
    journal_->add(QStringLiteral("call push %1").arg(event.value("payload").toObject().value("msg").toString()));
  }
  void getIncomingCallWithUserId(const QString& account, const QString& token,
                                 IncomingCallCompletion completion) override {
    journal_->add(QStringLiteral("call fetch %1").arg(account));
    // The completion runs before this method returns, so whatever the servicer does with the reply
    // is journaled directly after "call fetch". The reply is the fixed text "invite", which is why
    // an accepted fetch ends in "call invite invite".
    completion(code, QString(), QVariant(QStringLiteral("invite")));
  }
  void handleSingnalInviteResponse(const QVariant& reply) override {
    journal_->add(QStringLiteral("call invite %1").arg(reply.toString()));
  }
  // Result code given to the fetch completion. With 1 the servicer passes the reply on to
  // `handleSingnalInviteResponse`; a test sets another value, such as 3, to play a refusal.
  qint64 code = 1;

 private:
  std::shared_ptr<Journal> journal_;
};

// Signs bob in and gives his servicer recorders on every side. They share one journal, so an
// expected list checks what was called, in which order across the recorders, and that nothing else
// happened.
class SocketDispatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base `SetUp` leaves only that function, so the failure has to be
    // checked here before anything is built on it.
    if (HasFatalFailure()) return;
    signIn(QStringLiteral("bob"));
    useRecordingReceiver();
    useRecordingRetained();
    // The lambdas below capture this shared pointer instead of the fixture, so the journal lives
    // as long as any of them is kept.
    auto journal = this->journal;
    // Registered before the engine starts and before the servicer is made below, so the recording
    // area is already on offer when either of them asks for a draft area.
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Draft, [journal](DNMRIMWebServicer&) {
      return std::make_shared<RecordingDraftArea>(journal);
    });
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    servicer = std::make_shared<BVSocketServicer>();
    servicer->setUserName(QStringLiteral("bob"));
    servicer->setToken(tokenOf(QStringLiteral("bob")));
    servicer->setUser_id(LoginManager::instance().user_id());
    // The cases send this same uuid to mean "read on this device"; any other uuid means another
    // device of bob.
    servicer->setUuid(uuidOf(QStringLiteral("bob")));
    calls = std::make_shared<RecordingCalls>(journal);
    BVSocketServicer::setCallSignals(calls);
    // The device id is fixed to "device-7", the value the clear and logout cases aim at. The flag
    // `force` is printed as a number, hence the 1 in "broken link bob 1".
    BVSocketServicer::setSessionActions(
        {[] { return QStringLiteral("device-7"); },
         [journal](const QString& account) { journal->add(QStringLiteral("server logout %1").arg(account)); },
         [journal](const QString& account, bool force) {
           journal->add(QStringLiteral("broken link %1 %2").arg(account).arg(force));
         }});
    for (const QString& name : {foundation::kReceiveMessageBoxNotification, foundation::kUserTypingNotification,
                                foundation::kGroupTypingNotification, foundation::kKanbanWebSocketNotification}) {
      tokens << platform::NotificationCenter::defaultCenter().addObserver(
          name, {}, nullptr, [journal](const platform::Notification& n) {
            QStringList info;
            // A `QVariantMap` iterates in key order and capitals sort before small letters, so a
            // group typing notice reads "K_USER_ID=4242,groupID=77" whatever order the servicer
            // filled it in.
            for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
              info << it.key() + QLatin1Char('=') + it.value().toString();
            // A kanban notice carries the whole event as a map, of which only `kind` is journaled.
            // Other objects are turned into text directly, and a notice without an object leaves
            // an empty place between two spaces.
            const QString object = n.object.metaType().id() == QMetaType::QVariantMap
                                       ? n.object.toMap().value("kind").toString()
                                       : n.object.toString();
            journal->add(QStringLiteral("posted %1 %2 %3").arg(n.name, object, info.join(QLatin1Char(','))));
          });
    }
    // Drops whatever signing in and starting the engine journaled, so that a test begins with an
    // empty list.
    journal->clear();
  }
  void TearDown() override {
    for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    // The call signals and session actions are static to the servicer class. They are reset here
    // so that the recorders of this test don't serve the next one.
    BVSocketServicer::setCallSignals(nullptr);
    BVSocketServicer::setSessionActions({});
    EngineTest::TearDown();
  }
  // A string payload goes out untouched, which lets a case send text that isn't JSON. Anything
  // else is taken as an object, so an array passed here would become "{}".
  void push(const QString& topic, const QJsonValue& payload) {
    const QString text = payload.isString()
                             ? payload.toString()
                             : QString::fromUtf8(QJsonDocument(payload.toObject()).toJson(QJsonDocument::Compact));
    servicer->receiveMQTTMessagePayload(text, topic);
  }
  // The journal once the main queue had a chance to deliver.
  QStringList entries() {
    // Draining comes first because a notice may still be waiting on the main queue. It also gives
    // cases that expect an empty list their meaning: an unwanted entry gets the chance to show up.
    EXPECT_TRUE(testsupport::drainWithNetwork());
    return journal->entries();
  }

  std::shared_ptr<BVSocketServicer> servicer;
  std::shared_ptr<RecordingCalls> calls;
  // Observer registrations, kept so that `TearDown` can take them out of the shared notification
  // center.
  QList<platform::NotificationCenter::ObserverToken> tokens;
};

// The trailing space belongs to the text: the notice has no user info, so the last placeholder of
// "posted %1 %2 %3" is filled with nothing.
const QString kTrigger = QStringLiteral("posted D_NOTIFICATION_RECEIVE_MQTT_MESSAGE_MESSAGEBOX bob ");

TEST_F(SocketDispatchTest, MessageBoxFramesTriggerAFetchOrCarryReadReceipts) {
  struct Case {
    const char* name;
    QString topic;
    QJsonValue payload;
    QStringList expected;
  };
  const QString box = QStringLiteral("user/bob/MessageBox");
  const QString ownUuid = uuidOf(QStringLiteral("bob"));
  // Type 11 is a read receipt. From bob with a foreign uuid it is a sync, with his own uuid it is
  // ignored, and from anyone else it is a peer's read. The expected times are one millisecond
  // later than the frame's and in seconds: 1999 becomes 2000 ms, so "2.000", and 1700000000000
  // becomes 1700000000.001. A member's read in a group also starts the burn, whereas bob's own
  // read there only syncs.
  const std::vector<Case> cases = {
      {"a new message", box, QJsonObject{{"type", 1}, {"sequence_id", 4}}, {kTrigger}},
      {"a type given as text", box, QJsonObject{{"type", "3"}}, {kTrigger}},
      {"read on another device",
       box,
       QJsonObject{{"type", 11}, {"user_id", "bob"}, {"receiver", "alice"}, {"time", 1700000000000.0}, {"uuid", "x"}},
       {QStringLiteral("read sync 1700000000.001 alice 1")}},
      {"read on this device",
       box,
       QJsonObject{{"type", 11}, {"user_id", "bob"}, {"receiver", "alice"}, {"time", 1}, {"uuid", ownUuid}},
       {}},
      {"a peer read",
       box,
       QJsonObject{{"type", 11}, {"user_id", "alice"}, {"time", 999}},
       {QStringLiteral("read by alice 1.000")}},
      {"not JSON", box, QJsonValue(QStringLiteral("{broken")), {}},
      {"a secret-base topic", QStringLiteral("user/bob/SecretBase"), QJsonObject{{"type", 1}}, {}},
      {"a bot message box", QStringLiteral("bot/12/MessageBox"), QJsonObject{{"type", 1}}, {}},
      {"a group message", QStringLiteral("chatroom/77/MessageBox"), QJsonObject{{"type", 1}}, {kTrigger}},
      {"a group topic of another kind", QStringLiteral("chatroom/77/Other"), QJsonObject{{"type", 1}}, {}},
      {"a short group topic", QStringLiteral("chatroom/77"), QJsonObject{{"type", 1}}, {}},
      {"a group read by a member",
       QStringLiteral("chatroom/77/MessageBox"),
       QJsonObject{{"type", 11}, {"user_id", "carol"}, {"time", 1999}},
       {QStringLiteral("group read by carol 77 2.000"), QStringLiteral("group burn 77 bob 2.000")}},
      {"a group read by this account elsewhere",
       QStringLiteral("anonymous/77/MessageBox"),
       QJsonObject{{"type", 11}, {"user_id", "bob"}, {"time", 1999}, {"uuid", "y"}},
       {QStringLiteral("group read sync 77 bob 1 2.000")}},
      {"a group read on this device",
       QStringLiteral("chatroom/77/MessageBox"),
       QJsonObject{{"type", 11}, {"user_id", "bob"}, {"time", 1999}, {"uuid", ownUuid}},
       {}},
  };
  for (const auto& c : cases) {
    journal->clear();
    push(c.topic, c.payload);
    EXPECT_EQ(entries(), c.expected) << c.name;
  }
}

TEST_F(SocketDispatchTest, AGroupReadUnderTheAccountsAnonymousNameIsItsOwn) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 88;
  group->type = 1;
  group->anonymous_name = QStringLiteral("masked-bob");
  // The frames carry just the group id and a name, so the row linking 88 to "masked-bob" has to be
  // stored before they are pushed.
  ASSERT_TRUE(group->create());
  push(QStringLiteral("anonymous/88/MessageBox"),
       QJsonObject{{"type", 11}, {"user_id", "masked-bob"}, {"time", 4999}, {"uuid", "z"}});
  // In this group the account goes by "masked-bob", so a read by plain "bob" counts as another
  // member's. It gives a read and a burn entry instead of a sync, and the burn names the account
  // by its masked name.
  push(QStringLiteral("anonymous/88/MessageBox"), QJsonObject{{"type", 11}, {"user_id", "bob"}, {"time", 4999}});
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("group read sync 88 masked-bob 1 5.000"),
                                    QStringLiteral("group read by bob 88 5.000"),
                                    QStringLiteral("group burn 88 masked-bob 5.000")}));
}

TEST_F(SocketDispatchTest, UserNotifiesReachCallsRemoteControlsAndTheSession) {
  struct Case {
    const char* name;
    QJsonObject notify;
    QStringList expected;
  };
  // Version 2 calls are handed on directly, while older ones are fetched first. Types 11 and 12
  // act only if `deviceId` is text equal to "device-7"; a missing or numeric id does nothing. Type
  // 11 logs out and breaks the link, type 12 only logs out. Types 13 and 400 stay silent, and a
  // type without a rule of its own, such as 7, triggers a message fetch.
  const std::vector<Case> cases = {
      {"an incoming call of the newer kind",
       {{"type", 5}, {"payload", QJsonObject{{"version", 2}, {"msg", "room-1"}}}},
       {QStringLiteral("call push room-1")}},
      {"an incoming call of the older kind",
       {{"type", 5}, {"payload", QJsonObject{{"version", 1}}}},
       {QStringLiteral("call fetch bob"), QStringLiteral("call invite invite")}},
      {"a remote control", {{"type", 6}}, {QStringLiteral("retained remote control")}},
      {"a device clear for this device",
       {{"type", 11}, {"deviceId", "device-7"}},
       {QStringLiteral("server logout bob"), QStringLiteral("broken link bob 1")}},
      {"a device clear for another device", {{"type", 11}, {"deviceId", "device-8"}}, {}},
      {"a device clear without a device", {{"type", 11}}, {}},
      {"a device clear with a numeric id", {{"type", 11}, {"deviceId", 7}}, {}},
      {"a device logout for this device",
       {{"type", 12}, {"deviceId", "device-7"}},
       {QStringLiteral("server logout bob")}},
      {"a permission update", {{"type", 13}, {"deviceId", "device-7"}}, {}},
      {"type 400", {{"type", 400}}, {}},
      {"any other type", {{"type", 7}}, {kTrigger}},
  };
  for (const auto& c : cases) {
    journal->clear();
    push(QStringLiteral("ws/user/topic"), c.notify);
    EXPECT_EQ(entries(), c.expected) << c.name;
  }
  journal->clear();
  calls->code = 3;
  // With no payload there is no version 2 to find, so the event takes the older path and asks for
  // the call. Code 3 then stops it before the invite.
  push(QStringLiteral("ws/user/topic"), QJsonObject{{"type", 5}});
  EXPECT_EQ(entries(), QStringList{QStringLiteral("call fetch bob")}) << "a refused fetch hands nothing on";
}

TEST_F(SocketDispatchTest, TypingNoticesNameTheContactOrTheGroup) {
  const qint64 me = LoginManager::instance().user_id();
  const auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  // Gives the id 4242 a name. The typing frames carry only ids, so this row is what turns 4242
  // into "alice", while 4343 stays a stranger.
  queue->inDatabase([](database::Connection& db) { Contact::autoAddContact(QStringLiteral("alice"), 4242, db); });
  struct Case {
    const char* name;
    QJsonObject notice;
    QStringList expected;
  };
  // A notice from a contact must be aimed at bob's own id and come from a known sender, and it is
  // posted under the sender's name. A group notice is posted with the bare sender id and the group
  // id, unless the sender is bob himself.
  const std::vector<Case> cases = {
      {"a contact types to me",
       {{"type", "user"}, {"from", 4242}, {"target", me}},
       {QStringLiteral("posted UserTypingMsgNotify  userName=alice")}},
      {"to somebody else", {{"type", "user"}, {"from", 4242}, {"target", me + 1}}, {}},
      {"a stranger types", {{"type", "user"}, {"from", 4343}, {"target", me}}, {}},
      {"without a sender", {{"type", "user"}, {"target", me}}, {}},
      {"a member types in a group",
       {{"type", "chatroom"}, {"from", 4242}, {"target", 77}},
       {QStringLiteral("posted GroupTypingMsgNotify  K_USER_ID=4242,groupID=77")}},
      {"in an anonymous group",
       {{"type", "anonymous"}, {"from", 4242}, {"target", 78}},
       {QStringLiteral("posted GroupTypingMsgNotify  K_USER_ID=4242,groupID=78")}},
      {"my own typing elsewhere", {{"type", "chatroom"}, {"from", me}, {"target", 77}}, {}},
  };
  for (const auto& c : cases) {
    journal->clear();
    push(QStringLiteral("ws/user/typing"), c.notice);
    EXPECT_EQ(entries(), c.expected) << c.name;
  }
}

TEST_F(SocketDispatchTest, AnnouncementsKanbanAndDraftsGoWhereTheyBelong) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 99;
  group->type = 1;
  ASSERT_TRUE(group->create());
  // Only this first frame meets every condition. The three after it each change one thing: control
  // type 96, group type "chatroom", and a target given as text. The single expected entry
  // therefore shows that each condition counts by itself.
  push(QStringLiteral("/announcement"),
       QJsonObject{{"type", "anonymous"}, {"target", 99}, {"payload", QJsonObject{{"remoteControlType", 97}}}});
  push(QStringLiteral("/announcement"),
       QJsonObject{{"type", "anonymous"}, {"target", 99}, {"payload", QJsonObject{{"remoteControlType", 96}}}});
  push(QStringLiteral("/announcement"),
       QJsonObject{{"type", "chatroom"}, {"target", 99}, {"payload", QJsonObject{{"remoteControlType", 97}}}});
  push(QStringLiteral("/announcement"),
       QJsonObject{{"type", "anonymous"}, {"target", "99"}, {"payload", QJsonObject{{"remoteControlType", 97}}}});
  EXPECT_EQ(entries(), QStringList{QStringLiteral("retained members 99")});

  journal->clear();
  push(QStringLiteral("/kanban"), QJsonObject{{"kind", "card-moved"}});
  // Waits for the notice to arrive before `entries()` drains and compares, so the check doesn't
  // hang on a single drain being enough.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !journal->entries().isEmpty(); }));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("posted D_NOTIFICATION_KANBAN_WEBSOCKET card-moved ")});

  journal->clear();
  // Handed over as raw text because a draft event is an array, which `push()` would flatten to an
  // empty object if given as a JSON value.
  servicer->receiveMQTTMessagePayload(QStringLiteral("[{\"id\":1}]"), QStringLiteral("/user/draft"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("draft [{\"id\":1}]")});
}

}  // namespace
