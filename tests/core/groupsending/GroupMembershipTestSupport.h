#pragma once
// Fixture of the membership, creation and invitation tests: the group sending fixture with alice's
// retained-message servicer running (its start-up synchronisation finished), a recording personal
// remote-control area that notes whether a watched group row still existed when it was asked, a
// recording notification list, and the completions of the group manager's operations.
#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <atomic>
#include <mutex>

#include "GroupSendTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace membershiptest {

// What the recording hooks saw; shared with hooks that may outlive a test's objects.
struct Seen {
  std::mutex mutex;
  std::atomic<int> remoteControls{0};
  std::atomic<qint64> watchedGroup{0};
  QList<bool> watchedRowPresent;  // per remote-control fetch
  QList<receiving::NotificationListEntry> entries;
};

// One operation's completion: how often it came, with what, and on which thread.
struct Reported {
  struct State {
    std::mutex mutex;
    std::atomic<int> calls{0};
    qint64 code = 0;
    QJsonValue value;
    bool onMain = false;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  GroupIMManager::MembershipCompletion completion() const {
    return [s = state](qint64 code, const QJsonValue& value) {
      std::lock_guard lock(s->mutex);
      s->code = code;
      s->value = value;
      s->onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
      s->calls.fetch_add(1);
    };
  }
  bool wait() const {
    return testsupport::spinUntil([&] { return state->calls.load() > 0; }, 20000);
  }
  int calls() const { return state->calls.load(); }
  qint64 code() const {
    std::lock_guard lock(state->mutex);
    return state->code;
  }
  QJsonValue value() const {
    std::lock_guard lock(state->mutex);
    return state->value;
  }
  bool onMain() const {
    std::lock_guard lock(state->mutex);
    return state->onMain;
  }
};

class MembershipTest : public groupsendtest::GroupSendTest {
 protected:
  void SetUp() override {
    DNMRIMRetainMessageServicer::install();
    DNMRIMRetainMessageServicer::setLaterAreas({[seen = seen](DNMRIMRetainMessageServicer&) {
                                                  const qint64 watched = seen->watchedGroup.load();
                                                  const bool present =
                                                      watched != 0 && GroupInfo::readByGroupID(watched) != nullptr;
                                                  std::lock_guard lock(seen->mutex);
                                                  seen->watchedRowPresent << present;
                                                  seen->remoteControls.fetch_add(1);
                                                },
                                                {}});
    receiving::ReceiveNotifications::setListWriter(
        [seen = seen](const receiving::NotificationListEntry& entry, database::Connection&) {
          std::lock_guard lock(seen->mutex);
          seen->entries << entry;
        });
    GroupSendTest::SetUp();
    if (HasFatalFailure()) return;
    const auto retained = DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice"));
    ASSERT_TRUE(retained);
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return retained->lastExecuteGetAnnounceAndRemoteControlTime().has_value(); }, 20000));
    {
      std::lock_guard lock(seen->mutex);
      seen->watchedRowPresent.clear();
      seen->remoteControls.store(0);
    }
    addAccount(QStringLiteral("dave"));
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, QStringLiteral("alice")));
    DataBaseManager::instance().setNewFriendUpdate(false);
    emulator->clearRequests();
  }

  void TearDown() override {
    GroupSendTest::TearDown();
    DNMRIMRetainMessageServicer::setLaterAreas({});
    receiving::ReceiveNotifications::setListWriter({});
  }

  static ContactPtr contact(const QString& name) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    return c;
  }

  // A group on alice's computer and on the service, owned there by `root`.
  GroupInfoPtr storeGroupOwnedBy(qint64 id, const QString& root, const QStringList& others, qint64 type = 0,
                                 qint32 relation = 1) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("group %1").arg(id);
    group->type = type;
    group->relation = relation;
    group->joinStaus = 1;
    group->lastReceiveMessageId = -1;
    EXPECT_TRUE(group->create());
    emulator->control("groups.create", {{"id", id}, {"root", root}, {"members", QJsonArray::fromStringList(others)}});
    return GroupInfo::readByGroupID(id);
  }

  QJsonObject serviceGroup(qint64 id) { return emulator->control("groups.state", {{"id", id}}).toObject(); }
  QStringList serviceMembers(qint64 id) { return serviceGroup(id).value("members").toObject().keys(); }

  // Waits until the manager's queue has run what was queued so far, and replies queued work of
  // their own.
  void drain() {
    runOn(groups().internalQueue(), [] {});
  }

  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

}  // namespace membershiptest
