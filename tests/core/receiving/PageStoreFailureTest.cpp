// A fetched page whose store fails part-way is not kept: its positions stay, none of its rows or
// of what they made (contact, room, group) remain, and once the store works again the page is
// fetched again and stored whole. The fault is a real one of the account's database: a trigger
// that refuses the insert of the page's middle message.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/records/Chat.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/GetMessageManager.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageState.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace {

enum class Scheme { NewMessageCheck, TopicState };

struct Case {
  const char* name;
  Scheme scheme;
  bool group;  // the page is of group 901, else of bob's own box
};

const Case kCases[] = {
    {"OneToOneByNewMessageCheck", Scheme::NewMessageCheck, false},
    {"OneToOneByTopicState", Scheme::TopicState, false},
    {"GroupByNewMessageCheck", Scheme::NewMessageCheck, true},
    {"GroupByTopicState", Scheme::TopicState, true},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

constexpr qint64 kGroupId = 901;
// The page: three messages of alice; the middle one's insert is refused while the fault is on.
constexpr qint64 kFirstGlobalId = 7001;
constexpr int kPageSize = 3;
constexpr qint64 kRefusedGlobalId = kFirstGlobalId + 1;

class PageStoreFailureTest : public enginetest::EngineTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    // Made first: it registers itself when made, and the payload handlers reach it.
    IMManager::instance();
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    signIn(QStringLiteral("bob"));
    // The real receive servicer stores the pages.
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(
        QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
        [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    if (GetParam().scheme == Scheme::TopicState) {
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
    // The device's first check only learns where the account stands.
    ASSERT_TRUE(webIdle());
  }
  void TearDown() override {
    GetMessageManager::setConsoleWriter({});
    web.reset();
    EngineTest::TearDown();
  }

  QString topic() const {
    return GetParam().group ? QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId)
                            : QStringLiteral("user/bob/MessageBox");
  }
  QString table() const { return GetParam().group ? QStringLiteral("GroupMessage") : QStringLiteral("Message"); }

  void deliverPage() {
    for (int i = 0; i < kPageSize; ++i) {
      QJsonObject envelope{{"type", 0},
                           {"user_id", "alice"},
                           {"id", i + 1},
                           {"time", 1700000000000.0 + i},
                           {"uuid", "alice-device"},
                           {"hash_content", QStringLiteral("{\"msg\":\"hello %1\"}").arg(i + 1)},
                           {"hash_content_key", "key"},
                           {"hash_type", 1},
                           {"hash_id", 0}};
      if (GetParam().group) envelope.insert("receiver", "*");
      emulator->control("message.deliver",
                        {{"account", "bob"},
                         {"topic", topic()},
                         {"sender", "alice"},
                         {"global_id", kFirstGlobalId + i},
                         {"payload", QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact))}});
    }
  }

  static void inBobDatabase(const std::function<void(Connection&)>& block) {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(queue);
    queue->inDatabase(block);
  }
  // The fault: the insert of the refused message aborts, as a full disk or a broken file would.
  void setFault(bool on) {
    const QString sql = on ? QStringLiteral(
                                 "CREATE TRIGGER refuse_one BEFORE INSERT ON %1 WHEN NEW.global_id = %2 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                                 .arg(table())
                                 .arg(kRefusedGlobalId)
                           : QStringLiteral("DROP TRIGGER refuse_one");
    bool done = false;
    inBobDatabase([&](Connection& db) { done = db.executeUpdate(sql); });
    ASSERT_TRUE(done);
  }

  bool webIdle() {
    if (!testsupport::drainWithNetwork(30000)) return false;
    return testsupport::spinUntil([&] { return !web->isMessageUpdating(); }, 30000);
  }
  // One fetch of the scheme, until it gave up on the page or took everything.
  bool fetch(bool expectFailure) {
    if (GetParam().scheme == Scheme::NewMessageCheck) {
      web->checkAndUpdateMessage();
      return webIdle();
    }
    auto& manager = GetMessageManager::instance();
    const auto idle = [&] { return !manager.isGetMessageStateProcessing() && !manager.isGetTopicMessageProcessing(); };
    if (expectFailure) {
      // The topic phase tries the page again later, then rests.
      const qsizetype before = emulator->requests(QStringLiteral("/api/v4/message/topic")).size();
      manager.getMessageStateIfNeeded();
      return testsupport::spinUntil(
          [&] {
            return emulator->requests(QStringLiteral("/api/v4/message/topic")).size() - before >=
                       GetMessageManager::kTopicFailLimit &&
                   idle();
          },
          60000);
    }
    const int before = journal->count("[G] no more unProcessMessageState");
    manager.getMessageStateIfNeeded();
    return testsupport::spinUntil(
        [&] { return idle() && journal->count("[G] no more unProcessMessageState") > before; }, 30000);
  }

  // The topic's stored fetch position; -1 when it has none.
  qint64 position() const {
    if (GetParam().scheme == Scheme::NewMessageCheck) {
      const auto stored = SequenceId::readTopic(topic());
      return stored ? stored->sequence_id.value_or(0) : -1;
    }
    MessageState state;
    state.getMessageStateWithTopic(topic());
    return state.topic.isEmpty() ? -1 : state.sequenceId;
  }
  qint64 storedMessages() const {
    qint64 count = -1;
    inBobDatabase([&](Connection& db) {
      auto rs =
          db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE global_id BETWEEN ? AND ?").arg(table()),
                          {kFirstGlobalId, kFirstGlobalId + kPageSize - 1});
      if (rs.next()) count = rs.longLongIntForColumn(QStringLiteral("n"));
      rs.close();
    });
    return count;
  }
  // The conversation the page's first message made.
  bool conversationStored() const {
    if (GetParam().group) return GroupInfo::readByGroupID(kGroupId) != nullptr;
    return ChatRoom::readByAccountName(QStringLiteral("alice"), ChatRoom::kTypePerson) != nullptr;
  }
  // The stored, decrypted text of a message of the page, and whether it lies in a stored
  // conversation.
  QString storedText(qint64 globalId, bool* inStoredConversation) const {
    *inStoredConversation = false;
    std::optional<QJsonObject> payload;
    if (GetParam().group) {
      const GroupChatPtr row = GroupChat::readByGlobalID(globalId, std::nullopt);
      if (!row) return QString();
      payload = row->txtDict();
      *inStoredConversation = GroupInfo::readByGroupID(row->groupID()) != nullptr;
    } else {
      const ChatPtr row = Chat::readByGlobalID(globalId, std::nullopt);
      if (!row) return QString();
      payload = row->txtDict();
      const ChatRoomPtr room = ChatRoom::readByID(row->chatroomId);
      *inStoredConversation = room && room->ownContact && room->ownContact->accountName == QLatin1String("alice");
    }
    return payload ? payload->value(QStringLiteral("msg")).toString() : QString();
  }

  std::shared_ptr<DNMRIMWebServicer> web;
};

TEST_P(PageStoreFailureTest, APageWithARefusedMessageIsKeptNeitherInPartNorItsPositionAndIsFetchedAgain) {
  setFault(true);
  deliverPage();
  ASSERT_TRUE(fetch(true));

  EXPECT_EQ(position(), GetParam().scheme == Scheme::NewMessageCheck ? -1 : 0) << "the position moved";
  EXPECT_EQ(storedMessages(), 0) << "rows of the refused page were kept";
  EXPECT_FALSE(conversationStored()) << "the conversation the refused page made was kept";

  setFault(false);
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(position(), kPageSize);
  EXPECT_EQ(storedMessages(), kPageSize);
  for (int i = 0; i < kPageSize; ++i) {
    bool inStoredConversation = false;
    EXPECT_EQ(storedText(kFirstGlobalId + i, &inStoredConversation), QStringLiteral("hello %1").arg(i + 1));
    EXPECT_TRUE(inStoredConversation) << "message " << kFirstGlobalId + i << " names a conversation never kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, PageStoreFailureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
