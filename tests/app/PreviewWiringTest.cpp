// The chat base's previews, message information and Esc as the one-to-one view meets them once
// the application has wired them, next to what other work registered on the same seams.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/EmojiWiring.h"
#include "app/PreviewWiring.h"
#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewReactions.h"

namespace {

class PreviewWiringTest : public ::testing::Test {
 protected:
  void TearDown() override {
    IMViewController::setLater({});
    IMViewCellClicks::setServices({});
    chatpreview::setServices({});
  }
};

TEST_F(PreviewWiringTest, TheViewsMessageInfoReachesTheBasePanelAndOtherHooksStay) {
  app::installEmojiServices();
  app::installPreviewServices();
  ASSERT_TRUE(IMViewController::later().checkMessageLinkPreview);
  ASSERT_TRUE(IMViewController::later().closeBaseLayersByESC);
  EXPECT_TRUE(IMViewController::later().getEmojiJsonInfoWithCompletion);  // the emoji hooks stay

  struct Call {
    std::shared_ptr<MessageProtocol> record;
    std::optional<qint64> globalId;
    bool isGroup = true;
    std::shared_ptr<ChatRoom> room;
  };
  QList<Call> calls;
  chatpreview::Services panel;
  panel.showMessageInfo = [&](BaseMessageViewController&, const std::shared_ptr<MessageProtocol>& record,
                              std::optional<qint64> globalId, bool isGroup, const chatpreview::MessageInfoRoom& room) {
    calls.append({record, globalId, isGroup, room.chatRoom});
    return nullptr;
  };
  chatpreview::setServices(panel);

  IMViewController vc;
  vc.roomInfo = std::make_shared<ChatRoom>();
  auto record = std::make_shared<Chat>();
  record->global_id = 501;
  IMViewCellClicks::services().showMessageInfo(vc, record);
  // The menu's read information, as every view's menu opens it.
  auto menuRecord = std::make_shared<Chat>();
  menuRecord->global_id = 502;
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), 1.0);
  row->tag = menuRecord;
  QObject owner;
  vc.messageMenu().actionFor(chatmenu::Entry::ReadInfo)(
      chatmenu::item(QString(), ChatMessageSubject{row, nullptr}, &owner, nullptr, {}));
  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = 2;
  photo->global_id = 503;
  // A photo's reaction summary: the shared reactions open the base's panel.
  vc.reactions().mediaViewFeedbackResultClickMedia(photo, nullptr);
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0].record, record);
  EXPECT_EQ(calls[0].globalId, 501);
  EXPECT_EQ(calls[1].globalId, 502);
  EXPECT_EQ(calls[2].record, photo);
  EXPECT_EQ(calls[2].globalId, 503);
  for (const Call& c : calls) {
    EXPECT_FALSE(c.isGroup);
    EXPECT_EQ(c.room, vc.roomInfo);
  }

  IMMessageUIModel sticker("alice", "Alice", 1.7e9, QString());
  sticker.msgType = 33;
  sticker.tag = record;
  EXPECT_TRUE(IMViewCellClicks::services().canInfoMessage(vc, sticker));
  sticker.msgType = 1;  // a call record
  EXPECT_FALSE(IMViewCellClicks::services().canInfoMessage(vc, sticker));
  // Nothing open: the base lets the chat close.
  EXPECT_FALSE(IMViewController::later().closeBaseLayersByESC(vc));
}

}  // namespace
