#pragma once
// Fixture of the group chat view tests: the signed-in account of the room tests in a group of a
// few members (ordinary or anonymous), its stored messages, and a view over that group made the
// way the opener makes it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NetworkClock.h"
#include "ui/group/GroupIMViewController.h"

namespace grouptest {

constexpr qint64 kGroupId = 11;
// Server times of stored messages: one a minute from here on.
constexpr double kFirstTime = 1'700'000'000;

class GroupViewTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    // The posts side list opens only in the tests about it.
    InAppSettingManager::setShowPostList(false);
  }
  void TearDown() override {
    view.reset();
    GroupIMViewController::setLater({});
    GroupIMViewController::setReadCallsForTesting({});
    roomtest::ChatRoomTest::TearDown();
  }

  // The group row: type 0 ordinary, 1 anonymous (the account is "me-anon" there); the account,
  // "alice" and "bob" are members.
  void addGroup(int type = 0, int relation = 1, const QString& name = QStringLiteral("Weekend hikers")) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = kGroupId;
    group->groupName = name;
    group->type = type;
    group->relation = relation;
    group->showInChatroomList = true;
    // As the service sends it for an ordinary group: every member may chat.
    group->switchChat = true;
    if (type == 1) group->anonymous_name = QStringLiteral("me-anon");
    const QString me = type == 1 ? group->anonymous_name : accountName;
    const auto member = [](const QString& user, int id, const QString& display) {
      return QJsonObject{
          {QStringLiteral("userName"), user}, {QStringLiteral("userId"), id}, {QStringLiteral("displayName"), display}};
    };
    group->memberList =
        QString::fromUtf8(QJsonDocument(QJsonArray{member(me, 1, QStringLiteral("Me")),
                                                   member(QStringLiteral("alice"), 2, QStringLiteral("Alice")),
                                                   member(QStringLiteral("bob"), 3, QStringLiteral("Bob"))})
                              .toJson(QJsonDocument::Compact));
    group->memberCount = 3;
    group->inviter = QStringLiteral("alice");
    ASSERT_TRUE(group->create());
  }
  // A stored, read text message of `sender`, the n-th minute after kFirstTime.
  // A stored group message of `kind` with the payload, its global id 1000 + n.
  GroupChatPtr addRecord(const QString& sender, int n, int kind, const QJsonObject& payload) {
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                            .sender(sender)
                            .kind(kind)
                            .text(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))
                            .status(2)
                            .readCount(1)
                            .time(kFirstTime + 60.0 * n)
                            .serverTime(kFirstTime + 60.0 * n)
                            .globalId(1000 + n)
                            .build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
  GroupChatPtr addMessage(const QString& sender, int n, const QString& text = QString(), int readCount = 1) {
    GroupChatPtr chat =
        messagerows::group<GroupChat>(static_cast<int>(kGroupId))
            .sender(sender)
            .kind(0)
            .text(QJsonDocument(
                      QJsonObject{{QStringLiteral("msg"), text.isEmpty() ? QStringLiteral("message %1").arg(n) : text}})
                      .toJson(QJsonDocument::Compact))
            .status(2)
            .readCount(readCount)
            .time(kFirstTime + 60.0 * n)
            .serverTime(kFirstTime + 60.0 * n)
            .globalId(1000 + n)
            .build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
  // `count` messages, alternating between alice and bob.
  void addMessages(int count) {
    for (int n = 0; n < count; ++n) addMessage(n % 2 ? QStringLiteral("bob") : QStringLiteral("alice"), n);
  }
  GroupInfoPtr group() const {
    GroupInfoPtr g = GroupInfo::readByGroupID(kGroupId);
    if (g) g->updateNewPropertyFromDB();
    return g;
  }
  GroupIMViewController& makeView(QSize size = QSize(700, 600)) {
    view = std::make_unique<GroupIMViewController>();
    view->roomInfo_ = group();
    view->resize(size);
    return *view;
  }
  // Loads the view (as the opener does before showing it) and waits for its first read.
  void loadView() {
    view->loadViewIfNeeded();
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return !view->pageReadPending() && membersNamed() && !view->senderNamesPending(); }));
  }
  // Read calls that reach nobody: the group's read time, read check and room refresh.
  static void quietReadCalls() {
    GroupIMViewController::ReadCalls calls;
    calls.sendReadTimeToGroup = [](const GroupInfoPtr&) {};
    calls.checkGroupRead = [](qint64, bool) {};
    calls.getChatRoomInfoAndUpdate = [](const GroupInfoPtr&) {};
    GroupIMViewController::setReadCallsForTesting(calls);
  }
  void showView() {
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] {
      return view->configedForTesting() && !view->pageReadPending() && membersNamed() && !view->senderNamesPending();
    }));
  }
  // The member contacts, read off the GUI thread, are in the group.
  bool membersNamed() const { return !view->roomInfo_ || view->roomInfo_->hasMemberContacts(); }
  // The global ids of the rows, in order.
  std::vector<qint64> rowIds() const {
    std::vector<qint64> ids;
    for (const auto& row : view->rows) ids.push_back(row->tag ? row->tag->global_id.value_or(-1) : -1);
    return ids;
  }

  std::unique_ptr<GroupIMViewController> view;
};

}  // namespace grouptest
