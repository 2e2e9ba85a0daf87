/*
 * Starts an account through the shared engine registry with some servicers replaced, stores
 * encrypted rows, and feeds already decrypted payloads to the receive servicer. What follows from
 * a payload is collected through hooks into vectors that a test reads back as copies. SetUp
 * replaces the factories before the account starts and fetches the servicers afterwards. The
 * factories and hooks outlive a single test, so TearDown has to undo them.
 */
#pragma once
// Fixture of the media payload and completion tests: the signed-in account with its receive
// servicer made by the engine registry (so the download servicer's voice completion finds it), a
// quiet web servicer for the read checks, a recording download servicer, a person room, two
// groups and a recorder of desktop notifications and notification-list entries.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <vector>

#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/ChatRoom.h"

namespace mediatest {

using database::Connection;
using receiving::NotificationListEntry;
using receiving::ReceivedMessageNotification;
using receiving::ReceiveNotifications;

// Only the schedule is emptied, so no periodic work begins with the account. The rest is
// inherited, which is why a test can still fill its read cache through `readElsewhere`.
class QuietWebServicer : public DNMRIMWebServicer {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
};

// Records the voice rows it is asked to fetch; fetches nothing.
class RecordingDownloads : public DNMRIMServicerProtocol, public engine::DownloadFileRequests {
 public:
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void downloadVoiceByMessageModel(const std::shared_ptr<MessageProtocol>& row, Connection&) override {
    // The recorder has its own lock, separate from the fixture's, so a test reading `asked` while
    // work may still be running has to take this one.
    std::lock_guard lock(mutex);
    asked.push_back(row);
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<MessageProtocol>> asked;
};

// Text that is not a JSON object yields an empty object, so a later lookup finds a missing value
// instead of failing.
inline QJsonObject parsed(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

class MediaTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    // Made before anything else because it registers itself on creation and the payload handlers
    // reach it.
    IMManager::instance();
    receivetest::ReceiveTest::SetUp();
    DNMRIMMessageReceiveServicer::install();
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer), {});
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<QuietWebServicer>(); });
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                   [] { return std::make_shared<RecordingDownloads>(); });
    system.startWithAccountName(accountName);
    web = system.getIMWebServicerWithAccountName(accountName);
    ASSERT_TRUE(web);
    // The cast gives null if the registry made some other download servicer, and the assertion
    // below then ends SetUp before a test can run with it.
    downloads =
        std::dynamic_pointer_cast<RecordingDownloads>(system.getDownloadFileServicerWithAccountName(accountName));
    ASSERT_TRUE(downloads);
    // The engine's own servicer of the account, which the voice completion is routed to.
    servicer = DNMRIMMessageReceiveServicer::forAccount(accountName);
    ASSERT_TRUE(servicer);

    // Both hooks capture this fixture, so they must be cleared before it is destroyed. They take
    // the lock for each append.
    ReceiveNotifications::setScheduler([this](const ReceivedMessageNotification& note, Connection&) {
      std::lock_guard lock(mutex);
      notes.push_back(note);
    });
    ReceiveNotifications::setListWriter([this](const NotificationListEntry& entry, Connection&) {
      std::lock_guard lock(mutex);
      entries.push_back(entry);
    });
    room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
    ASSERT_TRUE(room && room->chatRoomId());
    makeGroup(kGroupId, 0, QString());
    makeGroup(kAnonymousGroupId, 1, QStringLiteral("nightowl"));
  }

  // This also runs when an assertion ended SetUp early, so `web` and `downloads` may still be null
  // here; resetting a null pointer does nothing.
  void TearDown() override {
    ReceiveNotifications::setScheduler({});
    ReceiveNotifications::setListWriter({});
    filetransfer::DNMRIMDownloadFileServicer::setVoiceDownloadComplete({});
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.clearWithAccountName(accountName);
    web.reset();
    downloads.reset();
    // The registry is shared between tests. The web and socket servicers get their real factories
    // back, while the download and receive entries are left with empty ones.
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<DNMRIMWebServicer>(); });
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                   [] { return std::make_shared<BVSocketServicer>(); });
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer), {});
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer), {});
    receivetest::ReceiveTest::TearDown();
  }

  static void makeGroup(qint64 id, qint64 type, const QString& anonymousName) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->type = type;
    group->relation = 1;
    group->groupName = QStringLiteral("group %1").arg(id);
    // A null string leaves the field unset, as for group 77; an empty but non-null string would be
    // stored.
    if (!anonymousName.isNull()) group->anonymous_name = anonymousName;
    // A failure here returns from this helper alone, but googletest still skips the test body when
    // it happens during SetUp.
    ASSERT_TRUE(group->create());
  }

  // What every received row here shares: still encrypted, status -2, hidden.
  template <typename Record>
  messagerows::MessageRow<Record> sealed(int room, const QString& sender, int kind) {
    // `room` is the integer parameter here, hiding the fixture's room pointer. The counter moves
    // on with each call, so the first two rows get ids 9001 and 9002 whatever their table.
    return messagerows::sealed<Record>(room, sender, kind, nextGlobalId++);
  }
  ChatPtr receivedChat(int kind, const QString& sender) {
    // Dereferencing the id relies on SetUp having asserted that the room exists and has one.
    return sealed<Chat>(static_cast<int>(*room->chatRoomId()), sender, kind)
        .readToDeleteTime(0)
        .edited(0)
        .hashType(10)
        .hashId(77)
        .store();
  }
  ChatPtr receivedChat(int kind) { return receivedChat(kind, peer); }
  GroupChatPtr receivedGroupChat(int kind, const QString& sender, qint64 groupId = kGroupId) {
    return sealed<GroupChat>(static_cast<int>(groupId), sender, kind)
        .receiver(QStringLiteral("*"))
        .readToDeleteTime(0)
        .edited(0)
        .hashType(9)
        .store();
  }

  void inDB(const std::function<void(Connection&)>& block) {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
    // The assertion leaves only this helper, so the caller carries on after a failure and `block`
    // has not run.
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(block));
  }
  void decoded(const std::shared_ptr<MessageProtocol>& row, const QJsonObject& payload) {
    inDB([&](Connection& db) {
      // Enters the receive path just after decryption, with the payload as JSON text, so the row's
      // own sealed content need not be decryptable.
      servicer->decodeSuccess_chatDecodeSuccess(row, MiscUtil::dictionaryToString(payload), db);
    });
  }
  // The account read the topic on another device after the rows' server time.
  void readElsewhere(const QString& topic) { web->setSyncReadCache({{topic, 1700000200.0}}); }
  // With the default peer this gives "user/carol/MessageBox", and group 77 gives
  // "chatroom/77/MessageBox". These are the keys to hand to `readElsewhere`.
  QString userTopic() const { return QStringLiteral("user/%1/MessageBox").arg(peer); }
  QString groupTopic(qint64 id) const { return QStringLiteral("chatroom/%1/MessageBox").arg(id); }

  std::vector<ReceivedMessageNotification> notifications() {
    std::lock_guard lock(mutex);
    // The copy is made under the lock, so a test can walk it while the hook keeps appending.
    return notes;
  }
  std::vector<NotificationListEntry> listEntries() {
    std::lock_guard lock(mutex);
    return entries;
  }
  // The download recorder's `asked` is not touched.
  void clearRecords() {
    std::lock_guard lock(mutex);
    notes.clear();
    entries.clear();
  }

  static constexpr qint64 kGroupId = 77;
  static constexpr qint64 kAnonymousGroupId = 78;
  const QString peer = QStringLiteral("carol");
  ChatRoomPtr room;
  std::shared_ptr<DNMRIMWebServicer> web;
  std::shared_ptr<RecordingDownloads> downloads;
  // Googletest builds a new fixture for each test, so numbering starts again here every time.
  qint64 nextGlobalId = 9001;

  // Guards `notes` and `entries`. It is not recursive, so calling `notifications()`,
  // `listEntries()` or `clearRecords()` while holding it would deadlock.
  std::mutex mutex;
  std::vector<ReceivedMessageNotification> notes;
  // `NotificationListTest` also uses this as its in-memory list: its queries search it and its
  // deletes remove from it, so `clearRecords` empties that list too.
  std::vector<NotificationListEntry> entries;
};

}  // namespace mediatest
