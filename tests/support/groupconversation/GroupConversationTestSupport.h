#pragma once
// Groups between people whose clients run in processes of their own on the emulator: the parent
// test is alice, the group's owner; bob and carol are child processes of the same executable.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <atomic>
#include <functional>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"

namespace grouptest {

using conversationtest::Identity;
using peertest::Share;

inline const char kShareVariable[] = "DNMR_GROUP_CONVERSATION_SHARE";
constexpr qint64 kGroupId = 4242;
constexpr qint64 kKeyVersion = 1700000000000;
constexpr int kRemoved = 400;

inline void installAreas() {
  engine::ReadArea::install();
  engine::SyncDeleteArea::install();
  DNMRIMRetainMessageServicer::install();
}

inline std::shared_ptr<DNMRIMRetainMessageServicer> retained() {
  return DNMRIMRetainMessageServicer::forAccount(LoginManager::instance().loginAccountName());
}

// Runs `step` again each time the one before reported, until `reached` holds.
inline bool repeatUntil(const std::function<void(DNMRIMRetainMessageServicer::Done)>& step,
                        const std::function<bool()>& reached, int timeoutMs = 60000) {
  auto running = std::make_shared<std::atomic<bool>>(false);
  return testsupport::spinUntil(
      [&] {
        if (reached()) return true;
        if (!running->exchange(true)) step([running](qint64) { *running = false; });
        return false;
      },
      timeoutMs);
}

// Group list synchronisations until `reached` holds.
inline bool syncGroupsUntil(const std::function<bool()>& reached, int timeoutMs = 60000) {
  return repeatUntil(
      [](DNMRIMRetainMessageServicer::Done done) {
        if (const auto servicer = retained())
          servicer->groupTopic_syncGroup(done);
        else
          done(-1);
      },
      reached, timeoutMs);
}

// The group and its key, once this client's list synchronisations stored both. A group met for
// the first time is stored by one synchronisation and its key by the next.
inline GroupInfoPtr waitForGroupWithKey() {
  GroupInfoPtr group;
  syncGroupsUntil([&] {
    group = GroupInfo::readByGroupID(kGroupId);
    return group && !group->getGroupEncrypt().isEmpty();
  });
  return group && !group->getGroupEncrypt().isEmpty() ? group : nullptr;
}

inline bool bringUpChild(const Share& share, const QString& key) {
  return peertest::childBringUp(share, key, installAreas);
}

// The row of the sender with the text, shown or hidden; null when there is none.
inline GroupChatPtr findGroupText(const QString& sender, const QString& text) {
  for (const GroupChatPtr& row : GroupChat::listAll())
    if (row->sender == sender && row->getMessageString() == text) return row;
  return nullptr;
}

// The group row of the sender with the text, decoded; null after the time-out.
inline GroupChatPtr waitForGroupText(const QString& sender, const QString& text, int timeoutMs = 60000) {
  GroupChatPtr found;
  testsupport::spinUntil([&] { return (found = findGroupText(sender, text)) != nullptr; }, timeoutMs);
  return found;
}

inline GroupChatPtr reread(const GroupChatPtr& row) {
  return row ? GroupChat::readEvenHide(row->chatId()) : nullptr;
}

inline bool waitForOutcome(const std::function<void(GroupIMManager::ControlCompletion)>& call) {
  auto outcome = std::make_shared<std::atomic<int>>(-1);
  call([outcome](bool published) { *outcome = published ? 1 : 0; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return *outcome >= 0; }, 60000));
  return *outcome == 1;
}

// Alice in this process; bob's and carol's folders and identities in the share for the children.
class GroupConversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 1101, 0);
    bob = Identity::make(QStringLiteral("bob"), 1102, 0);
    carol = Identity::make(QStringLiteral("carol"), 1103, 0);
    QJsonObject people;
    for (const Identity* person : {&alice, &bob, &carol}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
    }
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    marks = share.marks;
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    installAreas();
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(QStringLiteral("alice"))));
  }
  void TearDown() override {
    children.collect(HasFailure());
    conversationtest::bringDown();
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
                                                            nullptr);
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Read, nullptr);
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, nullptr);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }
  // The group "crew" of alice with `members`, under key version kKeyVersion.
  void createGroup(const QJsonArray& members) {
    emulator->control("groups.create", {{"id", kGroupId},
                                        {"title", "crew"},
                                        {"root", "alice"},
                                        {"members", members},
                                        {"keyVer", kKeyVersion},
                                        {"chatKey", HashKey::createRandomAESKeyString()},
                                        {"encryptMode", "GROUP_ENCRYPT"}});
  }
  QProcess* startPeer(const QString& filter) { return children.start(kShareVariable, sharePath, filter); }
  Share share() const {
    Share s;
    s.marks = marks;
    return s;
  }

  Identity alice, bob, carol;
  QString marks, sharePath;
  peertest::Children children;
};

}  // namespace grouptest
