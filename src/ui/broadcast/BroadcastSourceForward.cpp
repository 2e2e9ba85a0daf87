// The broadcast list's answer to saving (its rows are never forwarded or copied together).
#include "core/groups/BroadcastChat.h"
#include "ui/broadcast/BroadcastSource.h"

std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> BroadcastSource::savedRecordReader() {
  return [](qint64 chatId) -> std::shared_ptr<MessageProtocol> { return BroadcastChat::read(chatId); };
}
