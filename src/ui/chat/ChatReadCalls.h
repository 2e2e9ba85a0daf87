#pragma once
// What read marking (and the draft it saves) asks of the engine, for every kind of conversation;
// each is called off the GUI thread. By default the sending managers and the account's servicers;
// tests record them (an empty call is the default).
#include <QList>
#include <QString>
#include <functional>

#include "core/database/records/Chat.h"
#include "core/groups/GroupInfo.h"

namespace chatread {

struct ReadCalls {
  // Groups (and anonymous groups).
  std::function<void(const GroupInfoPtr& group)> sendReadTimeToGroup;
  std::function<void(qint64 groupId, bool anonymous)> checkGroupRead;
  std::function<void(const GroupInfoPtr& group)> getChatRoomInfoAndUpdate;
  std::function<void(const GroupInfoPtr& group)> getChatRoomMemberListAndUpdate;
  std::function<void(const QString& topic, const QString& text, qint64 groupId)> syncDraft;
  // One-to-one rooms.
  std::function<void(const QString& peer)> sendReadTimeToSender;
  std::function<void(const QString& topic, const QList<ChatPtr>& rows)> batchUpdateTTLWithTopic;
  std::function<void(const QString& peer)> checkUserRead;
  std::function<void(const QString& peer)> updateUserProfileRetainTopicMessage;
};

}  // namespace chatread
