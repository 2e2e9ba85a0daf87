// A broadcast end to end on the service emulator: alice's list holds bob and the group of the
// three; the text she types in the list's chat view goes out in one request for both, reaches
// bob's computer (a process of its own) in his chat with her and every other member's box under
// the group's topic, and her row turns delivered.
#include <QJsonArray>
#include <QTest>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/foundation/IMTextView.h"

namespace {

using conversationtest::Identity;

const char kShareVariable[] = "DNMR_BROADCAST_E2E_SHARE";
const QString kText = QStringLiteral("Street party on Saturday at four");
constexpr int kListId = 900;
constexpr int kGroupId = 77;

class BroadcastEndToEndTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 741, 1);
    const Identity bob = Identity::make(QStringLiteral("bob"), 742, 2);
    const Identity carol = Identity::make(QStringLiteral("carol"), 743, 3);
    for (const Identity& person : {alice, bob, carol}) conversationtest::seedOnService(*emulator, person);
    emulator->control(QStringLiteral("groups.create"),
                      {{"id", kGroupId},
                       {"title", "Street"},
                       {"root", "alice"},
                       {"members", QJsonArray{QStringLiteral("bob"), QStringLiteral("carol")}}});
    share = peertest::Share::write(emulator->deploymentFile(), {{"bob", bob.toJson()}}, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(
        alice, testsupport::freshDir(QStringLiteral("alice-keychain")) + QStringLiteral("/keychain.json")));
  }
  void TearDown() override {
    children.collect(HasFailure());
    view.reset();
    testsupport::drain();
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // alice's list of bob and the group, as the tag sync stores it.
  static TagPtr addList() {
    TagPtr tag;
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      Tag list;
      list.tag_id = kListId;
      list.tag_name = QStringLiteral("Neighbours");
      list.member_count = 2;
      list.status = Tag::kStatusSynced;
      ASSERT_TRUE(list.createWithDB(db));
      TagContact person;
      person.tag_id = kListId;
      person.user_name = QStringLiteral("bob");
      person.user_id = 742;
      person.contact_type = TagContact::kTypeContact;
      person.status = 1;
      ASSERT_TRUE(person.createWithDB(db));
      TagContact group;
      group.tag_id = kListId;
      group.user_name = QStringLiteral("Street");
      group.user_id = kGroupId;
      group.contact_type = TagContact::kTypeGroup;
      group.status = 1;
      ASSERT_TRUE(group.createWithDB(db));
      tag = Tag::loadWithTagID(kListId, db);
    });
    return tag;
  }
  // Entries of an account's box under a topic from a sender.
  int boxEntries(const QString& account, const QString& topic, const QString& sender) {
    const QJsonObject box = emulator->control(QStringLiteral("message.box"), {{"account", account}}).toObject();
    int found = 0;
    for (const QJsonValue& entry : box.value(QStringLiteral("topics")).toObject().value(topic).toArray())
      if (entry.toObject().value(QStringLiteral("sender")).toString() == sender) ++found;
    return found;
  }

  Identity alice;
  peertest::Share share;
  QString sharePath;
  peertest::Children children;
  std::unique_ptr<BroadcastIMViewController> view;
};

TEST_F(BroadcastEndToEndTest, ATypedTextReachesThePersonAndTheGroupOfTheList) {
  const TagPtr list = addList();
  ASSERT_TRUE(list);
  QProcess* peer = children.start(kShareVariable, sharePath, QStringLiteral("BroadcastEndToEndPeer.Bob"));
  ASSERT_TRUE(peer);

  view = std::make_unique<BroadcastIMViewController>();
  view->roomInfo_ = list;
  view->resize(700, 520);
  view->loadViewIfNeeded();
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadPending(); }));
  view->textView->setFocus();
  QTest::keyClicks(view->textView, kText);
  QTest::keyClick(view->textView, Qt::Key_Return);

  // One request names both members; alice's row turns delivered.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/v2/information/741/broadcast"), 1, 15000));
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/message/v2/information/741/broadcast"));
  const QJsonArray entries =
      request.value(QStringLiteral("json")).toObject().value(QStringLiteral("messages")).toArray();
  QStringList topics;
  for (const QJsonValue& entry : entries) topics << entry.toObject().value(QStringLiteral("topic")).toString();
  topics.sort();
  EXPECT_EQ(topics, (QStringList{QStringLiteral("chatroom/77/MessageBox"), QStringLiteral("user/bob/MessageBox")}));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return !view->messages.isEmpty() && view->messages.last()->text == kText &&
               view->messages.last()->tag->sendStatus.value_or(0) == 2;
      },
      15000));
  // carol has it under the group's topic, from alice.
  EXPECT_EQ(boxEntries(QStringLiteral("carol"), QStringLiteral("chatroom/77/MessageBox"), QStringLiteral("alice")), 1);
  peertest::expectPassed(peertest::finishPeer(*peer, 40000));
  children.processes.clear();
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(view.get(), QStringLiteral("BroadcastEndToEnd-delivered"));
}

// bob's computer, run by the test above in a process of its own: the text arrives in his chat
// with alice, readable.
TEST(BroadcastEndToEndPeer, Bob) {
  const peertest::Share share = peertest::Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the broadcast end-to-end test";
  ASSERT_TRUE(peertest::childBringUp(share, QStringLiteral("bob")));
  EXPECT_TRUE(conversationtest::waitForText(QStringLiteral("alice"), kText, 30000))
      << "bob's computer has no readable text from alice";
  conversationtest::bringDown();
}

}  // namespace
