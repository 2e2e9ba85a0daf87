// What happens to messages after they were sent, between two people on the emulator and a second
// computer of one of them, each client in a process of its own: read receipts in both
// directions and to the reader's other computer, an edit, a delete for everyone, a reaction, a
// reminder, a read-to-delete message that expires on both sides, and a conversation cleared on
// one computer that the other computer clears when it starts.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/IMManager.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "platform/NetworkClock.h"

namespace {

using conversationtest::Identity;
using peertest::Share;
using ChatPtr = std::shared_ptr<Chat>;

const char kShareVariable[] = "DNMR_CONTROL_CONVERSATION_SHARE";
const QString kAlice = QStringLiteral("alice");
const QString kBob = QStringLiteral("bob");
// The second computer's key in the share; it signs in as alice.
const QString kAliceSecond = QStringLiteral("alice-second");
constexpr int kReadText = 4;        // an own text the peer has read
constexpr int kRemoved = 400;       // a deleted message's kind
constexpr qint64 kBurnSeconds = 3;  // read-to-delete period of the expiring message

// Read receipts and delete sync belong to the engine areas the application installs.
void installAreas() {
  engine::ReadArea::install();
  engine::SyncDeleteArea::install();
}

// The two are friends in each other's contacts: read receipts go to friends (others get the
// silent mode, which the service keeps from the peer).
void befriend(const QString& peer) {
  const ChatRoomPtr room = PersistentIMManager::instance().getChatroomFromCacheOrDBByName(peer);
  ASSERT_TRUE(room && room->ownContact);
  room->ownContact->isFriend = true;
  room->ownContact->update();
}

bool bringUpChild(const Share& share, const QString& key) {
  if (!peertest::childBringUp(share, key, installAreas)) return false;
  befriend(key == kBob ? kAlice : kBob);
  return !::testing::Test::HasFatalFailure();
}

// Every row of the signed-in account's database, hidden ones included.
QList<ChatPtr> allRows() {
  QList<ChatPtr> rows;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return rows;
  queue->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message ORDER BY id"));
    while (rs.next())
      if (const ChatPtr row = Chat::readEvenHide(rs.longLongIntForColumn(QStringLiteral("id")), db)) rows << row;
  });
  return rows;
}

ChatPtr reload(const ChatPtr& row) {
  return conversationtest::reload(row);
}

// Waits until the row, read again, satisfies `done`; answers the last read.
ChatPtr waitForRow(const ChatPtr& row, const std::function<bool(const Chat&)>& done, int timeoutMs = 60000) {
  ChatPtr current;
  testsupport::spinUntil(
      [&] {
        current = reload(row);
        return current && done(*current);
      },
      timeoutMs);
  return current;
}

bool removed(const Chat& row) {
  return row.messageType.value_or(-1) == kRemoved && row.show.value_or(1) == 0 && row.getMessageString().isEmpty();
}

// The own text row once the service took it (status 2 or later).
ChatPtr waitForSent(const QString& text) {
  const ChatPtr row = conversationtest::waitForText(LoginManager::instance().loginAccountName(), text);
  EXPECT_TRUE(row) << "own text " << text.toStdString();
  return row ? waitForRow(row, [](const Chat& r) { return r.sendStatus.value_or(-100) >= 2 && r.global_id; }) : nullptr;
}

ChatPtr waitForReceived(const QString& sender, const QString& text) {
  const ChatPtr row = conversationtest::waitForText(sender, text, 60000);
  EXPECT_TRUE(row) << text.toStdString() << " from " << sender.toStdString();
  return row;
}

// What the chat view does when the user opens the peer's conversation: each new message becomes
// read, a read-to-delete one starts its countdown (and goes on the auto-delete list), and the
// moment of reading goes to the peer's message box.
void readMessagesOf(const QString& peer) {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  int read = 0;
  for (const ChatPtr& row : allRows()) {
    if (row->sender != peer || row->show.value_or(0) != 1 || row->readCount.value_or(0) != 0) continue;
    row->readCount = 1;
    row->updateReadCount();
    if (row->readToDeleteTime.value_or(0) != 0 && !row->burnTime) {
      const double burn = now + static_cast<double>(*row->readToDeleteTime);
      row->burnTime = burn;
      if (!row->dueDate || *row->dueDate > burn) row->dueDate = burn;
      row->updateDuedateAndBurnTime();
      MessageHooks::autoDelete_AddDuedateMessage(row);
    }
    ++read;
  }
  ASSERT_GT(read, 0) << "there were unread messages of " << peer.toStdString();
  PersistentIMManager::instance().sendReadTimeToSender(peer);
}

