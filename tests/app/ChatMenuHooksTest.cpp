// The message-menu entries of later work on every chat view: keeping a message in the safe box and
// reminding the user or the others are registered once for every view, and each view (one-to-one,
// group, anonymous group) offers the entry where its conversation allows it and hands the view and
// the message to that one hook. Saving a sticker is one rule that every view asks alike.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <functional>
#include <memory>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"

namespace {

constexpr qint64 kGroupId = 31;
const QString kText = QStringLiteral("{\"msg\":\"hello\"}");
const QString kOwnSticker = QStringLiteral("{\"productId\":9999,\"stickerId\":\"st3_mine\"}");

enum class ViewKind { OneToOne, Group, Anonymous };

// A shown view of the kind and its menu.
struct OpenView {
  std::unique_ptr<BaseMessageViewController> view;
  ChatMessageMenu* menu = nullptr;
  std::function<bool()> configured;
};

// An item titled with the key, looked for in submenus too.
QAction* findItem(const QList<QAction*>& items, const QString& key) {
  for (QAction* item : items) {
    if (item->text() == foundation::localized(key)) return item;
    if (item->menu())
      if (QAction* inner = findItem(item->menu()->actions(), key)) return inner;
  }
  return nullptr;
}

class ChatMenuHooksTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    InAppSettingManager::setShowPostList(false);
    roomId = addRoom(addContact(QStringLiteral("peer")), 1);
    // Every rule allows, every action records which view and which message it got.
    chatmenu::Hooks hooks;
    const auto allow = [](BaseMessageViewController&, const ChatMessageSubject&) { return true; };
    hooks.canKeepMessage = allow;
    const auto record = [this](const char* name) {
      return [this, name](BaseMessageViewController& view, const ChatMessageSubject& subject) {
        calls << Call{QString::fromLatin1(name), &view, subject.record()};
      };
    };
    hooks.keepMessageByChat = record("keep");
    hooks.remindMe = record("remind me");
    hooks.remindOthers = record("remind others");
    ChatMessageMenu::setLater(hooks);
  }
  void TearDown() override {
    ChatMessageMenu::setLater({});
    roomtest::ChatRoomTest::TearDown();
  }

  // The group row: type 0 ordinary, 1 anonymous (the account is "me-anon" there).
  void addGroup(int type) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = kGroupId;
    group->groupName = QStringLiteral("Builders");
    group->type = type;
    group->relation = 1;
    group->showInChatroomList = true;
    group->switchChat = true;
    if (type == 1) group->anonymous_name = QStringLiteral("me-anon");
    const QJsonObject me{{QStringLiteral("userName"), type == 1 ? group->anonymous_name : accountName},
                         {QStringLiteral("userId"), 1}};
    const QJsonObject alice{{QStringLiteral("userName"), QStringLiteral("alice")}, {QStringLiteral("userId"), 2}};
    group->memberList = QString::fromUtf8(QJsonDocument(QJsonArray{me, alice}).toJson(QJsonDocument::Compact));
    group->memberCount = 2;
    ASSERT_TRUE(group->create());
  }

  OpenView open(ViewKind kind) {
    OpenView open;
    if (kind == ViewKind::OneToOne) {
      auto view = std::make_unique<IMViewController>();
      ChatRoomPtr room = ChatRoom::readByID(roomId);
      if (room) room->updateNewPropertyFromDB();
      view->roomInfo = room;
      open.menu = &view->messageMenu();
      open.configured = [vc = view.get()] { return vc->configedForTesting(); };
      open.view = std::move(view);
    } else {
      addGroup(kind == ViewKind::Anonymous ? 1 : 0);
      auto view = std::make_unique<GroupIMViewController>();
      GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
      if (group) group->updateNewPropertyFromDB();
      view->roomInfo_ = group;
      open.menu = &view->messageMenu();
      open.configured = [vc = view.get()] { return vc->configedForTesting(); };
      open.view = std::move(view);
    }
    open.view->resize(700, 600);
    open.view->show();
    EXPECT_TRUE(testsupport::spinUntil([&] { return open.configured(); }));
    return open;
  }

  // A delivered message of the other side, as a row of the view's kind.
  ChatMessageSubject message(ViewKind kind, int messageKind, const QString& payload) {
    const double now = 1700000000;
    const auto delivered = [&](auto message) -> std::shared_ptr<MessageProtocol> {
      return message.kind(messageKind).status(2).time(now).serverTime(now).globalId(7001).text(payload).build();
    };
    const std::shared_ptr<MessageProtocol> record =
        kind == ViewKind::OneToOne
            ? delivered(messagerows::chat(static_cast<int>(roomId)).sender(QStringLiteral("peer")))
            : delivered(messagerows::group<GroupChat>(static_cast<int>(kGroupId)).sender(QStringLiteral("alice")));
    auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), now);
    row->tag = record;
    row->msgType = messageKind;
    return ChatMessageSubject{row, nullptr};
  }

  struct Call {
    QString name;
    BaseMessageViewController* view;
    std::shared_ptr<MessageProtocol> record;
  };
  qint64 roomId = 0;
  QList<Call> calls;
};

