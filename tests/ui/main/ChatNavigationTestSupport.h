#pragma once
// Fixture of the chat navigation tests: the main view's fixture with helpers that wait for a
// chat to reach the right pane and name what a pane or a separate window shows.
#include <QTest>

#include "MainViewTestSupport.h"
#include "core/rooms/Tag.h"
#include "ui/im/IMViewController.h"
#include "ui/main/SeperatedWindowTipViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace chatnavtest {

using chatlist::ChatListRow;

class ChatNavigationTest : public mainviewtest::MainViewTest {
 protected:
  // The one-to-one chat view in the right pane, or null.
  IMViewController* shownChat() const {
    return view ? qobject_cast<IMViewController*>(view->rightViewController()) : nullptr;
  }
  // Waits until the right pane shows the one-to-one room.
  bool waitShown(const ChatRoomPtr& room) {
    return testsupport::spinUntil([&] {
      IMViewController* chat = shownChat();
      return chat && chat->roomInfo && chat->roomInfo->chatRoomId() == room->chatRoomId();
    });
  }
  // The pending reads of the main view are answered and applied.
  void settle() {
    ASSERT_TRUE(testsupport::drain());
    view->workQueue()->sync([] {});
    ASSERT_TRUE(testsupport::drain());
  }
  bool tipShown() const {
    return view->seperatedWindowTipViewController()->isVisible() && !view->rightViewController();
  }
  // The row's input text in the database, changed behind the records' back.
  void setStoredInputText(const ChatRoomPtr& room, const QString& text) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET input_text = ? WHERE id = ?"),
                                   {text, *room->chatRoomId()}));
    });
  }
  static GroupInfoPtr group(qint64 id, const QString& name) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    g->groupName = name;
    return g;
  }
  static TagPtr broadcast(int id, const QString& name) {
    auto t = std::make_shared<Tag>();
    t->tag_id = id;
    t->tag_name = name;
    return t;
  }
};

}  // namespace chatnavtest
