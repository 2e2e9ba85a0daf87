#pragma once
// Fixture of the group message menu and operation tests: the input fixture's shown group view,
// stored messages of any kind, age and sender, the members' roles and bans, and the menu's
// items as their keys.
#include <QAction>
#include <QMenu>

#include "GroupInputTestSupport.h"
#include "MenuEntryKeys.h"
#include "core/foundation/BundleEx.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

namespace groupmenutest {

inline QString payload(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// What a stored message is made of; the defaults are a delivered text of alice, two minutes old.
struct Msg {
  QString sender = QStringLiteral("alice");
  int kind = 0;
  double age = 120;
  QString text = QString();
  int status = 2;
  std::optional<qint64> globalId = 5000;
  std::optional<int> fromDevice = std::nullopt;
  std::optional<qint64> readToDeleteTime = std::nullopt;
};

class GroupMenuTest : public groupinputtest::GroupInputTest {
 protected:
  void TearDown() override {
    GroupMessageOps::setResenderForTesting({});
    GroupMessageOps::setDeleteForAllSenderForTesting({});
    ChatMessageMenu::setLater({});
    groupinputtest::GroupInputTest::TearDown();
  }
  static double now() { return platform::NetworkClock::sharedNetworkClock().networkDate(); }
  // The acting identity in the group made by addGroup(type).
  QString me() const { return group() && group()->type.value_or(0) == 1 ? QStringLiteral("me-anon") : accountName; }

  GroupChatPtr stored(Msg m) {
    static qint64 nextGlobalId = 6000;
    if (m.globalId == 5000) m.globalId = nextGlobalId++;
    const bool own = m.sender == me();
    const QString text =
        m.text.isNull() ? payload({{QStringLiteral("msg"), QStringLiteral("hello %1").arg(m.kind)}}) : m.text;
    const double time = now() - m.age;
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(grouptest::kGroupId))
                            .sender(m.sender)
                            .kind(m.kind)
                            .text(text)
                            .status(m.status)
                            .time(time)
                            .serverTime(m.globalId ? std::optional<double>(time) : std::nullopt)
                            .globalId(m.globalId)
                            .fromDevice(m.fromDevice.value_or(own ? 1 : 0))
                            .readToDeleteTime(m.readToDeleteTime)
                            .build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
  // Back to no group and no messages, for a table's next case.
  void clearDatabase() {
    view.reset();
    inDB([](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage"), {}));
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {}));
    });
  }
  IMMessageUIModelPtr rowOf(const GroupChatPtr& chat) {
    for (const auto& row : view->rows)
      if (row->tag && row->tag->chatId() == chat->chatId()) return row;
    return nullptr;
  }
  static ChatMessageSubject subject(const IMMessageUIModelPtr& row) { return ChatMessageSubject{row, nullptr}; }

  // A member's position (9 administrator, 10 creator, 11 owner) and ban time in the stored group.
  void setMember(const QString& name, std::optional<int> position,
                 std::optional<qint64> banExpiredTime = std::nullopt) {
    GroupInfoPtr g = group();
    QJsonArray list = QJsonDocument::fromJson(g->memberList.toUtf8()).array();
    for (QJsonValueRef value : list) {
      QJsonObject member = value.toObject();
      if (member.value(QStringLiteral("userName")).toString() != name) continue;
      if (position) member.insert(QStringLiteral("position"), *position);
      if (banExpiredTime) member.insert(QStringLiteral("banExpiredTime"), *banExpiredTime);
      value = member;
    }
    g->memberList = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    g->updateMemberList();
    if (view && view->roomInfo_) {
      view->roomInfo_->memberList = g->memberList;
      view->roomInfo_->memberListDict.reset();
    }
  }
  // The shown group's function control (4: suspended), as a refreshed group record brings it.
  void setFunctionControl(qint64 control) { view->roomInfo_->chatroom_function_control = control; }

  static QStringList entryKeys(const QList<QAction*>& items) { return menutest::entryKeys(items); }
  QStringList entries(const ChatMessageSubject& s, const QString& selection = {}) {
    QObject owner;
    return entryKeys(view->messageMenu().createMenuItems(s, selection, &owner));
  }
  // Chooses the item of `key` in the subject's menu.
  void choose(const ChatMessageSubject& s, const QString& key) {
    QObject owner;
    for (QAction* item : view->messageMenu().createMenuItems(s, {}, &owner))
      if (!item->isSeparator() && item->text() == foundation::localized(key)) return item->trigger();
    ADD_FAILURE() << "no item " << key.toStdString();
  }
};

}  // namespace groupmenutest
