#pragma once
// Fixture of the notification hub tests: a signed-in account with a real keyed database holding
// the rooms the hub looks up, the hub with nothing pending, and a record of the notifications it
// posts (name, userInfo, and whether it arrived on the main thread).
#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

#include "RecordTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace hubtest {

using MessagePtr = std::shared_ptr<MessageProtocol>;

struct Seen {
  QString name;
  QVariantMap userInfo;
  bool onMainThread = false;
};

inline double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// Unsaved rows of each class, as the senders and the receive servicer hand them over.
inline std::shared_ptr<Chat> chat(qint64 id, int room, std::optional<double> time = std::nullopt) {
  auto row = std::make_shared<Chat>();
  row->setID(id);
  row->chatroomId = room;
  row->time = time;
  return row;
}
template <typename Row = GroupChat>
std::shared_ptr<Row> groupChat(qint64 id, int group, std::optional<double> time = std::nullopt) {
  auto row = std::make_shared<Row>();
  row->setID(id);
  row->setGroupID(group);
  row->time = time;
  return row;
}
inline std::shared_ptr<AlbumMedia> photo(qint64 id, int room, bool isGroup) {
  auto row = std::make_shared<AlbumMedia>();
  row->albumMediaId = id;
  row->chatroomId = room;
  row->setIsGroup(isGroup);
  return row;
}
inline std::shared_ptr<Announce> announce(qint64 id, int room, std::optional<double> time = std::nullopt) {
  auto row = std::make_shared<Announce>();
  row->setID(id);
  row->chatroomId = room;
  row->time = time;
  return row;
}

// The rows of a "chats" value.
inline QList<MessagePtr> messages(const QVariantMap& userInfo) {
  QList<MessagePtr> out;
  for (const QVariant& value : userInfo.value(engine::hub::kChatsKey).toList()) out.append(value.value<MessagePtr>());
  return out;
}
inline QList<qint64> chatIds(const QVariantMap& userInfo) {
  QList<qint64> out;
  for (const QVariant& value : userInfo.value(engine::hub::kChatsKey).toList()) {
    if (auto row = value.value<MessagePtr>())
      out.append(row->chatId().value_or(-1));
    else if (auto row = value.value<std::shared_ptr<Announce>>())
      out.append(row->chatId().value_or(-1));
  }
  return out;
}

class HubTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    hub = &IMManager::instance();
    hub->reset();
    drain();
    for (const QString& name :
         {foundation::kMessageUpdatedMultiNotification, foundation::kMessageIncomingMultiNotification,
          foundation::kGroupReadUpdateNotification, foundation::kMessageUpdatedImmediateNotification,
          foundation::kUpdateTabbarAppIconBadgeNotification, foundation::kFeedbackIncomingNotification}) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, QVariant(), nullptr, [this](const platform::Notification& n) {
            QCoreApplication* app = QCoreApplication::instance();
            std::lock_guard lock(mutex_);
            seen_.push_back({n.name, n.userInfo, app && QThread::currentThread() == app->thread()});
          }));
    }
  }

  void TearDown() override {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    if (hub) {
      hub->reset();
      drain();
    }
    recordtest::SignedInTest::TearDown();
  }

  // Lets the collection queued so far and a flush run to the end, with the posts it makes from
  // the main queue.
  void flush() {
    hub->processNotify();
    drain();
    ASSERT_TRUE(testsupport::drain());
  }
  // Waits for the tasks already queued on the notify queue.
  void drain() {
    ASSERT_TRUE(hub->messageNotifyQueue()->sync([] {}));
  }
  // Waits for the expiry re-checks asked for so far, when they are due at once: the first pass
  // runs their scheduling step, the second the re-check that step queued.
  void drainExpiryChecks() {
    ASSERT_TRUE(hub->messageDeleteDispatchQueue()->sync([] {}));
    ASSERT_TRUE(hub->messageDeleteDispatchQueue()->sync([] {}));
  }

  // Posts an immediate update of type 1 after the main-queue work queued so far and the work that
  // queues in turn (the read-state flush hops there twice); its arrival means those posts arrived.
  void postMarkerAfterMainQueueWork() {
    platform::DispatchQueue::main()->async([hub = hub] { hub->postMessageUpdateNotification(nullptr, 1); });
  }
  bool waitForMarker() {
    return testsupport::spinUntil([&] {
      for (const Seen& s : seen(foundation::kMessageUpdatedImmediateNotification))
        if (s.userInfo.value(engine::hub::kTypeKey).toInt() == 1) return true;
      return false;
    });
  }

  std::vector<Seen> seen(const QString& name) const {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (s.name == name) out.push_back(s);
    return out;
  }
  std::vector<Seen> all() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // Rooms as plain rows of the signed-in account: a person room (its id), a group, a broadcast list.
  qint64 addPersonRoom(const QString& contactName) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES (?, ?, 1)"),
                           {contactName, contactName}));
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, last_update_time) VALUES (?, 0, -1, 1)"),
          {db.lastInsertRowId()}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  void addGroup(qint64 groupId) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO GroupInfo (id, group_name, last_msg_id) VALUES (?, ?, -1)"),
                           {groupId, QStringLiteral("group %1").arg(groupId)}));
    });
  }
  void addTag(int tagId) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, 0, 1)"),
          {tagId, QStringLiteral("list %1").arg(tagId)}));
    });
  }

  IMManager* hub = nullptr;

 private:
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  std::vector<platform::NotificationCenter::ObserverToken> tokens_;
};

}  // namespace hubtest
