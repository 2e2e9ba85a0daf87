// The read-info panel as the one-to-one chat view opens it once the application has wired it: from
// a click on a message, from the message menu and from an album photo's reactions, through the chat
// base, over the view.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/PreviewWiring.h"
#include "app/ReadInfoWiring.h"
#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewReactions.h"
#include "ui/readinfo/MessageInfoPresenter.h"
#include "ui/readinfo/MessageInfoViewController.h"

namespace {

class ReadInfoWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // As the application does: the chat base's services, then the panel they open.
    app::installPreviewServices();
    app::installReadInfoServices();
    auto peer = std::make_shared<Contact>();
    peer->accountName = QStringLiteral("peer");
    peer->displayName = QStringLiteral("Peer");
    view.roomInfo = std::make_shared<ChatRoom>();
    view.roomInfo->ownContact = peer;
    view.resize(700, 600);
  }
  void TearDown() override {
    IMViewCellClicks::setServices({});
    chatpreview::setServices({});
    IMViewController::setLater({});
    recordtest::SignedInTest::TearDown();
  }
  ChatPtr ownText(int kind = 0) {
    auto chat = std::make_shared<Chat>();
    chat->sender = accountName;
    chat->messageType = kind;
    chat->sendStatus = 2;
    chat->global_id = 61;
    chat->time = 1000;
    return chat;
  }
  IMViewController view;
};

TEST_F(ReadInfoWiringTest, ClickMenuAndPhotoReactionsOpenOnePanelOverTheView) {
  const auto& clicks = IMViewCellClicks::services();
  ASSERT_TRUE(clicks.canInfoMessage && clicks.showMessageInfo);
  IMMessageUIModel row(accountName, QStringLiteral("Me"), 1000.0);
  row.tag = ownText();
  EXPECT_TRUE(clicks.canInfoMessage(view, row));
  // The row's kind decides (a call record has none).
  row.tag = ownText(1);
  row.msgType = 1;
  EXPECT_FALSE(clicks.canInfoMessage(view, row));

  clicks.showMessageInfo(view, ownText());
  MessageInfoViewController* panel = readinfo::messageInfoPanelOf(&view);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->geometry(), view.rect());
  EXPECT_FALSE(panel->model()->isGroup);
  EXPECT_EQ(panel->model()->globalId, 61);
  EXPECT_EQ(std::dynamic_pointer_cast<ChatRoom>(panel->model()->roomInfo), view.roomInfo);
  // Sent and not yet read: the account read, the peer not.
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel->unreadDataSource().size() == 1; }));
  EXPECT_EQ(panel->unreadDataSource()[0]->accountName, "peer");

  // The menu's read information, as its item opens it.
  ChatPtr menuText = ownText();
  menuText->global_id = 62;
  auto menuRow = std::make_shared<IMMessageUIModel>(accountName, QStringLiteral("Me"), 1000.0);
  menuRow->tag = menuText;
  QObject owner;
  view.messageMenu().actionFor(chatmenu::Entry::ReadInfo)(
      chatmenu::item(QString(), ChatMessageSubject{menuRow, nullptr}, &owner, nullptr, {}));
  EXPECT_EQ(readinfo::messageInfoPanelOf(&view), panel);
  EXPECT_EQ(panel->model()->globalId, 62);

  auto photo = std::make_shared<AlbumMedia>();
  photo->messageType = AlbumMedia::kTypeImage;
  photo->global_id = 63;
  view.reactions().mediaViewFeedbackResultClickMedia(photo, nullptr);
  EXPECT_EQ(readinfo::messageInfoPanelOf(&view), panel);
  EXPECT_EQ(panel->model()->chat, photo);

  // Esc closes it through the chat base, which laid it over the view.
  EXPECT_TRUE(view.preview().messageInfoShowing());
  EXPECT_FALSE(view.preview().checkShouldCloseChatRoomByESC());
  EXPECT_TRUE(panel->isHidden());
}

}  // namespace
