// Auto-delete of expiring messages: the pending list, deletion with files at the tick and at
// launch, the delete-sync jobs each batch stores, and a pass killed between its commit and its
// file removal.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <future>
#include <mutex>
#include <vector>

#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/database/records/Setting.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveServicerAutoDelete.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"

using receiving::AutoDelete;

namespace {

constexpr double kDay = 86400;
constexpr qint64 kNever = 1261440000;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// A stored delete-sync job: its control type and payload.
struct Job {
  int type = 0;
  QJsonObject payload;
};

QString peerRoom(const QString& name) {
  return QStringLiteral("p-") + name;
}

QJsonArray idArray(const QList<qint64>& ids) {
  QJsonArray array;
  for (const qint64 id : ids) array.append(id);
  return array;
}

// A web servicer that stays idle (no fetching, no network) but hands jobs to its areas.
class IdleWebServicer : public DNMRIMWebServicer {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
};

// A delete-sync area that records the job rows it is given for upload.
class RecordingSyncDeleteArea : public DNMRIMWebServicerArea {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void receiveAppDidBecomeActive(const platform::Notification&) override {}
  void readTimerAction() override {}
  void syncDelete_addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) override {
    std::lock_guard lock(mutex);
    handed.push_back(row);
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<UnFinishedControl>> handed;
};

}  // namespace

class AutoDeleteTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    InAppSettingManager::setDefaultDeleteMsgCountTime(kNever);
    room = roomOf(peer);
    area = std::make_shared<AutoDelete>(*servicer);
  }
  void TearDown() override {
    AutoDelete::setAfterCommitHookForTesting({});
    InAppSettingManager::setDefaultDeleteMsgCountTime(kNever);
    if (area) area->runSync([](AutoDelete&) {});
    area.reset();
    receivetest::ReceiveTest::TearDown();
  }

  int roomOf(const QString& name) {
    const auto made = ChatRoom::getOrCreateChatRoomByAccountName(name, ChatRoom::kTypePerson);
    EXPECT_TRUE(made && made->chatRoomId());
    return made && made->chatRoomId() ? static_cast<int>(*made->chatRoomId()) : -1;
  }
  void setRoomLifetime(const QString& name, qint64 seconds) {
    const auto contact = Contact::readByAccountName(name);
    ASSERT_TRUE(contact);
    contact->msgDeleteTime = seconds;
    contact->updateMsgDeleteTime();
  }

  QString makeFile(const QString& name) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name, accountName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    return path;
  }

  // A stored one-to-one row from the peer, sent at serverTime and due at due.
  ChatPtr chat(int roomId, int kind, const QString& payload, std::optional<double> serverTime,
               std::optional<double> due, int readCount = 1) {
    return messagerows::chat(roomId)
        .sender(peer)
        .kind(kind)
        .status(1)
        .readCount(readCount)
        .fromDevice(1)
        .globalId(++nextId)
        .serverTime(serverTime)
        .time(serverTime.value_or(networkNow()))
        .dueDate(due)
        .text(payload)
        .store();
  }
  // An image row of the peer's room whose payload names "<stem>-t.jpg" and "<stem>.jpg".
  ChatPtr image(const QString& stem, double due) {
    return chat(room, Chat::kTypeImage,
                QStringLiteral("{\"thumb_path\":\"%1-t.jpg\",\"image_path\":\"%1.jpg\"}").arg(stem), due - 60, due);
  }
  ChatPtr text(double serverTime, double due, int roomId = -1) {
    return chat(roomId < 0 ? room : roomId, Chat::kTypeText, QStringLiteral("{\"msg\":\"secret words\"}"), serverTime,
                due);
  }
  GroupChatPtr groupText(int groupId, double serverTime, double due) {
    return messagerows::group(groupId)
        .sender(peer)
        .status(1)
        .readCount(1)
        .fromDevice(1)
        .globalId(++nextId)
        .serverTime(serverTime)
        .time(serverTime)
        .dueDate(due)
        .receiver(QStringLiteral("*"))
        .text(QStringLiteral("{\"msg\":\"group words\"}"))
        .store();
  }

  ChatPtr stored(const ChatPtr& row) {
    auto found = Chat::readEvenHide(row->chatId());
    EXPECT_TRUE(found);
    return found ? found : std::make_shared<Chat>();
  }
  QString journal() {
    QString value;
    inDB([&](database::Connection& db) {
      if (const auto row = Setting::loadBySettingKey(QString::fromLatin1(AutoDelete::kFileJournalKey), db))
        value = row->setting_value;
    });
    return value;
  }
  // The delete-sync jobs stored since the last call (which are then removed).
  std::vector<Job> takeJobs() {
    std::vector<Job> jobs;
    inDB([&](database::Connection& db) {
      for (const int type : {UnFinishedControl::kDeleteForMe, UnFinishedControl::kDeleteRooms}) {
        for (const auto& row : UnFinishedControl::listWithControlType(type, db)) {
          jobs.push_back({type, QJsonDocument::fromJson(row->payload.toUtf8()).object()});
          row->deleteWithDB(db);
        }
      }
    });
    return jobs;
  }
  std::vector<std::shared_ptr<MessageProtocol>> pending() {
    std::vector<std::shared_ptr<MessageProtocol>> list;
    area->runSync([&](AutoDelete& a) { list.assign(a.pendingList().cbegin(), a.pendingList().cend()); });
    return list;
  }
  void add(const std::shared_ptr<MessageProtocol>& row) { area->autoDelete_AddDuedateMessage(row); }

  const QString peer = QStringLiteral("peer-account");
  int room = -1;
  std::shared_ptr<AutoDelete> area;
  qint64 nextId = 5000;
};

