// Received reactions: records, the summary on the message reacted to, the in-app list entries,
// the feedback notification and the removal of the carrier row.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

#include "MediaTestSupport.h"
#include "MessageRows.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "platform/NotificationCenter.h"

namespace {

using mediatest::Connection;
using mediatest::parsed;

// Fixture for reactions that arrive as carrier rows. It replaces the list's delete query and
// observes the feedback notification, recording both under the mutex, so a test can compare what
// was stored with what was announced.
class ReactionTest : public mediatest::MediaTest {
 protected:
  // Only deleteByGlobalId is filled in; the other list queries stay empty. Both hooks capture this
  // and are installed outside the fixture, so each needs its counterpart in TearDown.
  void SetUp() override {
    mediatest::MediaTest::SetUp();
    receiving::ReceiveNotifications::ListQueries queries;
    queries.deleteByGlobalId = [this](qint64 globalId, const QString& sender, Connection&) {
      std::lock_guard lock(mutex);
      erased.emplace_back(globalId, sender);
    };
    receiving::ReceiveNotifications::setListQueries(std::move(queries));
    feedbackObserver = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kFeedbackIncomingNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex);
          feedbackPosts.push_back(n.userInfo);
        });
  }
  // The hooks go before the base teardown: left in place, they would write into the vectors of a
  // destroyed fixture during a later test.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(feedbackObserver);
    receiving::ReceiveNotifications::setListQueries({});
    mediatest::MediaTest::TearDown();
  }

  // A shown, decrypted message of the room.
  ChatPtr shownMessage(const QString& sender) {
    // The due date matters beyond this row: the record of a reaction to the message is expected to
    // carry the same 1800000000.
    return messagerows::chat(static_cast<int>(*room->chatRoomId()))
        .sender(sender)
        .time(1700000000)
        .serverTime(1700000000)
        .dueDate(1800000000)
        .globalId(nextGlobalId++)
        .text(QStringLiteral("{\"msg\":\"hi\"}"))
        .store();
  }
  // The comment is empty but its key is present, because a payload without the key is treated as
  // incomplete.
  static QJsonObject reaction(qint64 reactedGlobalId, int value, int type = 1) {
    return {{"feedback_global_id", reactedGlobalId},
            {"feedback_type", type},
            {"feedback_value", value},
            {"feedback_comment", ""}};
  }
  // A reaction of the owner arriving as a carrier row of kind 200.
  ChatPtr react(const QString& owner, const QJsonObject& payload) {
    // The counter is raised before it is used, so the first carrier of a test gets server time
    // 1700000101 and the second 1700000102, which leaves no tie over which reaction is the latest.
    const ChatPtr carrier = receivedChat(200, owner);
    // Later reactions reach the service later.
    carrier->server_time = 1700000100 + static_cast<double>(++reactions);
    // The time has to be set before this call, which has the payload processed. The returned
    // carrier keeps its chat id, so a test can still look for the row after it was deleted.
    decoded(carrier, payload);
    return carrier;
  }
  // Reads the row again by global id, since the object a test holds is not the one the receiver
  // updates. A missing row also gives an empty object, so an empty result does not prove that the
  // row exists.
  static QJsonObject summaryOf(const std::shared_ptr<MessageProtocol>& target) {
    const ChatPtr stored = Chat::readByGlobalID(*target->global_id, std::nullopt);
    return stored ? parsed(stored->feedback_record()) : QJsonObject();
  }
  // The stored text as it is, for tests that compare the exact serialization and not just the
  // parsed content.
  static QString summaryText(const std::shared_ptr<MessageProtocol>& target) {
    const ChatPtr stored = Chat::readByGlobalID(*target->global_id, std::nullopt);
    return stored ? stored->feedback_record() : QString();
  }
  QList<FeedbackMessagePtr> records(qint64 reactedGlobalId) {
    QList<FeedbackMessagePtr> all;
    inDB([&](Connection& db) { all = FeedbackMessage::readWithDB(db, reactedGlobalId, true); });
    return all;
  }
  // Returns a copy made under the lock, so that assertions run without holding the mutex.
  std::vector<std::pair<qint64, QString>> erasedEntries() {
    std::lock_guard lock(mutex);
    return erased;
  }
  std::vector<QVariantMap> feedbackNotifications() {
    std::lock_guard lock(mutex);
    return feedbackPosts;
  }

  // Compares chat ids, not pointers, because the hub may hold another in-memory object for the
  // same row. The queue is guarded by the hub's own mutex, not by the fixture's.
  bool queuedAsChanged(const std::shared_ptr<MessageProtocol>& row) {
    std::lock_guard lock(hub->mutex);
    for (const auto& queued : hub->queued) {
      if (queued && queued->chatId() == row->chatId()) return true;
    }
    return false;
  }

  int reactions = 0;
  std::vector<std::pair<qint64, QString>> erased;
  std::vector<QVariantMap> feedbackPosts;
  platform::NotificationCenter::ObserverToken feedbackObserver = 0;
};