// Waits for the outcome of an edit or delete.
bool waitForOutcome(const std::function<void(PersistentIMManager::ControlCompletion)>& call) {
  auto outcome = std::make_shared<std::atomic<int>>(-1);
  call([outcome](bool published) { *outcome = published ? 1 : 0; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return *outcome >= 0; }, 60000));
  return *outcome == 1;
}

class ControlConversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(kAlice, 901, 1);
    bob = Identity::make(kBob, 902, 2);
    Identity aliceSecond = alice;
    aliceSecond.device = QStringLiteral("alice-second-computer");
    conversationtest::seedOnService(*emulator, alice, {aliceSecond.uuid()});
    conversationtest::seedOnService(*emulator, bob);
    const QJsonObject people{{kAlice, alice.toJson()}, {kBob, bob.toJson()}, {kAliceSecond, aliceSecond.toJson()}};
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    marks = share.marks;
    peertest::removeDatabaseOf(kAlice);
    installAreas();
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(kAlice)));
    befriend(kBob);
  }
  void TearDown() override {
    children.collect(HasFailure());
    conversationtest::bringDown();
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Read, nullptr);
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, nullptr);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  QProcess* startPeer(const QString& filter) { return children.start(kShareVariable, sharePath, filter); }
  Share share() const {
    Share s;
    s.marks = marks;
    return s;
  }
  // The chat-room clears the service holds for alice.
  QJsonArray clearedRoomsOfAlice() {
    return emulator->control(QStringLiteral("sync.state")).toObject().value("clearedRooms").toArray();
  }

  Identity alice, bob;
  QString marks, sharePath;
  peertest::Children children;
};

}  // namespace

