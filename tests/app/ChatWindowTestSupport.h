#pragma once
// The main window of the signed-in account as the chat-view tests of the application open it,
// and the groups those tests chat in.
#include <QSize>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "core/database/Connection.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"

namespace chatwindowtest {

// A group (type 0) or an anonymous group (type 1, the account masked as "masked-me") the account
// belongs to, listed in the chat list. Call inside ASSERT_NO_FATAL_FAILURE.
inline void addGroup(qint64 id, int type, const QString& name) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = id;
  group->groupName = name;
  group->type = type;
  group->relation = 1;
  group->showInChatroomList = true;
  group->switchChat = true;
  if (type == 1) group->anonymous_name = QStringLiteral("masked-me");
  ASSERT_TRUE(group->create());
}

// The one-to-one room with `account`, the contact added first (null when it cannot be made).
inline ChatRoomPtr peerRoomIn(database::Connection& db, const QString& account) {
  Contact::autoAddContact(account, std::nullopt, db);
  ChatRoomPtr room = ChatRoom::initWithAccount(account, 0, db);
  return room ? ChatRoom::readByID(room->chatRoomId(), db) : room;
}

// Shows the window at the size and answers whether it became the active window.
[[nodiscard]] inline bool showActive(MainWindowController* window, QSize size) {
  window->resize(size);
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// Closes the window once its content's queued work is done; answers whether the queues drained.
[[nodiscard]] inline bool close(MainViewController* content, MainWindowController* window) {
  if (content) content->workQueue()->sync([] {});
  delete window;
  return testsupport::drain();
}

}  // namespace chatwindowtest
