/*
 * Runs the anonymous group model against a local service while background work is kept out. SetUp
 * starts the emulator, makes it and the preferences agree on one account, registers the servicers,
 * starts the system and only then creates the model. What the model does can then be read from the
 * emulator's requests, the recorder, the list entries and the error and loading lists. TearDown
 * goes the other way, with the model first, so that nothing calls back into a fixture that is
 * being taken down.
 */
#pragma once
// A signed-in account on the service emulator, with a retained-message servicer that records the
// reloads asked of it and an in-app notification list that records its entries. Shared by the
// anonymous group service tests.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/api/DomainConfig.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/settings/AccountPreferenceManager.h"

namespace anontest {

inline const QString kToken = QStringLiteral("anon-login-token");
constexpr qint64 kUserId = 5301;

// Records the reloads and schedules nothing; a group reload reaches the service only once
// `reloadForReal` is set (a member list reload too), and `reloaded` then counts the finished ones.
class RecordingRetained : public DNMRIMRetainMessageServicer {
 public:
  // With both schedule calls empty no timed reload runs, so the recorded requests come from the
  // code under test.
  void launchSchedule() override {}
  void terminateSchedule() override {}
  // Records the request before looking at the flag, so it is listed whether or not it is passed
  // on. The callback holds its own reference to the counter and does not need this object to be
  // alive when it runs.
  void getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group) override {
    add(QStringLiteral("info"), group);
    if (reloadForReal)
      DNMRIMRetainMessageServicer::getChatRoomInfoAndUpdateByObject(group, [count = reloaded](qint64) { ++*count; });
  }
  void getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group) override {
    add(QStringLiteral("members"), group);
    if (reloadForReal)
      DNMRIMRetainMessageServicer::getChatRoomMemberListAndUpdateByObject(group, std::nullopt,
                                                                          [count = reloaded](qint64) { ++*count; });
  }
  // Returns a copy made under the lock, so a test can compare it while other threads go on
  // recording.
  QStringList requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::atomic<bool> reloadForReal{false};
  std::shared_ptr<std::atomic<int>> reloaded = std::make_shared<std::atomic<int>>(0);

 private:
  // Writes lines such as "info 7001". A null group or one without an id is recorded with -1
  // instead of being dereferenced.
  void add(const QString& what, const GroupInfoPtr& group) {
    std::lock_guard lock(mutex_);
    requests_ << QStringLiteral("%1 %2").arg(what).arg(group && group->groupId ? *group->groupId : -1);
  }
  mutable std::mutex mutex_;
  QStringList requests_;
};

class AnonymousServiceTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked here
    // before going on.
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    // Has to follow the start of the emulator. TearDown calls it again once the emulator is gone,
    // so the domain does not stay on a stopped service.
    api::DomainConfig::instance().updateWebDomain();
    // The token and id given to the emulator are the same as those put into the preferences below,
    // so both sides know the account alike.
    emulator->addAccount(accountName, kToken, kUserId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);

    auto& system = DNMRIMSystem::defaultIMSystem();
    // Empty factories are registered for the servicers these tests do without. This and the
    // recorder's registration must come before the system starts.
    for (const char* kind :
         {DNMRIMSystem::kIMWebServicer, DNMRIMSystem::kSocketServicer, DNMRIMSystem::kDownloadFileServicer,
          DNMRIMSystem::kMessageReceiveServicer, DNMRIMSystem::kSafeBoxServicer, DNMRIMSystem::kTagServicer,
          DNMRIMSystem::kPostServicer, DNMRIMSystem::kStickerServicer})
      system.registerServicerFactory(QString::fromLatin1(kind), {});
    // The factory captures this shared holder and not the fixture, so it does not depend on the
    // fixture's lifetime.
    auto holder = retainedHolder;
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer), [holder] {
      auto made = std::make_shared<RecordingRetained>();
      *holder = made;
      return made;
    });
    system.startWithAccountName(accountName);
    // The holder is filled when the system calls the factory, so it can be read only after the
    // start.
    retained = *retainedHolder;
    ASSERT_TRUE(retained);

    // Entries may arrive from another thread, hence the lock. The writer captures the fixture and
    // must be removed in TearDown.
    receiving::ReceiveNotifications::setListWriter(
        [this](const receiving::NotificationListEntry& entry, database::Connection&) {
          std::lock_guard lock(listMutex);
          listEntries.append(entry);
        });
    model = std::make_unique<AnonymousGroupAddModel>();
    model->setErrorAlert([this](const QString& text) { errors.append(text); });
    model->setDataLoading([this](bool on) { loading.append(on); });
  }
  void TearDown() override {
    // The model goes first because its callbacks write into errors and loading. Draining then lets
    // queued work finish while the list writer and the emulator still exist.
    model.reset();
    testsupport::drain();
    receiving::ReceiveNotifications::setListWriter({});
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.clearWithAccountName(accountName);
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer), {});
    retained.reset();
    emulator.reset();
    api::DomainConfig::instance().updateWebDomain();
    recordtest::SignedInTest::TearDown();
  }

  // Gives an empty object when there was no matching request or its body is not JSON. A check that
  // a field is absent would then pass too, so wait for the request first.
  QJsonObject lastBody(const QString& prefix) {
    return QJsonDocument::fromJson(emulator->lastRequest(prefix).value("body").toString().toUtf8()).object();
  }
  QList<receiving::NotificationListEntry> entries() {
    std::lock_guard lock(listMutex);
    return listEntries;
  }
  // A stored anonymous group the account is in.
  GroupInfoPtr storeGroup(qint64 id, qint64 adminLevel = 0, qint64 type = 1) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("Night owls");
    group->type = type;
    group->relation = 1;
    group->member_admin_level = adminLevel;
    inDB([&](database::Connection& db) { EXPECT_TRUE(group->createWithDB(db)); });
    return group;
  }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  std::shared_ptr<std::shared_ptr<RecordingRetained>> retainedHolder =
      std::make_shared<std::shared_ptr<RecordingRetained>>();
  std::shared_ptr<RecordingRetained> retained;
  std::unique_ptr<AnonymousGroupAddModel> model;
  QStringList errors;
  QList<bool> loading;
  std::mutex listMutex;
  QList<receiving::NotificationListEntry> listEntries;
};

}  // namespace anontest
