/*
 * Stores a contact bob and a room with him before each test, and answers what the shared cases ask
 * of a chat kind through a real view over that room. shownView() creates, fills and shows the
 * view, then waits until its first page is read; list(), panel() and head() reach into that view,
 * so it has to exist before they are called. The view is destroyed ahead of the base fixture's own
 * clean-up.
 */
#pragma once
// The one-to-one chat's side of the posts side list cases: a chat of alice with bob.
#include <QLabel>

#include "../chat/PostSideCases.h"
#include "core/database/records/Chat.h"
#include "ui/chat/ChatPostList.h"
#include "ui/im/IMViewController.h"

namespace postside {

class OneToOnePosts : public PostSideTest {
 public:
  void SetUp() override {
    PostSideTest::SetUp();
    // A fatal assertion ends only the function it is in, so without this check set-up would go on
    // after the base had failed.
    if (HasFatalFailure()) return;
    bobContact = addContact(QStringLiteral("bob"), QStringLiteral("Bob"), QString(), bobUserId);
    room = addRoom(bobContact);
  }
  void TearDown() override {
    view.reset();
    IMViewController::setLater({});
    PostSideTest::TearDown();
  }

  // --- What the shared cases ask ---
  BaseMessageViewController& shownView(QSize size = QSize(900, 600)) {
    // A view already visible is returned as it is and `size` is ignored; a case wanting another
    // size resets `view` first.
    if (view && view->isVisible()) return *view;
    // A view made by the test (not shown yet) is the one shown.
    if (!view) view = std::make_unique<IMViewController>();
    ChatRoomPtr r = ChatRoom::readByID(room);
    if (r) r->updateNewPropertyFromDB();
    view->roomInfo = r;
    view->setDelegate(&delegate);
    view->resize(size);
    view->show();
    EXPECT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
    return *view;
  }
  // The main window's request names the peer.
  void expectRequestTarget(const RecordingDelegate::Request& request) {
    EXPECT_EQ(request.contact ? request.contact->accountName : QString(), QStringLiteral("bob"));
  }
  ChatPostList& list() { return view->postList(); }
  PostListView* panel() { return qobject_cast<PostListView*>(view->postList().panelWidget()); }
  IMHeadView* head() { return view->headView; }
  QString roomId() const { return chatposts::oneToOneRoomId(own, bobUserId, false); }
  static int postUsage() { return 1; }
  static int albumUsage() { return 3; }
  MessageTable messageTable() const override { return {"Message", "chat_room_id", room, 8000}; }
  std::shared_ptr<MessageProtocol> readStored(qint64 chatId) override { return Chat::read(chatId); }
  BaseMessageViewController& chatView() override { return *view; }

  void typingNotice(const QString& account) {
    platform::NotificationCenter::defaultCenter().post(foundation::kUserTypingNotification, QVariant(),
                                                       {{QStringLiteral("userName"), account}});
    testsupport::spinFor(0);
  }

  qint64 bobContact = 0;
  qint64 room = 0;
  std::unique_ptr<IMViewController> view;
};

}  // namespace postside