TEST_F(ReactionTest, LatestReactionPerOwnerMakesTheSummaryAndTheListEntry) {
  const ChatPtr mine = shownMessage(accountName);
  const ChatPtr first = react(peer, reaction(*mine->global_id, 2));
  const ChatPtr second = react(peer, reaction(*mine->global_id, 3));

  // The same owner sent 2 and then 3. Only the latest value counts, so the summary has one "3" and
  // no "2", although both records are kept below.
  EXPECT_EQ(summaryText(mine), R"({"feedback_type":1,"feedback_value":{"3":1}})");
  // Both reactions are recorded; their carriers are gone.
  const QList<FeedbackMessagePtr> all = records(*mine->global_id);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all.first()->owner, peer);
  EXPECT_EQ(all.first()->chatroom_id, static_cast<int>(*room->chatRoomId()));
  EXPECT_DOUBLE_EQ(all.first()->duedate.value_or(-1), 1800000000);
  // Records come newest first, so the first one belongs to the second carrier.
  EXPECT_EQ(all.first()->global_id, second->global_id);
  EXPECT_FALSE(Chat::readEvenHide(first->chatId()));
  EXPECT_FALSE(Chat::readEvenHide(second->chatId()));

  // The owner's older entry is replaced by one for the latest value.
  EXPECT_EQ(erasedEntries(),
            (std::vector<std::pair<qint64, QString>>{{*mine->global_id, peer}, {*mine->global_id, peer}}));
  // The replaced delete query only records its call, so the entry for value 2 is still here next
  // to the one for value 3.
  const auto entries = listEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.back().type, 200);
  EXPECT_EQ(entries.back().sender, peer);
  // The entry points to the message reacted to, not to the carrier, which no longer exists.
  EXPECT_EQ(entries.back().globalId, mine->global_id);
  EXPECT_EQ(entries.back().groupId, 0);
  EXPECT_EQ(entries.back().content, "3");
  EXPECT_EQ(entries.back().dbAccountName, accountName);

  const auto posts = feedbackNotifications();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts.back().value(engine::hub::kFeedbackChatroomIdKey).toInt(), *room->chatRoomId());
  EXPECT_TRUE(queuedAsChanged(mine));
}

TEST_F(ReactionTest, WithdrawnReactionsLeaveAnEmptySummaryAndNoEntry) {
  const ChatPtr mine = shownMessage(accountName);
  react(peer, reaction(*mine->global_id, 2));
  // Drops the list entry of the first reaction, so that the empty list below speaks for the
  // withdrawal alone.
  clearRecords();
  react(peer, reaction(*mine->global_id, 4));

  // The 4 supersedes the owner's 2 and is not counted itself, which leaves an empty value object
  // rather than an empty summary.
  EXPECT_EQ(summaryText(mine), R"({"feedback_type":1,"feedback_value":{}})");
  EXPECT_EQ(erasedEntries().back(), std::make_pair(*mine->global_id, peer));
  EXPECT_TRUE(listEntries().empty());
}

TEST_F(ReactionTest, OnlyOthersReactingToOwnMessagesAreListed) {
  struct Case {
    const char* name;
    QString author;
    QString owner;
    int type;
    int value;
  };
  // Each case breaks at least one condition for a list entry: another person's reaction, on the
  // account's own message, of type 1, with a value of at least 1. The record is still written and
  // the carrier still removed.
  const std::vector<Case> cases = {
      {"own reaction from another device", accountName, accountName, 1, 2},
      {"reaction to the peer's message", peer, accountName, 1, 2},
      {"not an emoji reaction", accountName, peer, 2, 2},
      {"value below 1", accountName, peer, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecords();
    // A new target for each case has its own global id, so exactly one record is expected every
    // time.
    const ChatPtr target = shownMessage(c.author);
    const ChatPtr carrier = react(c.owner, reaction(*target->global_id, c.value, c.type));
    EXPECT_TRUE(listEntries().empty());
    EXPECT_EQ(records(*target->global_id).size(), 1);
    EXPECT_FALSE(Chat::readEvenHide(carrier->chatId()));
  }
}

TEST_F(ReactionTest, AlbumPhotoGetsTheSummaryWithoutNotification) {
  const AlbumMediaPtr photo = AlbumMedia::createMedia(QJsonObject{{"file_key", "k"}}, AlbumMedia::kTypeImage,
                                                      static_cast<int>(*room->chatRoomId()), accountName, 3,
                                                      QStringLiteral("album-1"), 0, false);
  // The id comes from the same counter as the chat messages, so no message made by this fixture
  // shares it with the photo.
  photo->global_id = nextGlobalId++;
  photo->show = 1;
  inDB([&](Connection& db) { ASSERT_TRUE(photo->createWithDB(db)); });

  react(peer, reaction(*photo->global_id, 5));

  AlbumMediaPtr stored;
  inDB([&](Connection& db) { stored = AlbumMedia::readByGlobalId(*photo->global_id, std::nullopt, db); });
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->feedback_record()),
            (QJsonObject{{"feedback_type", 1}, {"feedback_value", QJsonObject{{"5", 1}}}}));
  EXPECT_TRUE(feedbackNotifications().empty());
  ASSERT_EQ(listEntries().size(), 1u);
}

