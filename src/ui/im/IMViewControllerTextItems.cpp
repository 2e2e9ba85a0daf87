// What text bubbles ask of the one-to-one chat view while they lay out a quote.
#include "core/database/records/MessageProtocol.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/im/IMViewController.h"

std::shared_ptr<MessageProtocol> IMViewController::getCacheChatByDelegate(qint64 globalId) {
  if (const auto cached = cachedChatByGlobalID(globalId)) return cached;
  // Not read yet: the record is read off the GUI thread (lookups of one id share one read); once
  // it is in the cache the rows quoting it are laid out again.
  QPointer<IMViewController> weakSelf(this);
  const std::optional<qint64> roomId = roomInfo ? roomInfo->chatRoomId() : std::nullopt;
  getCacheChatByGlobalID(globalId, roomId, false, [weakSelf, globalId](const std::shared_ptr<MessageProtocol>& found) {
    if (!weakSelf || !found) return;
    for (const IMMessageUIModelPtr& row : weakSelf->messages) {
      if (row && row->tag && row->tag->getQuoteGlobalID() == globalId && row->item) row->item->clearCachedMediaViews();
    }
    weakSelf->reloadMessageTable();
  });
  return nullptr;
}

QString IMViewController::getDisplayNameByDelegate(const QString& accountName) {
  return getDisplayNameFromAccountName(accountName);
}