TEST_F(ControlConversation, WhatHappensToSentMessagesReachesThePeerAndTheOtherComputer) {
  QProcess* bobProcess = startPeer(QStringLiteral("ControlPeer.Bob"));
  QProcess* secondProcess = startPeer(QStringLiteral("ControlPeer.AliceSecondComputer"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("alice-second-up")));
  auto& sender = PersistentIMManager::instance();

  // Three texts; bob reads them, and each shows read here.
  for (const char* text : {"hello bob", "to be edited", "to be deleted"}) sender.sendMessage(text, kBob);
  const ChatPtr hello = waitForSent(QStringLiteral("hello bob"));
  const ChatPtr toEdit = waitForSent(QStringLiteral("to be edited"));
  const ChatPtr toDelete = waitForSent(QStringLiteral("to be deleted"));
  ASSERT_TRUE(hello && toEdit && toDelete);
  share().mark(QStringLiteral("sent"), QJsonDocument(QJsonObject{{"hello", hello->global_id.value_or(0)}}).toJson());
  for (const ChatPtr& row : {hello, toEdit, toDelete}) {
    const ChatPtr read = waitForRow(row, [](const Chat& r) { return r.sendStatus.value_or(0) == kReadText; });
    EXPECT_EQ(read ? read->sendStatus.value_or(0) : -1, kReadText) << row->getMessageString().toStdString();
  }

  // Bob answers; alice reads it here, which bob sees and her other computer takes over.
  ASSERT_TRUE(waitForReceived(kBob, QStringLiteral("hi alice")));
  readMessagesOf(kBob);
  share().mark(QStringLiteral("alice-read"));

  // An edit and a delete for everyone; the own box's copy of the delete removes the row here too.
  EXPECT_TRUE(waitForOutcome(
      [&](auto done) { sender.sendEditMessage(reload(toEdit), kBob, QStringLiteral("edited on the way"), done); }));
  EXPECT_EQ(reload(toEdit)->getMessageString(), QStringLiteral("edited on the way"));
  // The delete's jobs (one for bob's box, one for the account's own) are gone once the service
  // took them; what this computer shows of it is the chat view's.
  EXPECT_TRUE(waitForOutcome([&](auto done) { sender.sendDeleteMessages({reload(toDelete)}, kBob, done); }));
  EXPECT_TRUE(testsupport::spinUntil([] { return conversationtest::countControls(70) == 0; }, 30000))
      << "the delete jobs were taken";
  share().mark(QStringLiteral("changed"));

  // Bob's reaction to the first text is recorded against it.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("reacted")));
  FeedbackMessagePtr reaction;
  testsupport::spinUntil(
      [&] {
        DataBaseManager::instance().getDBQueue()->inDatabase(
            [&](database::Connection& db) { reaction = FeedbackMessage::readLastWithDB(db, *hello->global_id, kBob); });
        return reaction != nullptr;
      },
      60000);
  ASSERT_TRUE(reaction) << "bob's reaction arrived";
  EXPECT_EQ(reaction->feedback_value, 2);

  // Alice reminds bob of her first text; the service delivers the reminder when it is due.
  const apitest::CallResult reminder = run([&](api::DataCompletion done) {
    api::AccountSysAPI::instance().createReminder(kAlice, alice.token(), QStringLiteral("user/bob/MessageBox"),
                                                  QString::number(*hello->global_id), 1000, 1, false, std::move(done));
  });
  EXPECT_EQ(reminder.data.object().value("status").toInt(), 1);

  // A read-to-delete text: once bob read it, it expires on both sides.
  const ChatRoomPtr room = sender.getChatroomFromCacheOrDBByName(kBob);
  ASSERT_TRUE(room && room->ownContact);
  room->ownContact->burnMsgSwitch = true;
  room->ownContact->readToDeleteTime = kBurnSeconds;
  room->ownContact->updateBurnMsgSwitchAndReadDeleteTime();
  sender.sendMessage(QStringLiteral("burn after reading"), kBob);
  const ChatPtr burning = waitForSent(QStringLiteral("burn after reading"));
  ASSERT_TRUE(burning);
  EXPECT_EQ(burning->readToDeleteTime.value_or(0), kBurnSeconds);
  const ChatPtr burnt = waitForRow(burning, removed, 90000);
  EXPECT_TRUE(burnt && removed(*burnt)) << "alice's copy expired after bob read it";
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-done")));

  // Alice clears the conversation from the chat list; the service gets the clear for her account.
  auto cleared = std::make_shared<std::atomic<bool>>(false);
  chatlist::ChatRoomActions::deleteChat(chatlist::ChatListRow(room), [cleared] { *cleared = true; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return cleared->load(); }, 30000));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QJsonValue& entry : clearedRoomsOfAlice())
          if (entry.toObject().value("chatroomName").toString() == QStringLiteral("p-bob")) return true;
        return false;
      },
      30000))
      << "the clear reached the service";
  EXPECT_FALSE(reload(hello)->show.value_or(0) == 1) << "cleared here";
  share().mark(QStringLiteral("cleared"));

  // Her other computer, started again, clears the conversation too.
  peertest::expectPassed(peertest::finishPeer(*secondProcess));
  QProcess* secondAgain = startPeer(QStringLiteral("ControlPeer.AliceSecondComputerStartsAgain"));
  peertest::expectPassed(peertest::finishPeer(*secondAgain));
  share().mark(QStringLiteral("all-done"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
}

TEST(ControlPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the control conversation test";
  // Reminders raise a desktop notification; this records them.
  std::mutex notesMutex;
  QList<receiving::ReceivedMessageNotification> notes;
  receiving::ReceiveNotifications::setScheduler(
      [&](const receiving::ReceivedMessageNotification& note, database::Connection&) {
        std::lock_guard lock(notesMutex);
        notes << note;
      });
  ASSERT_TRUE(bringUpChild(share, kBob));
  share.mark(QStringLiteral("bob-up"));
  auto& sender = PersistentIMManager::instance();

  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  const ChatPtr hello = waitForReceived(kAlice, QStringLiteral("hello bob"));
  const ChatPtr toEdit = waitForReceived(kAlice, QStringLiteral("to be edited"));
  const ChatPtr toDelete = waitForReceived(kAlice, QStringLiteral("to be deleted"));
  ASSERT_TRUE(hello && toEdit && toDelete);
  EXPECT_EQ(hello->global_id.value_or(0), share.readMark(QStringLiteral("sent")).value("hello").toInteger());
  readMessagesOf(kAlice);

  sender.sendMessage(QStringLiteral("hi alice"), kAlice);
  const ChatPtr answer = waitForSent(QStringLiteral("hi alice"));
  ASSERT_TRUE(answer);
  const ChatPtr answerRead = waitForRow(answer, [](const Chat& r) { return r.sendStatus.value_or(0) == kReadText; });
  EXPECT_EQ(answerRead ? answerRead->sendStatus.value_or(0) : -1, kReadText) << "alice's read receipt arrived";

  // The edit shows its new text; the delete leaves the removed mark.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("changed")));
  // The edit is stored sealed, then opened: wait for its text.
  const ChatPtr edited = waitForRow(toEdit, [](const Chat& r) {
    return r.edited.value_or(0) == 1 && r.getMessageString() == QStringLiteral("edited on the way");
  });
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->getMessageString(), QStringLiteral("edited on the way"));
  const ChatPtr deleted = waitForRow(toDelete, [](const Chat& r) { return r.messageType == kRemoved; });
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->messageType.value_or(-1), kRemoved);
  EXPECT_TRUE(deleted->getMessageString().isEmpty());

  sender.sendMessageFeedbackInfo(
      QString(), kAlice, IMManager::feedbackInfoWithGlobalID(hello->global_id, kAlice, 1, 2, QStringLiteral("")));
  share.mark(QStringLiteral("reacted"));

  // Alice's reminder: bob's chat view finds its key, and a notification names her text.
  const auto servicer = DNMRIMMessageReceiveServicer::forAccount(kBob);
  ASSERT_TRUE(servicer);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return servicer->remindOthersArray().contains(QStringLiteral("user/alice/reminder")); }, 60000));
  // The key is kept before the notification goes out, in the same handling: wait for both.
  std::optional<receiving::ReceivedMessageNotification> reminderNote;
  EXPECT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(notesMutex);
    const auto found = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.msgType == 400; });
    if (found != notes.end()) reminderNote = *found;
    return reminderNote.has_value();
  }));
  if (reminderNote) {
    EXPECT_EQ(reminderNote->message, QStringLiteral("hello bob"));
    EXPECT_EQ(reminderNote->sender, kAlice);
  }

  // The read-to-delete text expires once read.
  const ChatPtr burning = waitForReceived(kAlice, QStringLiteral("burn after reading"));
  ASSERT_TRUE(burning);
  EXPECT_EQ(burning->readToDeleteTime.value_or(0), kBurnSeconds);
  readMessagesOf(kAlice);
  const ChatPtr burnt = waitForRow(burning, removed, 60000);
  EXPECT_TRUE(burnt && removed(*burnt)) << "bob's copy expired";
  share.mark(QStringLiteral("bob-done"));

  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 180000));
  receiving::ReceiveNotifications::setScheduler({});
  conversationtest::bringDown();
}

