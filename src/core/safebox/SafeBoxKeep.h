#pragma once
// Keeping a chat message in the safe box: the item made from the message, stored, its files
// checked (copied from the media folder, else asked of the servicer), then announced with
// "D_NOTIFICATION_KEEP_NAME_ADD_UPLOAD" (the servicer queues its upload) and
// "D_NOTIFICATION_KEEP_NAME_DOWNLOAD_FINISH", each with {"D_NOTIFICATION_KEEP_USERINFO_MSG": the
// item, "K_NOTIFY_ACCOUNT_NAME": the account}. It waits on the account's write queue: never on
// the GUI thread, never inside that queue.
#include <QString>
#include <memory>

#include "core/safebox/SafeBoxMessage.h"

class MessageProtocol;

namespace safeboxkeep {

// The stored item; nullptr, and nothing posted, when the account is no longer the signed-in one
// or the item was not stored.
SafeBoxMessagePtr keepMessage(const std::shared_ptr<MessageProtocol>& message, const QString& accountName);

}  // namespace safeboxkeep
