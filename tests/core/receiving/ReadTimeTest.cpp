// Read receipts of one-to-one conversations (a peer's read time, the account's own reading on
// another device) and the due dates of received messages.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <functional>

#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

using database::Connection;
using recordtest::LogCapture;

namespace {

constexpr double kServerTime = 1700000000.0;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

}  // namespace

class ReadTimeTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
    ASSERT_TRUE(room && room->chatRoomId());
  }

  // A message of the room, already taken by the service.
  ChatPtr message(const QString& sender, int kind, int status, std::optional<double> serverTime,
                  const std::function<void(Chat&)>& change = {}, const ChatRoomPtr& in = nullptr) {
    const ChatPtr chat = messagerows::chat(static_cast<int>(*(in ? in : room)->chatRoomId()))
                             .sender(sender)
                             .kind(kind)
                             .status(status)
                             .readCount(sender == accountName ? 1 : 0)
                             .fromDevice(1)
                             .globalId(++nextGlobalId)
                             .serverTime(serverTime)
                             .time(serverTime.value_or(kServerTime))
                             .text(QStringLiteral("{\"text\":\"hi\"}"))
                             .build();
    if (change) change(*chat);
    EXPECT_TRUE(chat->create());
    return chat;
  }
  ChatPtr own(int kind, int status, std::optional<double> serverTime, const std::function<void(Chat&)>& change = {}) {
    return message(accountName, kind, status, serverTime, change);
  }
  static ChatPtr reread(const ChatPtr& chat) { return Chat::readEvenHide(chat->chatId()); }

  // The read operations as the socket and the internal queue call them: off the GUI thread.
  void offMainThread(const std::function<void()>& call) {
    ASSERT_TRUE(platform::DispatchQueue::create(QStringLiteral("test.readtime"))->sync(call));
  }
  void peerRead(double readTime, const QString& reader) {
    offMainThread([&] { servicer->processMessage_processRceiveReadTime(readTime, reader); });
  }
  void ownRead(double readTime, const QString& receiver, bool notify) {
    offMainThread([&] { servicer->processMessage_syncReadCountByTime(readTime, receiver, notify); });
  }
  // The in-memory row handed to the interface for this message (the last one), or nullptr.
  ChatPtr queuedFor(const ChatPtr& chat) {
    std::lock_guard lock(hub->mutex);
    for (auto it = hub->queued.rbegin(); it != hub->queued.rend(); ++it)
      if ((*it)->chatId() == chat->chatId()) return std::dynamic_pointer_cast<Chat>(*it);
    return nullptr;
  }

  const QString peer = QStringLiteral("peeruser");
  ChatRoomPtr room;
  qint64 nextGlobalId = 5000;
};

TEST_F(ReadTimeTest, PeerReadTimeMarksOwnMessagesUpToItsTime) {
  const ChatPtr atTime = own(Chat::kTypeText, 2, kServerTime);
  const ChatPtr later = own(Chat::kTypeText, 2, kServerTime + 10);
  const ChatPtr localOnly = own(Chat::kTypeText, 2, std::nullopt, [](Chat& c) { c.time = kServerTime + 5; });
  const ChatPtr peerMessage = message(peer, Chat::kTypeText, 0, kServerTime);

  // Earlier than the message: still unread.
  peerRead(kServerTime - 0.001, peer);
  EXPECT_EQ(reread(atTime)->sendStatus, 2);

  // Equal: read; a message without server time counts by its own time.
  peerRead(kServerTime + 5, peer);
  EXPECT_EQ(reread(atTime)->sendStatus, 4);
  EXPECT_EQ(reread(localOnly)->sendStatus, 4);
  EXPECT_EQ(reread(later)->sendStatus, 2);
  EXPECT_EQ(reread(peerMessage)->sendStatus, 0);
  ASSERT_TRUE(queuedFor(atTime));
  EXPECT_EQ(queuedFor(atTime)->sendStatus, 4);
  EXPECT_FALSE(queuedFor(later));
}

TEST_F(ReadTimeTest, StatusesAreRaisedByKindNeverLowered) {
  struct Case {
    int kind;
    int before;
    int after;
  };
  const QList<Case> cases = {
      {Chat::kTypeImage, 3, 5},       {Chat::kTypeImage, 4, 5}, {Chat::kTypeVideo, 4, 6}, {Chat::kTypeVideo, 6, 6},
      {Chat::kTypeGif, 0, 2},         {Chat::kTypeGif, 2, 2},   {Chat::kTypeFile, 2, 4},  {Chat::kTypeSticker, 1, 3},
      {Chat::kTypeContactCard, 1, 3}, {Chat::kTypeVoice, 3, 4}, {Chat::kTypeText, 4, 4},  {Chat::kTypeText, 1, 1},
  };
  QList<ChatPtr> rows;
  for (const Case& c : cases) rows.append(own(c.kind, c.before, kServerTime));

  peerRead(kServerTime, peer);

  for (int i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(platform::stringWithFormat("kind %d from %d", cases[i].kind, cases[i].before).toStdString());
    EXPECT_EQ(reread(rows[i])->sendStatus, cases[i].after);
    // The copy handed to the interface says the same as the database.
    const bool changed = cases[i].before != cases[i].after;
    const ChatPtr queued = queuedFor(rows[i]);
    EXPECT_EQ(queued != nullptr, changed);
    if (queued) {
      EXPECT_EQ(queued->sendStatus, cases[i].after);
    }
  }
}