TEST_F(AutoDeleteTest, EntryDueAtTheTickIsDeletedWithItsFilesAndSyncedById) {
  const double now = networkNow();
  const auto due = image(QStringLiteral("due"), now + 600);
  const QString thumb = makeFile(QStringLiteral("due-t.jpg"));
  const QString full = makeFile(QStringLiteral("due.jpg"));
  // Unread, and a read-to-delete row: both are due with it.
  const auto unread = chat(room, Chat::kTypeText, QStringLiteral("{\"msg\":\"unread\"}"), now, now + 600, 0);
  const auto burning = text(now, now + 500);
  burning->readToDeleteTime = 30;
  const auto later = image(QStringLiteral("later"), now + 601);
  const QString laterFile = makeFile(QStringLiteral("later.jpg"));
  for (const ChatPtr& row : {due, unread, burning, later}) add(row);
  DataBaseManager::instance().setChatRoomDataUpdate(false);

  // Due exactly at the tick counts as due; a second later does not.
  area->runSync([&](AutoDelete& a) { a.checkNeedDeleteMessage(now + 600); });

  const auto row = stored(due);
  EXPECT_EQ(row->messageType, Chat::kTypeHidden);
  EXPECT_EQ(row->show, 0);
  EXPECT_FALSE(row->text().contains(QStringLiteral("due")));
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_FALSE(QFile::exists(full));
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_EQ(stored(unread)->messageType, Chat::kTypeHidden);
  EXPECT_FALSE(stored(unread)->text().contains(QStringLiteral("unread")));
  EXPECT_EQ(stored(later)->messageType, Chat::kTypeImage);
  EXPECT_TRUE(QFile::exists(laterFile));
  const auto left = pending();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front()->global_id, later->global_id);

  // The unread row changed the read state; the read-to-delete row goes to the interface.
  {
    std::lock_guard lock(hub->mutex);
    EXPECT_EQ(hub->readUpdates, 1);
    ASSERT_EQ(hub->queued.size(), 1u);
    EXPECT_EQ(hub->queued.front(), burning);
  }
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());

  // No web servicer runs for the account: the job is stored for later, one for the room's ids.
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].type, UnFinishedControl::kDeleteForMe);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomName")).toString(), peerRoom(peer));
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(),
            idArray({*due->global_id, *unread->global_id, *burning->global_id}));
}

