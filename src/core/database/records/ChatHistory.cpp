// Pinned messages and the history export of a one-to-one room.
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"

QList<ChatPtr> Chat::listPinMessageWithChatRoomID(int roomId) {
  return messagetable::listPinMessages<Chat>(messagetable::kChatStatements, roomId);
}

QList<ChatPtr> Chat::fetchAllChatHistoryWithRoomID(int roomId, std::optional<double> firstDate,
                                                   std::optional<double> secondDate) {
  return messagetable::fetchHistory<Chat>(messagetable::kChatStatements, roomId, firstDate, secondDate);
}
