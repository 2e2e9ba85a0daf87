#include "core/safebox/SafeBoxKeep.h"

#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"

namespace safeboxkeep {

SafeBoxMessagePtr keepMessage(const std::shared_ptr<MessageProtocol>& message, const QString& accountName) {
  if (!message) return nullptr;
  // Its writes go to the signed-in account's database: an item of another account stays out.
  if (accountName.isEmpty() || accountName != LoginManager::instance().loginAccountName()) {
    DLogInfo("keep: the account changed; nothing kept");
    return nullptr;
  }
  const SafeBoxMessagePtr item = SafeBoxMessage::initWithMessage(message);
  if (!item->create()) {
    DLogWarn("keep: the safe-box item was not stored");
    return nullptr;
  }
  item->checkAndDownload();
  const QVariantMap userInfo{{safeboxtexts::kUserInfoMsg, QVariant::fromValue(item)},
                             {foundation::kNotifyAccountNameKey, accountName}};
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kKeepAddUploadNotification, {}, userInfo);
  center.post(foundation::kKeepDownloadFinishNotification, {}, userInfo);
  return item;
}

}  // namespace safeboxkeep