TEST_F(AutoDeleteTest, TheListHoldsOneEntryPerMessage) {
  const double now = networkNow();
  const auto base = text(now, now + 600);
  auto album = std::make_shared<Chat>(*base);
  album->medias = {std::make_shared<AlbumMedia>()};
  struct Case {
    const char* what;
    double due;
    bool withItem;
    bool replaces;
  };
  const Case cases[] = {
      {"a later due date keeps the stored entry", now + 900, false, false},
      {"the same due date keeps it", now + 600, false, false},
      {"an earlier due date replaces it", now + 300, false, true},
      {"another number of album items replaces it", now + 900, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto area2 = std::make_shared<AutoDelete>(*servicer);
    area2->autoDelete_AddDuedateMessage(base);
    auto again = std::make_shared<Chat>(*base);
    again->dueDate = c.due;
    if (c.withItem) again->medias = album->medias;
    area2->autoDelete_AddDuedateMessage(again);
    std::vector<std::shared_ptr<MessageProtocol>> list;
    area2->runSync([&](AutoDelete& a) { list.assign(a.pendingList().cbegin(), a.pendingList().cend()); });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), c.replaces ? std::static_pointer_cast<MessageProtocol>(again)
                                       : std::static_pointer_cast<MessageProtocol>(base));
  }

  // A group row with the same ids is another message; album items and other records are ignored.
  auto item = std::make_shared<AlbumMedia>();
  item->global_id = base->global_id;
  item->dueDate = now;
  add(item);
  add(base);
  auto group = std::make_shared<GroupChat>();
  group->global_id = base->global_id;
  group->dueDate = now;
  add(group);
  const auto list = pending();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], base);
  EXPECT_EQ(list[1], group);
}

TEST_F(AutoDeleteTest, FortyFiveIdsOfOneRoomMakeJobsOfFortyOneAndFour) {
  const double now = networkNow();
  QList<ChatPtr> rows;
  QList<qint64> ids;
  for (int i = 0; i < 45; ++i) {
    rows << text(now - 100, now - 1);
    ids << *rows.last()->global_id;
  }
  area->runSync([&](AutoDelete& a) { a.autoDelete_deleteChats(rows); });
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(), idArray(ids.mid(0, 41)));
  EXPECT_EQ(jobs[1].payload.value(QStringLiteral("globalId")).toArray(), idArray(ids.mid(41)));
  for (const Job& job : jobs) EXPECT_EQ(job.payload.value(QStringLiteral("chatroomName")).toString(), peerRoom(peer));
}