TEST(ControlPeer, AliceSecondComputer) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the control conversation test";
  ASSERT_TRUE(bringUpChild(share, kAliceSecond));
  share.mark(QStringLiteral("alice-second-up"));
  // Bob's answer arrives here too, and turns read when alice read it on her first computer.
  const ChatPtr answer = waitForReceived(kBob, QStringLiteral("hi alice"));
  ASSERT_TRUE(answer);
  const ChatPtr read = waitForRow(answer, [](const Chat& r) { return r.readCount.value_or(0) == 1; });
  EXPECT_EQ(read ? read->readCount.value_or(0) : -1, 1) << "the read on the other computer was taken over";
  EXPECT_TRUE(share.waitForMark(QStringLiteral("alice-read"), 5000));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("cleared"), 240000));
  conversationtest::bringDown();
}

TEST(ControlPeer, AliceSecondComputerStartsAgain) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the control conversation test";
  ASSERT_TRUE(bringUpChild(share, kAliceSecond));
  // The clear made on the first computer hides bob's messages here and leaves its marker.
  QList<ChatPtr> shown;
  const bool hidden = testsupport::spinUntil(
      [&] {
        shown.clear();
        for (const ChatPtr& row : allRows())
          if (row->sender == kBob && row->show.value_or(0) == 1) shown << row;
        return shown.isEmpty();
      },
      60000);
  EXPECT_TRUE(hidden) << shown.size() << " of bob's messages still shown";
  DeletedChatroomPtr marker;
  DataBaseManager::instance().getDBQueue()->inDatabase(
      [&](database::Connection& db) { marker = DeletedChatroom::loadByChatroomName(QStringLiteral("p-bob"), db); });
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->is_deleted);
  conversationtest::bringDown();
}
