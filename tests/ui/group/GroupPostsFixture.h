/*
 * Sets up a group chat with two members on the emulator and in the local database, then gives
 * shared test cases one set of accessors to its view. SetUp() prepares the data and replaces the
 * view's read calls, but builds no view. The first shownView() creates it and waits until it has
 * settled. The accessors that go through the view dereference it unchecked, so a case calls
 * shownView() before them.
 */
#pragma once
// The group chat's side of the posts side list cases: alice in bob's group.
#include <QJsonArray>

#include "../chat/PostSideCases.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/chat/ChatPostList.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSpeakLimits.h"

namespace postside {

constexpr qint64 kGroupId = 4711;

class GroupPosts : public PostSideTest {
 public:
  void SetUp() override {
    PostSideTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp(), so it has to be checked
    // here before its emulator is used.
    if (HasFatalFailure()) return;
    emulator->control(QStringLiteral("groups.create"),
                      {{QStringLiteral("id"), kGroupId},
                       {QStringLiteral("root"), QStringLiteral("bob")},
                       {QStringLiteral("members"), QJsonArray{QStringLiteral("alice")}}});
    chatlisttest::ChatListActionsTest::addGroup(
        kGroupId, QStringLiteral("Weekend hikers"),
        QJsonArray{member(QStringLiteral("alice"), alicePosition, own), member(QStringLiteral("bob"), 11, bobUserId)});
    // As the service sends it for an ordinary group: every member may chat.
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET switch_chat = 1 WHERE id = ?"), {kGroupId}));
    });
    GroupIMViewController::ReadCalls calls;
    calls.sendReadTimeToGroup = [](const GroupInfoPtr&) {};
    calls.checkGroupRead = [](qint64, bool) {};
    calls.getChatRoomInfoAndUpdate = [](const GroupInfoPtr&) {};
    GroupIMViewController::setReadCallsForTesting(calls);
  }
  void TearDown() override {
    // The view goes first, while the delegate it was given and the replaced calls are still in
    // place.
    view.reset();
    GroupIMViewController::setLater({});
    GroupIMViewController::setReadCallsForTesting({});
    PostSideTest::TearDown();
  }

  // --- What the shared cases ask ---
  GroupIMViewController& shownView(QSize size = QSize(900, 600)) {
    // Later calls return the same view and ignore `size`.
    if (view) return *view;
    view = std::make_unique<GroupIMViewController>();
    GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
    if (group) group->updateNewPropertyFromDB();
    view->roomInfo_ = group;
    view->setDelegate(&delegate);
    view->resize(size);
    view->show();
    // A timeout is recorded as a failure but does not stop the case.
    EXPECT_TRUE(testsupport::spinUntil([&] {
      return view->configedForTesting() && !view->pageReadPending() && view->roomInfo_->hasMemberContacts() &&
             !view->senderNamesPending();
    }));
    return *view;
  }
  // The main window's request names the group, no contact.
  void expectRequestTarget(const RecordingDelegate::Request& request) {
    EXPECT_FALSE(request.contact);
    const GroupInfoPtr group = request.roomInfo.value<GroupInfoPtr>();
    // A request without a group yields nullopt, which differs from 4711, so the check fails
    // without dereferencing null.
    EXPECT_EQ(group ? group->groupId : std::nullopt, kGroupId);
  }
  ChatPostList& list() { return view->postList(); }
  // Null when the panel widget is absent or of another type.
  PostListView* panel() { return qobject_cast<PostListView*>(view->postList().panelWidget()); }
  IMHeadView* head() { return view->headView; }
  static QString roomId() { return QString::number(kGroupId); }
  static int postUsage() { return 2; }
  static int albumUsage() { return 4; }
  MessageTable messageTable() const override { return {"GroupMessage", "group_id", kGroupId, 9000}; }
  std::shared_ptr<MessageProtocol> readStored(qint64 chatId) override { return GroupChat::read(chatId); }
  BaseMessageViewController& chatView() override { return *view; }
  // Writes the database row alone; a view already shown and its roomInfo_ are not touched.
  void setAdminLevel(qint64 level) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_admin_level = ? WHERE id = ?"),
                                   {level, kGroupId}));
    });
  }

  // Read while SetUp() adds the group, so a different value must be set before that runs.
  int alicePosition = 0;
  std::unique_ptr<GroupIMViewController> view;
};

}  // namespace postside
