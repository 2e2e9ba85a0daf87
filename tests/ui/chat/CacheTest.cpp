// The chat view's record cache by global id: keys, reads off the GUI thread, first record wins,
// misses that store nothing, and answers that never reach a view that is gone.
#include <gtest/gtest.h>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

class CacheTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    vc = std::make_unique<BaseMessageViewController>();
    vc->senderId = accountName;
  }
  void TearDown() override {
    vc.reset();
    roomtest::ChatRoomTest::TearDown();
  }

  struct Answer {
    bool called = false;
    std::shared_ptr<MessageProtocol> record;
  };
  // Starts a lookup; the answer is filled when it arrives.
  std::shared_ptr<Answer> lookup(std::optional<qint64> globalId, std::optional<qint64> room, bool isGroup,
                                 BaseMessageViewController* view = nullptr) {
    auto answer = std::make_shared<Answer>();
    (view ? view : vc.get())
        ->getCacheChatByGlobalID(globalId, room, isGroup, [answer](const std::shared_ptr<MessageProtocol>& record) {
          answer->called = true;
          answer->record = record;
        });
    return answer;
  }
  std::shared_ptr<MessageProtocol> lookupAndWait(qint64 globalId, bool isGroup,
                                                 BaseMessageViewController* view = nullptr) {
    auto answer = lookup(globalId, 3, isGroup, view);
    EXPECT_TRUE(testsupport::spinUntil([&] { return answer->called; }));
    return answer->record;
  }
  void addAlbumItem(qint64 globalId) {
    inDB([&](database::Connection& db) {
      auto media = AlbumMedia::createMedia(QJsonObject{{"forward_from", "*"}}, 2, 3, QStringLiteral("peer"), 3,
                                           QStringLiteral("album-1"), 0, false);
      media->global_id = globalId;
      ASSERT_TRUE(media->createWithDB(db));
    });
  }

  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(CacheTest, MissingOrZeroIdsAnswerNothingAtOnce) {
  messagerows::chat(3).globalId(9).store();
  struct Case {
    std::optional<qint64> globalId;
    std::optional<qint64> room;
  };
  for (const Case& c : {Case{std::nullopt, 3}, Case{0, 3}, Case{9, std::nullopt}, Case{9, 0}}) {
    auto answer = lookup(c.globalId, c.room, false);
    // Answered within the call: nothing was read.
    EXPECT_TRUE(answer->called);
    EXPECT_FALSE(answer->record);
  }
  EXPECT_TRUE(vc->chatCache.isEmpty());
  EXPECT_EQ(BaseMessageViewController::globalIDToCacheKey(9), QStringLiteral("g_9"));
}

TEST_F(CacheTest, FoundRecordsAreReadOnceAndKept) {
  auto stored = messagerows::chat(3).globalId(41).show(0).text(QStringLiteral("{\"msg\":\"hidden quote\"}")).store();

  auto first = lookup(41, 3, false);
  EXPECT_FALSE(first->called) << "the read runs off the GUI thread";
  EXPECT_FALSE(vc->cachedChatByGlobalID(41)) << "the cache-only form never reads";
  ASSERT_TRUE(testsupport::spinUntil([&] { return first->called; }));
  auto chat = std::dynamic_pointer_cast<Chat>(first->record);
  ASSERT_TRUE(chat) << "hidden rows are found too";
  EXPECT_EQ(chat->chatId(), stored->chatId());
  EXPECT_EQ(vc->chatCache.value(QStringLiteral("g_41")), first->record);

  // Kept for the view's life: a later change of the row is not read, and a hit answers at once.
  inDB([](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message"), {})); });
  auto again = lookup(41, 99, true);
  EXPECT_TRUE(again->called);
  EXPECT_EQ(again->record, first->record);
  EXPECT_EQ(vc->cachedChatByGlobalID(41), first->record);
}

TEST_F(CacheTest, FirstRecordCachedForAnIdWinsWhateverTheGroupFlag) {
  messagerows::chat(3).globalId(500).store();
  messagerows::group(8).globalId(500).store();

  EXPECT_TRUE(std::dynamic_pointer_cast<Chat>(lookupAndWait(500, false)));
  EXPECT_TRUE(std::dynamic_pointer_cast<Chat>(lookupAndWait(500, true))) << "the key has no group flag";

  BaseMessageViewController groupView;
  EXPECT_TRUE(std::dynamic_pointer_cast<GroupChat>(lookupAndWait(500, true, &groupView)));
  EXPECT_TRUE(std::dynamic_pointer_cast<GroupChat>(lookupAndWait(500, false, &groupView)));
  EXPECT_EQ(groupView.chatCache.size(), 1);
}

TEST_F(CacheTest, AlbumItemsAreFoundWhenNoMessageHasTheId) {
  addAlbumItem(777);
  auto record = lookupAndWait(777, false);
  ASSERT_TRUE(std::dynamic_pointer_cast<AlbumMedia>(record));
  EXPECT_EQ(vc->chatCache.value(QStringLiteral("g_777")), record);
}

TEST_F(CacheTest, MissesStoreNothingAndAreReadAgain) {
  EXPECT_FALSE(lookupAndWait(1234, false));
  EXPECT_FALSE(vc->chatCache.contains(QStringLiteral("g_1234")));
  messagerows::chat(3).globalId(1234).store();
  EXPECT_TRUE(lookupAndWait(1234, false)) << "a miss is looked up again";
}

TEST_F(CacheTest, LookupsOfOneIdShareTheReadAndAGoneViewGetsNoAnswer) {
  messagerows::chat(3).globalId(60).store();
  auto a = lookup(60, 3, false);
  auto b = lookup(60, 3, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return a->called && b->called; }));
  ASSERT_TRUE(a->record);
  EXPECT_EQ(a->record, b->record);

  messagerows::chat(3).globalId(61).store();
  auto view = std::make_unique<BaseMessageViewController>();
  auto late = lookup(61, 3, false, view.get());
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(late->called);
}

}  // namespace
