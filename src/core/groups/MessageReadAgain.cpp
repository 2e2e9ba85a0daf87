/*
 * Finds a record's runtime kind with a ladder of dynamic_casts and passes its row id to that
 * kind's static read. The first cast that succeeds decides, so a new kind belongs above its base
 * class, and in each ladder that should serve it. The given record is asked only for its kind and
 * id and stays unchanged.
 */
#include "core/groups/MessageReadAgain.h"

#include "core/database/records/Chat.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"

namespace messagereread {

std::shared_ptr<MessageProtocol> readShown(const MessageProtocol& record) {
  const std::optional<qint64> id = record.chatId();
  if (!id) return nullptr;
  if (dynamic_cast<const BroadcastChat*>(&record)) return BroadcastChat::read(*id);
  if (dynamic_cast<const GroupChat*>(&record)) return GroupChat::read(*id);
  if (dynamic_cast<const Chat*>(&record)) return Chat::read(*id);
  if (dynamic_cast<const AlbumMedia*>(&record)) return AlbumMedia::read(*id);
  return nullptr;
}

std::shared_ptr<MessageProtocol> readShown(const MessageProtocol& record, database::Connection& db) {
  const std::optional<qint64> id = record.chatId();
  if (!id) return nullptr;
  // The caller's handle goes down every branch, so code already working on a connection reads
  // through that same one.
  if (dynamic_cast<const BroadcastChat*>(&record)) return BroadcastChat::read(*id, db);
  if (dynamic_cast<const GroupChat*>(&record)) return GroupChat::read(*id, db);
  if (dynamic_cast<const Chat*>(&record)) return Chat::read(*id, db);
  if (dynamic_cast<const AlbumMedia*>(&record)) return AlbumMedia::read(*id, db);
  return nullptr;
}

std::shared_ptr<MessageProtocol> readEvenHide(const MessageProtocol& record) {
  // The id is passed on as an optional: unlike in readShown, a missing one is left to the kind's
  // own readEvenHide.
  if (dynamic_cast<const BroadcastChat*>(&record)) return BroadcastChat::readEvenHide(record.chatId());
  if (dynamic_cast<const GroupChat*>(&record)) return GroupChat::readEvenHide(record.chatId());
  if (dynamic_cast<const Chat*>(&record)) return Chat::readEvenHide(record.chatId());
  return nullptr;
}

}  // namespace messagereread
