// A group between three people on the emulator, each client in a process of its own: the group
// and its key reach every member, texts go round under the group key, the owner deletes a
// member's message for everyone, and a plain member's delete of another's message is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <atomic>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/sending/ConversationTestSupport.h"
#include "core/sending/PeerProcessTestSupport.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"

namespace {

using conversationtest::Identity;
using peertest::Share;

const char kShareVariable[] = "DNMR_GROUP_CONVERSATION_SHARE";
constexpr qint64 kGroupId = 4242;
constexpr qint64 kKeyVersion = 1700000000000;
constexpr int kRemoved = 400;

void installAreas() {
  engine::ReadArea::install();
  engine::SyncDeleteArea::install();
  DNMRIMRetainMessageServicer::install();
}

// The group and its key, once this client's list synchronisations stored both. A group met for
// the first time is stored by one synchronisation and its key by the next.
GroupInfoPtr waitForGroupWithKey() {
  GroupInfoPtr group;
  testsupport::spinUntil(
      [&] {
        if (const auto retained = DNMRIMRetainMessageServicer::forAccount(LoginManager::instance().loginAccountName()))
          retained->groupTopic_syncGroup();
        group = GroupInfo::readByGroupID(kGroupId);
        return group && !group->getGroupEncrypt().isEmpty();
      },
      60000);
  return group && !group->getGroupEncrypt().isEmpty() ? group : nullptr;
}

bool bringUpChild(const Share& share, const QString& key) {
  return peertest::childBringUp(share, key, installAreas);
}

// The group row of the sender with the text, decoded; null after the time-out.
GroupChatPtr waitForGroupText(const QString& sender, const QString& text, int timeoutMs = 60000) {
  GroupChatPtr found;
  testsupport::spinUntil(
      [&] {
        for (const GroupChatPtr& row : GroupChat::listAll())
          if (row->sender == sender && row->getMessageString() == text) found = row;
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

GroupChatPtr reread(const GroupChatPtr& row) {
  return row ? GroupChat::readEvenHide(row->chatId()) : nullptr;
}

bool waitForOutcome(const std::function<void(GroupIMManager::ControlCompletion)>& call) {
  auto outcome = std::make_shared<std::atomic<int>>(-1);
  call([outcome](bool published) { *outcome = published ? 1 : 0; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return *outcome >= 0; }, 60000));
  return *outcome == 1;
}

class GroupConversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 1101, 0);
    bob = Identity::make(QStringLiteral("bob"), 1102, 0);
    carol = Identity::make(QStringLiteral("carol"), 1103, 0);
    QJsonObject people, folders;
    for (const Identity* person : {&alice, &bob, &carol}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
      folders.insert(person->name, peertest::freshFolders(person->name));
    }
    emulator->control("groups.create", {{"id", kGroupId},
                                        {"title", "crew"},
                                        {"root", "alice"},
                                        {"members", QJsonArray{"bob", "carol"}},
                                        {"keyVer", kKeyVersion},
                                        {"chatKey", HashKey::createRandomAESKeyString()},
                                        {"encryptMode", "GROUP_ENCRYPT"}});
    marks = testsupport::freshDir(QStringLiteral("marks"));
    const QJsonObject share{
        {"deployment", emulator->deploymentFile()}, {"people", people}, {"folders", folders}, {"marks", marks}};
    sharePath = testsupport::writeFreshFile(QStringLiteral("share"), QStringLiteral("share.json"),
                                            QJsonDocument(share).toJson());
    const QString path = DataBaseManager::databasePathForAccount(QStringLiteral("alice"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(path + suffix);
    installAreas();
    ASSERT_TRUE(conversationtest::bringUp(alice, folders.value("alice").toObject().value("keychain").toString()));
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

}  // namespace

TEST_F(GroupConversation, TextsGoRoundUnderTheGroupKeyAndOnlyTheOwnerDeletesAnothersMessage) {
  QProcess* bobProcess = startPeer(QStringLiteral("GroupPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupPeer.Carol"));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached alice";
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  auto& groups = GroupIMManager::instance();
  groups.sendMessage(QStringLiteral("hello crew"), kGroupId);
  const GroupChatPtr hello = waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew"));
  ASSERT_TRUE(hello);
  share().mark(QStringLiteral("sent"));

  // Bob answers; alice, the owner, deletes his message for everyone.
  const GroupChatPtr bobs = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(bobs) << "bob's text arrived under the group key";
  EXPECT_TRUE(waitForOutcome([&](auto done) { groups.sendDeleteMessages({bobs}, group, true, done); }));
  share().mark(QStringLiteral("admin-deleted"));

  // Carol's delete of alice's text, with no position in the group, changes nothing here.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-tried")));
  ASSERT_TRUE(waitForGroupText(QStringLiteral("carol"), QStringLiteral("after my delete")));
  const GroupChatPtr kept = reread(hello);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->messageType.value_or(-1), kRemoved);
  EXPECT_EQ(kept->getMessageString(), QStringLiteral("hello crew"));
  share().mark(QStringLiteral("all-done"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

TEST(GroupPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  ASSERT_TRUE(waitForGroupWithKey()) << "the group and its key reached bob";
  share.mark(QStringLiteral("bob-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  ASSERT_TRUE(waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew")));
  GroupIMManager::instance().sendMessage(QStringLiteral("bob here"), kGroupId);
  const GroupChatPtr mine = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(mine);
  // The owner's delete reaches the author's own computer too.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin-deleted")));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const GroupChatPtr row = reread(mine);
    return row && row->messageType == kRemoved;
  }));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  conversationtest::bringDown();
}

TEST(GroupPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached carol";
  share.mark(QStringLiteral("carol-up"));
  const GroupChatPtr hello = waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew"));
  const GroupChatPtr bobs = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(hello && bobs);
  // The owner's delete of bob's message applies here.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin-deleted")));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const GroupChatPtr row = reread(bobs);
    return row && row->messageType == kRemoved && row->getMessageString().isEmpty();
  }));
  // Carol, a plain member, tries to delete alice's message as if she held a position; then she
  // writes, so that the others know her delete came before.
  auto& groups = GroupIMManager::instance();
  EXPECT_TRUE(waitForOutcome([&](auto done) { groups.sendDeleteMessages({hello}, group, true, done); }));
  EXPECT_TRUE(testsupport::spinUntil([] { return conversationtest::countControls(70) == 0; }, 30000))
      << "the service took the delete";
  share.mark(QStringLiteral("carol-tried"));
  groups.sendMessage(QStringLiteral("after my delete"), kGroupId);
  EXPECT_TRUE(waitForGroupText(QStringLiteral("carol"), QStringLiteral("after my delete")));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  conversationtest::bringDown();
}