TEST_F(ReadTimeTest, ReadToDeleteMessagesStartTheirCountdown) {
  const double now = networkNow();
  const auto tenSeconds = [](Chat& c) { c.readToDeleteTime = 10; };
  // Read long ago: its burn time has passed, so it is hidden at once.
  const ChatPtr burnt = own(Chat::kTypeText, 2, now - 100, tenSeconds);
  peerRead(now - 50, peer);
  const ChatPtr hidden = reread(burnt);
  EXPECT_EQ(hidden->messageType, Chat::kTypeHidden);
  EXPECT_EQ(hidden->show, 0);
  EXPECT_DOUBLE_EQ(hidden->burnTime.value_or(0), now - 40);
  {
    std::lock_guard lock(hub->mutex);
    EXPECT_TRUE(hub->duedated.empty());
  }

  // Read a moment ago: burns ten minutes after the read time, through the auto-delete list.
  const ChatPtr counting = own(Chat::kTypeText, 2, now - 100, [](Chat& c) { c.readToDeleteTime = 600; });
  // A due date before the burn time stays.
  const ChatPtr dueFirst = own(Chat::kTypeText, 2, now - 100, [&](Chat& c) {
    c.readToDeleteTime = 3600;
    c.dueDate = now + 1200;
  });
  const double readTime = now - 2;
  peerRead(readTime, peer);
  const ChatPtr started = reread(counting);
  EXPECT_DOUBLE_EQ(started->burnTime.value_or(0), readTime + 600);
  EXPECT_DOUBLE_EQ(started->dueDate.value_or(0), readTime + 600);
  EXPECT_EQ(started->show, 1);
  const ChatPtr kept = reread(dueFirst);
  EXPECT_DOUBLE_EQ(kept->burnTime.value_or(0), readTime + 3600);
  EXPECT_DOUBLE_EQ(kept->dueDate.value_or(0), now + 1200);
  std::lock_guard lock(hub->mutex);
  ASSERT_EQ(hub->duedated.size(), 2u);
  EXPECT_EQ(hub->duedated[0]->chatId(), counting->chatId());
  EXPECT_EQ(hub->duedated[1]->chatId(), dueFirst->chatId());
}

TEST_F(ReadTimeTest, ReadTimeInTheFutureCountsFromNow) {
  const ChatPtr chat = own(Chat::kTypeText, 2, kServerTime, [](Chat& c) { c.readToDeleteTime = 30; });
  const double before = networkNow();
  peerRead(before + 100000, peer);
  const double after = networkNow();
  const ChatPtr started = reread(chat);
  EXPECT_GE(started->burnTime.value_or(0), before + 30);
  EXPECT_LE(started->burnTime.value_or(0), after + 30);
}

TEST_F(ReadTimeTest, RoomReadTimeFollowsEveryReceipt) {
  peerRead(kServerTime, peer);
  EXPECT_DOUBLE_EQ(ChatRoom::readByID(room->chatRoomId())->lastReadTime.value_or(0), kServerTime);
  peerRead(kServerTime - 60, peer);
  EXPECT_DOUBLE_EQ(ChatRoom::readByID(room->chatRoomId())->lastReadTime.value_or(0), kServerTime - 60);
}