// How one expired one-to-one row is synced, by the default lifetime, the room lifetime, the
// peer and the row's own times.
TEST_F(AutoDeleteTest, ClassificationDecidesHowTheDeletionIsSynced) {
  const QString bot = QStringLiteral("@helper-bot");
  const int botRoom = roomOf(bot);
  const double s = std::floor(networkNow()) - 2 * kDay;
  enum Expect { kPerId, kRoomClear, kClearAll, kNothing };
  struct Case {
    const char* what;
    qint64 defaultLifetime;
    qint64 roomLifetime;
    bool botPeer;
    std::optional<double> serverTime;
    double due;
    bool withGlobalId;
    Expect expect;
  };
  const Case cases[] = {
      {"default lifetime ran out: clear all up to the send time", 86400, 0, false, s, s + kDay, true, kClearAll},
      {"burnt early by read-to-delete: its id", 86400, 0, false, s, s + 100, true, kPerId},
      {"room lifetime ran out, default never: clear the room", kNever, 3600, false, s, s + 3600, true, kRoomClear},
      {"room lifetime shorter than the default: clear the room", 86400, 3600, false, s, s + 3600, true, kRoomClear},
      {"default shorter than the room lifetime: clear all", 3600, 86400, false, s, s + 3600, true, kClearAll},
      {"no room lifetime (-1): the default decides", 3600, -1, false, s, s + 3600, true, kClearAll},
      {"no lifetime at all: its id", kNever, 0, false, s, s + 10, true, kPerId},
      {"-1 with the default never: its id", kNever, -1, false, s, s + 10, true, kPerId},
      {"without a server time: its id", 86400, 0, false, std::nullopt, s + kDay, true, kPerId},
      {"without a global id: nothing", 86400, 0, false, s, s + kDay, false, kNothing},
      {"a bot peer burnt early: nothing", kNever, 3600, true, s, s + 10, true, kNothing},
      {"a bot peer's room lifetime ran out: clear the room", kNever, 3600, true, s, s + 3600, true, kRoomClear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InAppSettingManager::setDefaultDeleteMsgCountTime(c.defaultLifetime);
    const QString name = c.botPeer ? bot : peer;
    setRoomLifetime(name, c.roomLifetime);
    auto row =
        chat(c.botPeer ? botRoom : room, Chat::kTypeText, QStringLiteral("{\"msg\":\"x\"}"), c.serverTime, c.due);
    if (!c.withGlobalId) row->global_id.reset();
    area->runSync([&](AutoDelete& a) { a.autoDelete_deleteChats({row}); });
    EXPECT_EQ(stored(row)->messageType, Chat::kTypeHidden);
    const auto jobs = takeJobs();
    switch (c.expect) {
      case kNothing:
        EXPECT_TRUE(jobs.empty());
        break;
      case kPerId:
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].type, UnFinishedControl::kDeleteForMe);
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomName")).toString(), peerRoom(name));
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(), idArray({*row->global_id}));
        break;
      case kRoomClear:
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].type, UnFinishedControl::kDeleteRooms);
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomNames")).toArray(), QJsonArray{peerRoom(name)});
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("clientTimeMs")).toInteger(),
                  static_cast<qint64>(*c.serverTime * 1000));
        break;
      case kClearAll:
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].type, UnFinishedControl::kDeleteRooms);
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomNames")).toArray(),
                  QJsonArray{QStringLiteral("a-clear-history")});
        EXPECT_EQ(jobs[0].payload.value(QStringLiteral("clientTimeMs")).toInteger(),
                  static_cast<qint64>(*c.serverTime * 1000));
        break;
    }
  }
}

TEST_F(AutoDeleteTest, OneClearAllSuppressesTheOtherJobsOfItsBatchWithTheEarliestTime) {
  InAppSettingManager::setDefaultDeleteMsgCountTime(86400);
  const QString other = QStringLiteral("other-peer");
  const int otherRoom = roomOf(other);
  setRoomLifetime(other, 3600);
  const double s = std::floor(networkNow()) - 3 * kDay;
  const QList<ChatPtr> rows{
      text(s + 50, s + 50 + kDay),        // clear all
      text(s, s + 10),                    // burnt early: by id
      text(s + 20, s + 20 + kDay),        // clear all, earlier
      text(s + 30, s + 3630, otherRoom),  // room clear
  };
  area->runSync([&](AutoDelete& a) { a.autoDelete_deleteChats(rows); });
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomNames")).toArray(),
            QJsonArray{QStringLiteral("a-clear-history")});
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("clientTimeMs")).toInteger(), static_cast<qint64>((s + 20) * 1000));
  for (const auto& row : rows) EXPECT_EQ(stored(row)->messageType, Chat::kTypeHidden);

  // Without the clear-all rows, the same batch gives the id job and the room clear.
  const QList<ChatPtr> rest{text(s, s + 10), text(s + 30, s + 3630, otherRoom)};
  area->runSync([&](AutoDelete& a) { a.autoDelete_deleteChats(rest); });
  const auto split = takeJobs();
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].type, UnFinishedControl::kDeleteForMe);
  EXPECT_EQ(split[0].payload.value(QStringLiteral("globalId")).toArray(), idArray({*rest[0]->global_id}));
  EXPECT_EQ(split[1].type, UnFinishedControl::kDeleteRooms);
  EXPECT_EQ(split[1].payload.value(QStringLiteral("chatroomNames")).toArray(), QJsonArray{peerRoom(other)});
  EXPECT_EQ(split[1].payload.value(QStringLiteral("clientTimeMs")).toInteger(), static_cast<qint64>((s + 30) * 1000));
}

