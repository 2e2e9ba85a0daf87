#pragma once
// Fixture of the retained-message servicer tests: alice signed in with her database, a servicer of
// hers (not launched unless a test does) and the emulator's groups.
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <mutex>

#include "EngineTestSupport.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "platform/NotificationCenter.h"

namespace retainedtest {

// Counts the posts of one notification and the account names they carry.
class Observed {
 public:
  Observed(const QString& name, const QString& userInfoKey) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, {}, [state = state_, userInfoKey](const platform::Notification& n) {
          std::lock_guard lock(state->mutex);
          state->accounts << n.userInfo.value(userInfoKey).toString();
        });
  }
  ~Observed() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QStringList accounts() const {
    std::lock_guard lock(state_->mutex);
    return state_->accounts;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    QStringList accounts;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  platform::NotificationCenter::ObserverToken token_{};
};

class RetainedTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    servicer = std::make_shared<DNMRIMRetainMessageServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(tokenOf(QStringLiteral("alice")));
  }
  void TearDown() override {
    servicer.reset();
    EngineTest::TearDown();
  }

  // Runs an operation to its completion; answers its result (0 when it never came).
  static qint64 await(const std::function<void(DNMRIMRetainMessageServicer::Done)>& operation) {
    auto result = std::make_shared<std::atomic<qint64>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    operation([result, calls](qint64 code) {
      result->store(code);
      calls->fetch_add(1);
    });
    testsupport::spinUntil([&] { return calls->load() > 0; }, 15000);
    EXPECT_EQ(calls->load(), 1);
    return result->load();
  }
  qint64 sync() {
    return await([&](auto done) { servicer->groupTopic_syncGroup(done); });
  }

  // A group on the service with bob as owner and alice as member.
  QJsonObject makeGroup(qint64 id, const QJsonObject& more = {}) {
    QJsonObject args{{"id", id}, {"root", "bob"}, {"members", QJsonArray{"alice"}}};
    for (auto it = more.begin(); it != more.end(); ++it) args.insert(it.key(), it.value());
    return emulator->control("groups.create", args).toObject();
  }
  QJsonObject serviceGroup(qint64 id) { return emulator->control("groups.state", {{"id", id}}).toObject(); }
  // Alice's default key pair: the public half on the service, the private half in her keychain.
  void giveAliceKeyPair() {
    const QString privateKey = emulator->control("groups.memberKeyPair", {{"account", "alice"}}).toString();
    ASSERT_FALSE(privateKey.isEmpty());
    ASSERT_TRUE(AccountPreferenceManager::instance().setDefaultPrikey(privateKey, QStringLiteral("alice")));
  }

  static void inDB(const std::function<void(database::Connection&)>& block) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"))->inDatabase(block));
  }
  static GroupInfoPtr stored(qint64 id) {
    GroupInfoPtr group;
    inDB([&](database::Connection& db) { group = GroupInfo::readByGroupID(id, db); });
    return group;
  }
  // A stored group row of the given type.
  static GroupInfoPtr storeGroup(qint64 id, int type, const QString& name = QStringLiteral("stored")) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->type = type;
    group->groupName = name;
    group->lastReceiveMessageId = -1;
    group->joinStaus = 1;
    inDB([&](database::Connection& db) { group->createNextReloadShowWithDB(db); });
    return stored(id);
  }
  static QString storedKey(qint64 id, qint64 version) {
    QString key;
    inDB([&](database::Connection& db) {
      GroupInfo group;
      group.groupId = id;
      key = group.getGroupEncryptWithHashId(version, db);
    });
    return key;
  }
  // Scripts the next group-list reply.
  void scriptList(const QJsonObject& reply) {
    emulator->respond({{"method", "GET"}, {"path", "/brisvane/chatroom/data"}, {"json", reply}});
  }

  std::shared_ptr<DNMRIMRetainMessageServicer> servicer;
};

}  // namespace retainedtest
