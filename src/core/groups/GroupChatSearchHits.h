#pragma once
// Group messages in the global search's small form (records/MessageSearchHits.h): the hits of
// GroupChat::searchTextMessage, stoppable between batches, and records by id.
#include "core/database/records/MessageSearchHits.h"

class GroupChat;

namespace messagesearch {

Hits searchGroupChatHits(const QString& text, const StopCheck& stop);
QList<std::shared_ptr<GroupChat>> readGroupChats(const QList<qint64>& ids);

}  // namespace messagesearch