TEST_F(AutoDeleteTest, GroupRowsAreDeletedAndSyncedAsGroupRooms) {
  const int groupId = 4242;
  auto info = std::make_shared<GroupInfo>();
  info->groupId = groupId;
  info->msgDeleteTime = 3600;
  inDB([&](database::Connection& db) { ASSERT_TRUE(info->createWithDB(db)); });
  const double s = std::floor(networkNow()) - kDay;
  const auto expired = groupText(groupId, s, s + 3600);
  const auto early = groupText(groupId, s + 5, s + 60);
  add(expired);
  add(early);
  add(text(s, s + 10));  // a one-to-one row due too: its own batch
  area->runSync([&](AutoDelete& a) { a.checkNeedDeleteMessage(); });

  for (const auto& row : {expired, early}) {
    const auto found = GroupChat::readEvenHide(row->chatId());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->messageType, GroupChat::kTypeHidden);
    EXPECT_EQ(found->show, 0);
    EXPECT_TRUE(found->text().isEmpty());
  }
  EXPECT_TRUE(pending().empty());
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 3u);
  // takeJobs lists the id jobs first: the group's, then the one-to-one room's.
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("chatroomName")).toString(), QStringLiteral("g-4242"));
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(), idArray({*early->global_id}));
  EXPECT_EQ(jobs[1].payload.value(QStringLiteral("chatroomName")).toString(), peerRoom(peer));
  EXPECT_EQ(jobs[2].payload.value(QStringLiteral("chatroomNames")).toArray(), QJsonArray{QStringLiteral("g-4242")});
  EXPECT_EQ(jobs[2].payload.value(QStringLiteral("clientTimeMs")).toInteger(), static_cast<qint64>(s * 1000));
}

TEST_F(AutoDeleteTest, LaunchPurgesOldDeletedRowsDeletesWhatIsDueAndLoadsTwelveHours) {
  const double now = networkNow();
  const auto marker = [&](double time, std::optional<double> due, int readCount) {
    auto row = chat(room, Chat::kTypeHidden, QString(""), time, due, readCount);
    return row;
  };
  const auto monthOld = marker(now - 31 * kDay, now - 31 * kDay, 1);
  const auto recentMarker = marker(now - 20 * kDay, now - 20 * kDay, 1);
  const auto readShown = marker(now - 3 * kDay, now - 2 * kDay, 1);
  const auto unreadShown = marker(now - 3 * kDay, now - 2 * kDay, 0);
  const auto past = image(QStringLiteral("past"), now - 10);
  const QString pastFile = makeFile(QStringLiteral("past.jpg"));
  const auto soon = image(QStringLiteral("soon"), now + 3600);
  const QString soonFile = makeFile(QStringLiteral("soon.jpg"));
  const auto tomorrow = image(QStringLiteral("tomorrow"), now + 2 * 43200);

  area->runSync([](AutoDelete& a) { a.autoDelete_DeleteOldMessage(); });

  EXPECT_FALSE(Chat::readEvenHide(monthOld->chatId()));
  EXPECT_TRUE(Chat::readEvenHide(recentMarker->chatId()));
  EXPECT_EQ(stored(readShown)->show, 0);
  EXPECT_EQ(stored(unreadShown)->show, 1);
  EXPECT_EQ(stored(past)->messageType, Chat::kTypeHidden);
  EXPECT_FALSE(QFile::exists(pastFile));
  EXPECT_EQ(stored(soon)->messageType, Chat::kTypeImage);
  EXPECT_TRUE(QFile::exists(soonFile));
  EXPECT_EQ(stored(tomorrow)->messageType, Chat::kTypeImage);
  const auto list = pending();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front()->global_id, soon->global_id);
  std::optional<double> horizon;
  area->runSync([&](AutoDelete& a) { horizon = a.horizon(); });
  ASSERT_TRUE(horizon);
  EXPECT_GE(*horizon, now + 43200);
  EXPECT_LT(*horizon, now + 2 * 43200);
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(), idArray({*past->global_id}));
}