// A receipt per page looks only past where the room's last one left off. Over a long room, with
// rows added between the receipts (newer ones, ones of ours with an older time synced late, ones
// still sending), it leaves every row as a look at the whole room would: a twin room gets the same
// rows and its receipts through the whole-room look. A row confirmed after the receipt that
// covers it is raised by the whole-room look the confirmation asks for.
TEST_F(ReadTimeTest, ReceiptsPastTheLastOneMarkTheSameRowsAsTheWholeRoom) {
  const QString twin = QStringLiteral("twinpeer");
  const ChatRoomPtr twinRoom = ChatRoom::getOrCreateChatRoomByAccountName(twin, ChatRoom::kTypePerson);
  ASSERT_TRUE(twinRoom && twinRoom->chatRoomId());
  QList<QPair<ChatPtr, ChatPtr>> rows;  // (bounded room, twin room)
  auto add = [&](int kind, int status, double serverTime) {
    const auto change = [](Chat&) {};
    rows.append({message(accountName, kind, status, serverTime, change, room),
                 message(accountName, kind, status, serverTime, change, twinRoom)});
    message(peer, Chat::kTypeText, 2, serverTime, {}, room);
    message(twin, Chat::kTypeText, 2, serverTime, {}, twinRoom);
    return rows.size() - 1;
  };
  const int kinds[] = {Chat::kTypeText, Chat::kTypeImage, Chat::kTypeVideo, Chat::kTypeSticker, Chat::kTypeGif};
  for (int i = 0; i < 300; ++i) add(kinds[i % 5], 1 + i % 3, kServerTime + i);

  double readTime = kServerTime;
  int pending = -1;
  for (int page = 1; page <= 8; ++page) {
    readTime = kServerTime + 40.0 * page;
    peerRead(readTime, peer);
    offMainThread([&] { servicer->processMessage_processRceiveReadTimeOverWholeRoom(readTime, twin); });
    // Before the next receipt: a newer row, a row of ours synced late with an older time, one sending.
    add(Chat::kTypeText, 2, readTime + 20);
    add(Chat::kTypeImage, 3, readTime - 100);
    pending = add(Chat::kTypeText, 1, readTime - 5);
  }
  peerRead(readTime + 30, peer);
  offMainThread([&] { servicer->processMessage_processRceiveReadTimeOverWholeRoom(readTime + 30, twin); });

  int raised = 0;
  for (const auto& [bounded, whole] : rows) {
    const int status = reread(bounded)->sendStatus.value_or(-1);
    EXPECT_EQ(status, reread(whole)->sendStatus.value_or(-1)) << "row " << bounded->chatId().value_or(0);
    // The rows a receipt lists are the ones handed to the interface and whose timers start.
    EXPECT_EQ(queuedFor(bounded) != nullptr, queuedFor(whole) != nullptr) << "row " << bounded->chatId().value_or(0);
    if (status != bounded->sendStatus.value_or(-1)) ++raised;
  }
  EXPECT_GT(raised, 100);
  EXPECT_EQ(reread(rows[pending].first)->sendStatus, 1);

  // The service confirms the sending row after the receipt: the whole room is looked at again.
  inDB([&](Connection& db) {
    for (const ChatPtr& row : {rows[pending].first, rows[pending].second})
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE Message SET status = 2 WHERE id = ?"), {row->chatId().value_or(0)}));
  });
  offMainThread([&] { servicer->processMessage_processRceiveReadTimeOverWholeRoom(readTime + 30, peer); });
  EXPECT_EQ(reread(rows[pending].first)->sendStatus, 4);
}

TEST_F(ReadTimeTest, ServiceAccountReadTimeChangesNothing) {
  const ChatRoomPtr bot = ChatRoom::getOrCreateChatRoomByAccountName("@shopbot", ChatRoom::kTypeBusiness);
  ASSERT_TRUE(bot && bot->chatRoomId());
  const ChatPtr chat = message(accountName, Chat::kTypeText, 2, kServerTime, {}, bot);

  peerRead(kServerTime + 1, "@shopbot");
  EXPECT_EQ(reread(chat)->sendStatus, 2);
  EXPECT_FALSE(ChatRoom::readByID(bot->chatRoomId())->lastReadTime);
  // A reader without a room changes nothing either.
  peerRead(kServerTime + 1, "strangeruser");
  EXPECT_FALSE(ChatRoom::readByAccountName("strangeruser", ChatRoom::kTypePerson));
}

TEST_F(ReadTimeTest, OwnReadingOnAnotherDeviceMarksThePeersMessages) {
  const ChatPtr early = message(peer, Chat::kTypeText, 0, kServerTime);
  const ChatPtr late = message(peer, Chat::kTypeText, 0, kServerTime + 10);
  AlbumMediaPtr item;
  inDB([&](Connection& db) {
    item = AlbumMedia::createMedia(QJsonObject{{"image_path", "a.jpg"}}, 2, static_cast<int>(*room->chatRoomId()), peer,
                                   0, "album", 0, false);
    item->readCount = 0;
    item->server_time = kServerTime;
    ASSERT_TRUE(item->createWithDB(db));
  });

  ownRead(kServerTime, peer, false);
  EXPECT_EQ(reread(early)->readCount, 1);
  EXPECT_EQ(reread(late)->readCount, 0);
  EXPECT_EQ(AlbumMedia::read(*item->albumMediaId)->readCount, 1);
  {
    std::lock_guard lock(hub->mutex);
    EXPECT_EQ(hub->readUpdates, 0);
  }

  ownRead(kServerTime + 10, peer, true);
  EXPECT_EQ(reread(late)->readCount, 1);
  std::lock_guard lock(hub->mutex);
  EXPECT_EQ(hub->readUpdates, 1);
}

