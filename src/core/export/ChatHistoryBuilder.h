#pragma once
// Turns a room's message records into export entries: which kinds are exported, how each is
// worded and who sent it. Any thread (contact reads go through the read pool).
#include <QJsonObject>
#include <functional>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/export/ChatHistoryDataModel.h"
#include "core/groups/GroupChat.h"

namespace exporting {

// One entry per record with an exported kind and a non-empty text, in record order.
ChatHistoryList makeHistoryList(const QList<ChatPtr>& records);
ChatHistoryList makeHistoryList(const QList<GroupChatPtr>& records);

// The chat's own wording of a kanban event row (kinds 900 to 909) from its kind and payload, as
// its bubble reads; installed by the application. Without it such rows read as their kind's name.
using KanbanTextSource = std::function<QString(int kind, const QJsonObject& payload)>;
void setKanbanTextSource(KanbanTextSource source);

// The exported text of a record, as the row reads in the chat; nullopt for a kind that shows no
// text there (reactions, notices, removed rows).
std::optional<QString> historyText(const Chat& record);
std::optional<QString> historyText(const GroupChat& record);
// The signed-in account's display name for its own messages, else the sender contact's search
// key (its account name when that is empty); an empty text without a contact.
QString historyUserName(const MessageProtocol& record);
// The record's server time (its local time without one) as "yyyy/MM/dd HH:mm", local zone.
QString historyTime(const MessageProtocol& record);

}  // namespace exporting