TEST_F(AutoDeleteTest, AlbumItemsGoWithTheirAlbumFilesAndIds) {
  const double now = networkNow();
  auto album = chat(room, Chat::kTypeAlbum, QStringLiteral("{\"count\":2}"), now - 100, now - 5);
  album->unique_id = QStringLiteral("album-1");
  inDB([&](database::Connection& db) { album->updateUniqueId(db); });
  QList<AlbumMediaPtr> items;
  QStringList files;
  for (int i = 0; i < 2; ++i) {
    const QString stem = QStringLiteral("album-%1").arg(i);
    auto item = AlbumMedia::createMedia(QJsonObject{{QStringLiteral("thumb_path"), stem + QStringLiteral("-t.jpg")},
                                                    {QStringLiteral("image_path"), stem + QStringLiteral(".jpg")}},
                                        AlbumMedia::kTypeImage, room, peer, AlbumMedia::kStatusFinished,
                                        album->unique_id, i, false);
    item->global_id = ++nextId;
    item->server_time = now - 100;
    item->show = 1;
    item->readCount = 1;
    inDB([&](database::Connection& db) { ASSERT_TRUE(item->createWithDB(db)); });
    items << item;
    files << makeFile(stem + QStringLiteral("-t.jpg")) << makeFile(stem + QStringLiteral(".jpg"));
  }

  area->runSync([](AutoDelete& a) { a.autoDelete_DeleteOldMessage(); });

  EXPECT_EQ(stored(album)->messageType, Chat::kTypeHidden);
  for (const auto& item : items) {
    const auto found = AlbumMedia::read(*item->albumMediaId);
    EXPECT_FALSE(found && found->show == 1);
  }
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(AlbumMedia::loadMediaByAlbumId(album->unique_id, 1, db).isEmpty());
  });
  for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(),
            idArray({*items[0]->global_id, *items[1]->global_id, *album->global_id}));
}

TEST_F(AutoDeleteTest, PassKilledAfterCommitIsFinishedAtTheNextLaunch) {
  const auto row = image(QStringLiteral("killed"), networkNow() - 5);
  const QString thumb = makeFile(QStringLiteral("killed-t.jpg"));
  const QString full = makeFile(QStringLiteral("killed.jpg"));
  AutoDelete::setAfterCommitHookForTesting([] { return false; });
  area->runSync([](AutoDelete& a) { a.autoDelete_DeleteOldMessage(); });
  // The row is gone as a message; its files wait, named by the journal.
  EXPECT_EQ(stored(row)->messageType, Chat::kTypeHidden);
  EXPECT_TRUE(QFile::exists(full));
  EXPECT_TRUE(journal().contains(QStringLiteral("killed.jpg")));

  // The next launch (a new area, as after a restart) removes them first.
  AutoDelete::setAfterCommitHookForTesting({});
  area->runSync([](AutoDelete&) {});
  area = std::make_shared<AutoDelete>(*servicer);
  area->runSync([](AutoDelete& a) { a.autoDelete_DeleteOldMessage(); });
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_FALSE(QFile::exists(full));
  EXPECT_TRUE(journal().isEmpty());
}

