#pragma once
// Fixture of the read-info tests: the signed-in account, messages, rooms, groups, contacts,
// stored reactions and stored group read times made in a few lines.
#include <gtest/gtest.h>

#include <QStringList>

#include "RecordTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/GroupRead.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/readinfo/MessageInfoModel.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/session/LoginManager.h"

namespace readinfotest {

inline ContactPtr contact(const QString& name, const QString& display = QString()) {
  auto member = std::make_shared<Contact>();
  member->accountName = name;
  member->displayName = display.isNull() ? name.toUpper() : display;
  member->photoKey = QStringLiteral("photo-") + name;
  return member;
}

inline std::shared_ptr<ChatRoom> roomWith(const ContactPtr& peer) {
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = peer;
  return room;
}

inline std::shared_ptr<GroupInfo> groupOf(const QList<ContactPtr>& members, bool anonymous = false,
                                          const QString& anonymousName = QString()) {
  auto group = std::make_shared<GroupInfo>();
  group->groupName = QStringLiteral("Team");
  group->type = anonymous ? 1 : 0;
  group->anonymous_name = anonymousName;
  group->memberCount = members.size();
  group->memberContactArray = members;
  return group;
}

inline ChatPtr chatFrom(const QString& sender, int status, int readCount = 0, int kind = 0) {
  auto chat = std::make_shared<Chat>();
  chat->sender = sender;
  chat->messageType = kind;
  chat->sendStatus = status;
  chat->readCount = readCount;
  chat->chatroomId = 3;
  chat->global_id = 7001;
  chat->time = 36000;
  return chat;
}

inline GroupChatPtr groupChatFrom(const QString& sender, double serverTime, int groupId = 40) {
  auto chat = std::make_shared<GroupChat>();
  chat->sender = sender;
  chat->messageType = 0;
  chat->sendStatus = 2;
  chat->chatroomId = groupId;
  chat->global_id = 8001;
  chat->time = serverTime - 5;
  chat->server_time = serverTime;
  return chat;
}

// Stores one reaction; later calls are newer.
inline void react(bool group, qint64 onGlobalId, const QString& owner, int value, double at) {
  FeedbackMessagePtr record =
      group ? FeedbackMessagePtr(std::make_shared<FeedbackGroupMessge>()) : std::make_shared<FeedbackMessage>();
  static qint64 nextId = 90000;
  record->global_id = ++nextId;
  record->feedback_type = 1;
  record->feedback_value = value;
  record->feedback_global_id = onGlobalId;
  record->owner = owner;
  record->sever_time = at;
  record->chatroom_id = 40;
  ASSERT_TRUE(record->create());
}

inline QStringList names(const QList<ContactPtr>& contacts) {
  QStringList out;
  for (const ContactPtr& c : contacts) out << c->accountName;
  return out;
}

inline QStringList names(const MessageInfoModel::Rows& rows) {
  QStringList out;
  for (const auto& row : rows)
    out << (row->feedbackMsg ? QStringLiteral("%1:%2").arg(row->accountName).arg(*row->feedbackMsg->feedback_value)
                             : row->accountName);
  return out;
}

class ReadInfoTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself"));
  }
  MessageInfoModelPtr modelFor(const std::shared_ptr<MessageProtocol>& chat, bool isGroup,
                               const std::shared_ptr<DNMRModelProtocol>& room) {
    auto model = std::make_shared<MessageInfoModel>();
    model->isGroup = isGroup;
    model->chat = chat;
    model->globalId = chat->global_id;
    model->roomInfo = room;
    return model;
  }
};

}  // namespace readinfotest