TEST_F(ChatMenuHooksTest, EveryChatViewOffersTheEntryAndCallsTheOneRegisteredHook) {
  struct Entry {
    const char* title;
    const char* hook;
    int kind;
    const QString& payload;
    // Offered in the one-to-one chat, an ordinary group, an anonymous group (which keeps nothing in
    // the safe box and sets no reminders).
    bool offered[3];
  };
  const Entry entries[] = {
      {"Add to Safe Box", "keep", 0, kText, {true, true, false}},
      {"Remind me", "remind me", 0, kText, {true, true, false}},
      {"Remind others", "remind others", 0, kText, {true, true, false}},
  };
  const std::pair<ViewKind, const char*> kinds[] = {
      {ViewKind::OneToOne, "one-to-one"}, {ViewKind::Group, "group"}, {ViewKind::Anonymous, "anonymous group"}};
  for (const auto& [kind, kindName] : kinds) {
    // The group row of the last kind makes way for this one's.
    inDB([](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {})); });
    OpenView shown = open(kind);
    ASSERT_TRUE(shown.view);
    for (const Entry& entry : entries) {
      SCOPED_TRACE(std::string(kindName) + ": " + entry.title);
      calls.clear();
      const ChatMessageSubject subject = message(kind, entry.kind, entry.payload);
      QObject owner;
      QAction* item = findItem(shown.menu->createMenuItems(subject, {}, &owner), QString::fromLatin1(entry.title));
      const bool offered = entry.offered[static_cast<int>(kind)];
      EXPECT_EQ(item != nullptr, offered);
      if (!item) continue;
      item->trigger();
      ASSERT_EQ(calls.size(), 1);
      EXPECT_EQ(calls.first().name, QString::fromLatin1(entry.hook));
      EXPECT_EQ(calls.first().view, shown.view.get());
      EXPECT_EQ(calls.first().record, subject.record());
    }
  }
}

// A sticker payload's product id as the number 9999 marks the user's own sticker in every view;
// the same digits as text, another product or a text message offer no "Save sticker".
TEST_F(ChatMenuHooksTest, EveryChatViewOffersSaveStickerByTheSameRule) {
  struct Case {
    const char* name;
    int kind;
    QString payload;
    bool offered;
  };
  const Case cases[] = {
      {"own sticker", 33, kOwnSticker, true},
      {"product id as text", 33, QStringLiteral("{\"productId\":\"9999\",\"stickerId\":\"st3_mine\"}"), false},
      {"product id with a fraction", 33, QStringLiteral("{\"productId\":9999.5,\"stickerId\":\"st3_mine\"}"), false},
      {"shop sticker", 33, QStringLiteral("{\"productId\":12,\"stickerId\":\"st1_x\"}"), false},
      {"text holding the product id", 0, kOwnSticker, false},
  };
  const std::pair<ViewKind, const char*> kinds[] = {
      {ViewKind::OneToOne, "one-to-one"}, {ViewKind::Group, "group"}, {ViewKind::Anonymous, "anonymous group"}};
  for (const auto& [kind, kindName] : kinds) {
    inDB([](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {})); });
    OpenView shown = open(kind);
    ASSERT_TRUE(shown.view);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName) + ": " + c.name);
      QObject owner;
      const ChatMessageSubject subject = message(kind, c.kind, c.payload);
      EXPECT_EQ(findItem(shown.menu->createMenuItems(subject, {}, &owner), QStringLiteral("Save sticker")) != nullptr,
                c.offered);
    }
  }
}

}  // namespace