TEST_F(AutoDeleteTest, PassWhoseWriteFailsKeepsTheRowAndItsFiles) {
  const auto row = image(QStringLiteral("kept"), networkNow() - 5);
  const QString thumb = makeFile(QStringLiteral("kept-t.jpg"));
  const QString full = makeFile(QStringLiteral("kept.jpg"));
  // The journal cannot be written: the whole pass rolls back.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("CREATE TRIGGER no_journal BEFORE INSERT ON Setting BEGIN SELECT RAISE(ABORT, 'full'); END"),
        {}));
  });
  add(row);
  area->runSync([](AutoDelete& a) { a.checkNeedDeleteMessage(); });
  DNMRMediaFileManager::instance().queue()->sync([] {});
  inDB([&](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER no_journal"), {})); });

  EXPECT_EQ(stored(row)->messageType, Chat::kTypeImage);
  EXPECT_EQ(stored(row)->show, 1);
  EXPECT_TRUE(QFile::exists(thumb));
  EXPECT_TRUE(QFile::exists(full));
  EXPECT_TRUE(takeJobs().empty());

  // The next launch finds the row again and deletes it with its files.
  area->runSync([](AutoDelete& a) { a.autoDelete_DeleteOldMessage(); });
  EXPECT_EQ(stored(row)->messageType, Chat::kTypeHidden);
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_FALSE(QFile::exists(full));
}

TEST_F(AutoDeleteTest, RunningServicersTimerAndWebServicerCarryTheDeletion) {
  auto& system = DNMRIMSystem::defaultIMSystem();
  const auto kind = [](const char* name) { return QString::fromLatin1(name); };
  auto recording = std::make_shared<RecordingSyncDeleteArea>();
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete,
                                         [recording](DNMRIMWebServicer&) { return recording; });
  system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer),
                                 [] { return std::make_shared<IdleWebServicer>(); });
  system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer), {});
  system.registerServicerFactory(kind(DNMRIMSystem::kRetainMessageServicer), {});
  system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer), {});
  const auto restore = std::shared_ptr<void>(nullptr, [&](void*) {
    system.clearWithAccountName(accountName);
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, {});
    system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<DNMRIMWebServicer>(); });
    system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer),
                                   [] { return std::make_shared<BVSocketServicer>(); });
    DNMRIMMessageReceiveServicer::setAutoDeleteFactory(nullptr);
  });
  system.startWithAccountName(accountName);
  ASSERT_TRUE(system.getIMWebServicerWithAccountName(accountName));

  // The fixture's servicer with the real area, launched: its timer ticks on the main loop.
  AutoDelete::install();
  auto running = std::make_shared<DNMRIMMessageReceiveServicer>();
  running->setUserName(accountName);
  ASSERT_TRUE(std::dynamic_pointer_cast<AutoDelete>(running->autoDeleteArea()));
  running->launchSchedule();
  const auto row = text(networkNow() - 30, networkNow() + 1);
  running->autoDeleteArea()->autoDelete_AddDuedateMessage(row);
  EXPECT_TRUE(testsupport::spinUntil([&] { return stored(row)->messageType == Chat::kTypeHidden; }, 15000));
  running->terminateSchedule();
  running->messageDeleteDispatchQueue()->sync([] {});

  {
    std::lock_guard lock(recording->mutex);
    ASSERT_EQ(recording->handed.size(), 1u);
    EXPECT_EQ(recording->handed.front()->control_type, UnFinishedControl::kDeleteForMe);
  }
  const auto jobs = takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].payload.value(QStringLiteral("globalId")).toArray(), idArray({*row->global_id}));
}

TEST_F(AutoDeleteTest, WorkQueuedAfterTheServicerIsGoneDoesNothing) {
  const auto row = text(networkNow() - 30, networkNow() - 1);
  auto gone = std::make_shared<DNMRIMMessageReceiveServicer>();
  gone->setUserName(accountName);
  auto orphan = std::make_shared<AutoDelete>(*gone);
  const auto queue = gone->messageDeleteDispatchQueue();
  // Hold the delete queue so that the launch is queued while the servicer still exists.
  std::promise<void> release;
  auto released = release.get_future().share();
  queue->async([released] { released.wait(); });
  orphan->autoDelete_StartLaunch();
  gone.reset();
  release.set_value();
  queue->sync([] {});
  EXPECT_EQ(stored(row)->messageType, Chat::kTypeText);
}
