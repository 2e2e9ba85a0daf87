// A chat view hosting its search panel: made once under the header at 240, following the heights
// the panel asks for, the "No Search Results" notice, and Esc stepping the panel back.
#include <gtest/gtest.h>

#include <QTest>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/FocusEventTextField.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/search/ChatRoomSearchViewController.h"
#include "ui/search/ChatSearchPanelHost.h"

namespace {

class ChatSearchPanelHostTest : public roomtest::ChatRoomTest {};

TEST_F(ChatSearchPanelHostTest, PanelSitsUnderTheHeaderAndFollowsItsHeights) {
  const qint64 id = addRoom(addContact(QStringLiteral("peer")), 0);
  for (int i = 0; i < 2; ++i) {
    roomtest::Msg m;
    m.room = id;
    m.serverTime = 100.0 + i;
    m.text = QStringLiteral(R"({"msg":"kiwi %1"})").arg(i);
    addMessage(m);
  }
  const ChatRoomPtr room = ChatRoom::readByID(id);
  ASSERT_TRUE(room);
  BaseMessageViewController chat;
  chat.resize(600, 500);
  auto* header = new QWidget(&chat);
  header->setGeometry(0, 0, 600, 56);
  chat.show();

  chatsearchpanel::showSearchView(chat, nullptr, room, header, false);
  QPointer<ChatRoomSearchViewController> panel = chat.chatroomSearchViewController;
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->geometry().top(), 56);
  EXPECT_EQ(panel->width(), 600);
  // Opened with nothing listed: the bar alone.
  EXPECT_EQ(panel->height(), 40);

  panel->searchTextField()->setText(QStringLiteral("kiwi"));
  QTest::keyClick(panel->searchTextField(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !panel->viewModel().searchPending(); }));
  EXPECT_EQ(panel->height(), 40 + 2 * 52);

  // Nothing found: the notice shows over the chat.
  panel->searchTextField()->setText(QStringLiteral("melon"));
  QTest::keyClick(panel->searchTextField(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !panel->viewModel().searchPending(); }));
  EXPECT_TRUE(chat.findChild<ToastTipView*>());

  // Esc: the text goes first (the chat stays), then the panel hides; the same panel comes back.
  EXPECT_TRUE(chatsearchpanel::closeByESC(chat));
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(chatsearchpanel::closeByESC(chat));
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(chatsearchpanel::closeByESC(chat));
  chatsearchpanel::showSearchView(chat, nullptr, room, header, true);
  EXPECT_EQ(chat.chatroomSearchViewController, panel);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(panel->viewModel().searchMembering);
  testsupport::saveSnapshot(&chat, QStringLiteral("chat-search-panel-hosted"));
}

}  // namespace