TEST_F(ReadTimeTest, OwnReadingAppliesToServiceAccountsButNotToTheAccountItself) {
  const ChatRoomPtr bot = ChatRoom::getOrCreateChatRoomByAccountName("@shopbot", ChatRoom::kTypeBusiness);
  ASSERT_TRUE(bot && bot->chatRoomId());
  const ChatPtr fromBot = message("@shopbot", Chat::kTypeText, 0, kServerTime, {}, bot);
  ownRead(kServerTime, "@shopbot", true);
  EXPECT_EQ(reread(fromBot)->readCount, 1);

  const ChatRoomPtr self = ChatRoom::getOrCreateChatRoomByAccountName(accountName, ChatRoom::kTypePerson);
  ASSERT_TRUE(self && self->chatRoomId());
  const ChatPtr note = message(
      accountName, Chat::kTypeText, 2, kServerTime, [](Chat& c) { c.readCount = 0; }, self);
  ownRead(kServerTime, accountName, true);
  EXPECT_EQ(reread(note)->readCount, 0);
}

TEST_F(ReadTimeTest, DueDateTakesTheShortestLifetimeAndTheSendersCap) {
  ASSERT_TRUE(AccountPreferenceManager::instance().setAutoDeleteTime(86400, accountName));
  auto withContactLifetime = [](std::optional<qint64> seconds) {
    auto contactRoom = std::make_shared<ChatRoom>();
    contactRoom->ownContact = std::make_shared<Contact>();
    contactRoom->ownContact->accountName = QStringLiteral("peeruser");
    contactRoom->ownContact->msgDeleteTime = seconds;
    return contactRoom;
  };
  const ChatRoomPtr hour = withContactLifetime(3600);

  LogCapture log;
  EXPECT_DOUBLE_EQ(servicer->processMessage_duedateWithMessage({}, 1700000000000, hour, false), 1700003600.0);
  EXPECT_TRUE(log.contains("processMessage_duedateWithMessage min 1700003600.000000, peeruser"));
  EXPECT_DOUBLE_EQ(servicer->processMessage_duedateWithMessage(QJsonObject{{"duedate", 1700000500999.0}}, 1700000000000,
                                                               hour, false),
                   1700000500.0);
  // A cap later than the lifetime changes nothing; a contact lifetime longer than the account's
  // neither.
  EXPECT_DOUBLE_EQ(servicer->processMessage_duedateWithMessage(QJsonObject{{"duedate", "1800000000000"}}, 1700000000000,
                                                               withContactLifetime(172800), false),
                   1700086400.0);
  // No room: the account's lifetime.
  EXPECT_DOUBLE_EQ(servicer->processMessage_duedateWithMessage({}, 1700000000500, nullptr, false), 1700086400.5);
}

TEST_F(ReadTimeTest, DueDateWithoutLifetimesOrServerTime) {
  const auto noLifetime = std::make_shared<ChatRoom>();
  noLifetime->ownContact = std::make_shared<Contact>();
  noLifetime->ownContact->msgDeleteTime = 0;
  // Never set: the account keeps messages for the default lifetime.
  EXPECT_DOUBLE_EQ(servicer->processMessage_duedateWithMessage({}, 1700000000000, noLifetime, false),
                   1700000000.0 + AccountPreferenceManager::kNeverExpire);

  // Server time 0: counted from the network time now.
  const double before = networkNow();
  const double due = servicer->processMessage_duedateWithMessage({}, 0, noLifetime, false);
  const double after = networkNow();
  EXPECT_GE(due, before + AccountPreferenceManager::kNeverExpire);
  EXPECT_LE(due, after + AccountPreferenceManager::kNeverExpire);
}

TEST_F(ReadTimeTest, GuiThreadNeverWaitsForTheDatabase) {
  const ChatPtr chat = own(Chat::kTypeText, 2, kServerTime);
  // Hold the account's write queue until the call below has returned.
  std::atomic<bool> returned = false;
  std::atomic<bool> holding = false;
  std::atomic<bool> returnedWhileHeld = false;
  const auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  platform::DispatchQueue::create(QStringLiteral("test.holder"))->async([&, queue] {
    queue->inDatabase([&](Connection&) {
      holding = true;
      const QDeadlineTimer deadline(30000);
      while (!returned && !deadline.hasExpired()) QThread::msleep(1);
      returnedWhileHeld = returned.load();
    });
    holding = false;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return holding.load(); }));

  servicer->processMessage_processRceiveReadTime(kServerTime, peer);
  returned = true;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !holding.load(); }, 35000));
  EXPECT_TRUE(returnedWhileHeld);
  // The work still happens, off the GUI thread.
  EXPECT_TRUE(testsupport::spinUntil([&] { return reread(chat)->sendStatus == 4; }));
}