TEST_F(ReactionTest, ReactionBeforeItsMessageIsRecordedAndListed) {
  const qint64 later = 123456;
  const ChatPtr carrier = react(peer, reaction(later, 1));

  const QList<FeedbackMessagePtr> all = records(later);
  ASSERT_EQ(all.size(), 1);
  // With no message to take a due date from, the record holds 0; the fallback of -1 tells that
  // apart from an unset date.
  EXPECT_DOUBLE_EQ(all.first()->duedate.value_or(-1), 0);
  EXPECT_FALSE(Chat::readEvenHide(carrier->chatId()));
  ASSERT_EQ(listEntries().size(), 1u);
  EXPECT_EQ(listEntries().front().globalId, later);
  EXPECT_TRUE(feedbackNotifications().empty());
}

TEST_F(ReactionTest, IncompletePayloadRemovesOnlyTheCarrier) {
  const ChatPtr mine = shownMessage(accountName);
  QJsonObject payload = reaction(*mine->global_id, 2);
  // One missing key is enough to reject the payload: nothing is recorded, summarized or listed,
  // yet the carrier is still deleted.
  payload.remove("feedback_comment");
  const ChatPtr carrier = react(peer, payload);

  EXPECT_FALSE(Chat::readEvenHide(carrier->chatId()));
  EXPECT_TRUE(records(*mine->global_id).isEmpty());
  EXPECT_TRUE(summaryOf(mine).isEmpty());
  EXPECT_TRUE(listEntries().empty());

  // A null comment counts as present.
  payload.insert("feedback_comment", QJsonValue::Null);
  react(peer, payload);
  EXPECT_EQ(records(*mine->global_id).size(), 1);
}

TEST_F(ReactionTest, GroupReactionUsesTheAnonymousNameAndTheGroupId) {
  const GroupChatPtr message = messagerows::group(static_cast<int>(kAnonymousGroupId))
                                   .sender(QStringLiteral("nightowl"))
                                   .receiver(QStringLiteral("*"))
                                   .globalId(nextGlobalId++)
                                   .text(QStringLiteral("{\"msg\":\"hi\"}"))
                                   .build();
  ASSERT_TRUE(message->create());

  // Built without react(), which makes one-to-one carriers only.
  const GroupChatPtr carrier = receivedGroupChat(200, QStringLiteral("lark"), kAnonymousGroupId);
  decoded(carrier, reaction(*message->global_id, 6));

  QList<FeedbackMessagePtr> all;
  inDB([&](Connection& db) { all = FeedbackGroupMessge::readWithDB(db, *message->global_id, true); });
  ASSERT_EQ(all.size(), 1);
  // For group reactions the chatroom_id field of the record holds the group id.
  EXPECT_EQ(all.first()->chatroom_id, static_cast<int>(kAnonymousGroupId));
  const GroupChatPtr stored = GroupChat::readByGlobalID(*message->global_id, std::nullopt);
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->feedback_record()),
            (QJsonObject{{"feedback_type", 1}, {"feedback_value", QJsonObject{{"6", 1}}}}));
  ASSERT_EQ(listEntries().size(), 1u);
  EXPECT_EQ(listEntries().front().groupId, kAnonymousGroupId);
  EXPECT_EQ(listEntries().front().sender, "lark");
  EXPECT_FALSE(GroupChat::readEvenHide(carrier->chatId()));
}

TEST_F(ReactionTest, RegisteredHandlerTakesReactionsOver) {
  int taken = 0;
  // The handler replaces the built-in processing entirely: the carrier stays and no record is
  // written unless the handler sees to it.
  DNMRIMMessageReceiveServicer::registerPayloadHandler(
      200, [&](DNMRIMMessageReceiveServicer&, const DNMRIMMessageReceiveServicer::RowPtr&, const QJsonObject&,
               Connection&) { ++taken; });
  const ChatPtr mine = shownMessage(accountName);
  const ChatPtr carrier = react(peer, reaction(*mine->global_id, 2));
  // The registration is static and the handler refers to a local variable, so it is cleared before
  // the checks and before this test returns.
  DNMRIMMessageReceiveServicer::registerPayloadHandler(200, {});

  EXPECT_EQ(taken, 1);
  EXPECT_TRUE(Chat::readEvenHide(carrier->chatId()));
  EXPECT_TRUE(records(*mine->global_id).isEmpty());
}

}  // namespace
