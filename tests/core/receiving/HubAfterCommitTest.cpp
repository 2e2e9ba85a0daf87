// The rows a fetched page hands to the message hub are announced once the page's unit of work is
// committed. A flush of the hub that runs while the unit is still open (its timer fires every
// 0.5 s, whenever it likes) must not take them: it could not read the room a first message of a
// new contact or group makes, and the rows would go unannounced. The real receive servicer
// stores the pages; the hub is flushed inside each page's unit.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/engine/GetMessageManager.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NotificationCenter.h"

namespace {

constexpr qint64 kGroupId = 903;

// The fetch that hands the pages over: the new-message check, or the topic-state fetch.
enum class Scheme { NewMessageCheck, TopicState };

void PrintTo(Scheme scheme, std::ostream* os) {
  *os << (scheme == Scheme::NewMessageCheck ? "NewMessageCheck" : "TopicState");
}

std::string schemeName(const testing::TestParamInfo<Scheme>& info) {
  return testing::PrintToString(info.param);
}

// Flushes the hub and waits for the flush, from inside the unit of work of the page.
void flushHubNow() {
  IMManager::instance().processNotify();
  IMManager::instance().messageNotifyQueue()->sync([] {});
}

class FlushingReceiver : public DNMRIMMessageReceiveServicer {
 public:
  bool patchReceive_receiveMessageBox(const engine::FetchedPage& page, const QString& topic,
                                      database::Connection& db) override {
    const bool taken = DNMRIMMessageReceiveServicer::patchReceive_receiveMessageBox(page, topic, db);
    flushHubNow();
    return taken;
  }
  bool patchReceive_receiveChatRoomMessageBox(const engine::FetchedPage& page, const QString& topic,
                                              database::Connection& db) override {
    const bool taken = DNMRIMMessageReceiveServicer::patchReceive_receiveChatRoomMessageBox(page, topic, db);
    flushHubNow();
    return taken;
  }
};

// The arrivals the hub announced: per announcement the room ("room <id>" or "group <id>") and
// the number of rows.
class Arrivals {
 public:
  Arrivals() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMessageIncomingMultiNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          const QVariant room = n.userInfo.value(engine::hub::kRoomKey);
          QString name;
          if (const auto group = room.value<GroupInfoPtr>()) name = QStringLiteral("group %1").arg(*group->groupId);
          if (const auto chatRoom = room.value<ChatRoomPtr>())
            name = QStringLiteral("room of %1").arg(chatRoom->ownContact ? chatRoom->ownContact->accountName : "?");
          std::lock_guard lock(mutex_);
          seen_ << QStringLiteral("%1: %2").arg(name).arg(n.userInfo.value(engine::hub::kChatsKey).toList().size());
        });
  }
  ~Arrivals() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QStringList seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  quint64 token_ = 0;
  mutable std::mutex mutex_;
  QStringList seen_;
};

class HubAfterCommitTest : public enginetest::EngineTest, public testing::WithParamInterface<Scheme> {
 protected:
  void SetUp() override {
    IMManager::instance();
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    signIn(QStringLiteral("bob"));
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
                                                            [] { return std::make_shared<FlushingReceiver>(); });
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    if (GetParam() == Scheme::TopicState) {
      // Only the topic-state fetch asks for pages: the web servicer's own check hears of nothing.
      emulator->respond(
          {{"prefix", "/message/have_new_message/"},
           {"times", -1},
           {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
      GetMessageManager::setConsoleWriter([journal = journal](const QString& line) { journal->add(line); });
    }
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(webIdle());
  }
  void TearDown() override {
    GetMessageManager::setConsoleWriter({});
    web.reset();
    EngineTest::TearDown();
  }

  bool webIdle() {
    if (!testsupport::drainWithNetwork(30000)) return false;
    return testsupport::spinUntil([&] { return !web->isMessageUpdating(); }, 30000);
  }
  bool fetch() {
    if (GetParam() == Scheme::NewMessageCheck) {
      web->checkAndUpdateMessage();
      return webIdle();
    }
    auto& manager = GetMessageManager::instance();
    const int before = journal->count("[G] no more unProcessMessageState");
    manager.getMessageStateIfNeeded();
    return testsupport::spinUntil(
        [&] {
          return !manager.isGetMessageStateProcessing() && !manager.isGetTopicMessageProcessing() &&
                 journal->count("[G] no more unProcessMessageState") > before;
        },
        30000);
  }
  // A plain-text message of alice (cipher code 1) in bob's box under the topic.
  void deliver(const QString& topic, qint64 globalId, const QString& text) {
    QJsonObject envelope{{"type", 0},
                         {"user_id", "alice"},
                         {"id", globalId},
                         {"time", 1700000000000.0},
                         {"uuid", "alice-device"},
                         {"hash_content", QStringLiteral("{\"msg\":\"%1\"}").arg(text)},
                         {"hash_content_key", "key"},
                         {"hash_type", 1},
                         {"hash_id", 0},
                         {"receiver", "*"}};
    emulator->control("message.deliver",
                      {{"account", "bob"},
                       {"topic", topic},
                       {"sender", "alice"},
                       {"global_id", globalId},
                       {"payload", QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact))}});
  }

  std::shared_ptr<DNMRIMWebServicer> web;
};

TEST_P(HubAfterCommitTest, FirstMessagesOfANewContactAndANewGroupAreAnnouncedWithTheirRoom) {
  const Arrivals arrivals;
  deliver(QStringLiteral("user/bob/MessageBox"), 8101, QStringLiteral("first from alice"));
  deliver(QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId), 8102, QStringLiteral("first in the group"));
  ASSERT_TRUE(fetch());
  ASSERT_TRUE(ChatRoom::readByAccountName(QStringLiteral("alice"))) << "the page made alice's room";
  ASSERT_TRUE(GroupInfo::readByGroupID(kGroupId)) << "the page made the group";
  // The flushes inside the units announced nothing; the next one announces both rows.
  flushHubNow();
  QStringList seen = arrivals.seen();
  seen.sort();
  EXPECT_EQ(seen, QStringList({QStringLiteral("group %1: 1").arg(kGroupId), QStringLiteral("room of alice: 1")}));
}

INSTANTIATE_TEST_SUITE_P(Schemes, HubAfterCommitTest, testing::Values(Scheme::NewMessageCheck, Scheme::TopicState),
                         schemeName);

}  // namespace
