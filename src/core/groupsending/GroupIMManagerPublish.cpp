// Publishing group rows: the payload encrypted for a row, the group envelope, the hand-over to the
// signed-in account's web servicer, and the delivery that finishes the row and gives it its due
// date. The completion reads the row again: nothing of publishing is kept in memory.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

#include "core/crypto/HashKey.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NetworkClock.h"

namespace {

// Wire types (MSG_CONTROL_TYPE) the envelope treats apart.
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypeReaction;
using foundation::kTypeText;
using foundation::kWireEdit;

constexpr qint64 kAnonymousGroup = 1;
constexpr int kStatusSent = 2;

const QString kFeedbackMsgOwner = QStringLiteral("feedback_msg_owner");
const QString kGlobalId = QStringLiteral("global_id");

bool isPostNotice(int kind) {
  return kind >= kTypePostAdded && kind <= kTypePostCommented;
}

// Kinds whose stored JSON goes out as it is.
bool sentAsStored(int kind) {
  return kind == kTypeReaction || kind == GroupChat::kTypeConference || isPostNotice(kind);
}

QString loginName() {
  return LoginManager::instance().loginAccountName();
}

}  // namespace

double GroupIMManager::messageLifetime(const GroupInfo& group) {
  double lifetime = static_cast<double>(InAppSettingManager::getDefaultDeleteMsgCountTime());
  for (const std::optional<qint64>& limit : {group.msgDeleteTime, group.sendToDeleteTime}) {
    const double seconds = static_cast<double>(limit.value_or(0));
    if (seconds != 0) lifetime = std::min(lifetime, seconds);
  }
  return lifetime;
}

void GroupIMManager::publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool notify,
                                         const std::optional<QStringList>& mentions) {
  publishChatToServer(row, customReceiver, notify, false, mentions);
}

void GroupIMManager::publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool notify,
                                         bool isEdited) {
  publishChatToServer(row, customReceiver, notify, isEdited, std::nullopt);
}

void GroupIMManager::publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool /*notify*/,
                                         bool isEdited, const std::optional<QStringList>& mentions) {
  internalQueue_->async([this, row, customReceiver, isEdited, mentions] {
    if (!row) {
      DLogWarn("send chat is nil");
      return;
    }
    // An unfinished row older than the resend window waits for a user resend.
    if (row->checkChatIsExpired()) return;
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->groupID());
    if (!group) {
      DLogWarn("group close");
      row->deleteRecord();
      return;
    }
    const QString payload = messageSendPreProcess(row);
    const QString account = loginName();
    const QString contentKey = createHashContentKey(account, group->groupId);
    const int hashType = getHashType(group);
    const QString key = getGroupEncryptKey(group);
    // Both codes use the same cipher and differ only in the key.
    const QString hashContent = HashKey::encodeStr(payload, key, contentKey, kHashTypeTableKey);
    if (hashContent.isNull() || hashContent.isEmpty()) return;
    DLogInfo("send Group Chat %@ %@", row->receiver, row->receivedMemeber);

    const QString text = MiscUtil::dictionaryToString(
        singleEnvelope(row, group, hashContent, hashType, contentKey, customReceiver, isEdited, mentions));
    if (text.isNull()) return;
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) {
      DLogWarn("group publishMessage no web servicer for %@", account);
      return;
    }
    const qint64 chatId = row->chatId().value_or(0);
    const double lifetime = messageLifetime(*group);
    web->message_sendGroupMessageByJsonString(text, group, [chatId, lifetime](int) {
      const GroupChatPtr stored = GroupChat::read(chatId);
      if (!stored || stored->sendStatus.value_or(0) > 1) return;
      stored->sendStatus = kStatusSent;
      stored->updateSendStatus();
      stored->updateDuedateByAddingTimeInterval(lifetime);
      MessageHooks::pushMessageNeedUpdateInQueue(stored);
    });
  });
}

QJsonObject GroupIMManager::singleEnvelope(const GroupChatPtr& row, const GroupInfoPtr& group,
                                           const QString& cipherText, int hashType, const QString& contentKey,
                                           const QString& customReceiver, bool isEdited,
                                           const std::optional<QStringList>& mentions) {
  if (!row || !group) return {};
  LoginManager& login = LoginManager::instance();
  const int kind = row->messageType.value_or(0);
  const bool keepsKind =
      kind == GroupChat::kTypePin || kind == GroupChat::kTypeConference || kind == kTypeReaction || isPostNotice(kind);
  const int wireType = keepsKind ? kind : kTypeText;

  QJsonObject envelope;
  envelope.insert(QStringLiteral("type"), wireType);
  envelope.insert(QStringLiteral("id"), row->chatId().value_or(0));
  envelope.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(row->time.value_or(0)));
  envelope.insert(QStringLiteral("hash_content"), cipherText);
  envelope.insert(QStringLiteral("receiver"), customReceiver.isNull() ? row->receiver : customReceiver);
  envelope.insert(QStringLiteral("hash_type"), hashType);
  envelope.insert(QStringLiteral("hash_id"), group->keyVer.value_or(0));
  envelope.insert(QStringLiteral("hash_content_key"), contentKey);
  envelope.insert(QStringLiteral("from"), 1);
  envelope.insert(QStringLiteral("send_time"),
                  MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().now()));
  envelope.insert(QStringLiteral("uuid"), row->fromUUID.isNull() ? QStringLiteral("") : row->fromUUID);
  envelope.insert(QStringLiteral("read_to_delete_millisecond"),
                  isPostNotice(kind) ? 0.0 : static_cast<double>(row->readToDeleteTime.value_or(0)) * 1000.0);
  envelope.insert(QStringLiteral("duplicate_check_mode"), 1);
  if (group->type == kAnonymousGroup) {
    envelope.insert(QStringLiteral("user_id"), group->anonymous_name);
  } else {
    const QString account = login.loginAccountName();
    const QString displayName = login.loginDisplayName();
    envelope.insert(QStringLiteral("user_id"), account);
    envelope.insert(QStringLiteral("display_name"), displayName.isEmpty() ? account : displayName);
  }
  if (wireType == kTypeReaction) {
    const std::optional<QJsonObject> stored = row->txtDict();
    if (stored && stored->contains(kFeedbackMsgOwner))
      envelope.insert(kFeedbackMsgOwner, stored->value(kFeedbackMsgOwner));
  }

  if (isEdited) {
    envelope.insert(QStringLiteral("type"), kWireEdit);
    envelope.insert(QStringLiteral("msg_from"), row->fromDevice.value_or(0));
    envelope.insert(QStringLiteral("duplicate_check_mode"), 0);
    // A message first sent from another device of the account is named by that device's id.
    if (row->fromDevice == 0 && row->sender == login.loginAccountName() && row->tr_id)
      envelope.insert(QStringLiteral("id"), *row->tr_id);
    if (row->global_id) envelope.insert(QStringLiteral("edit_global_id"), *row->global_id);
  }
  if (mentions) envelope.insert(QStringLiteral("mention"), QJsonArray::fromStringList(*mentions));
  return envelope;
}

QString GroupIMManager::messageSendPreProcess(const GroupChatPtr& row) {
  if (!row) return QString();
  const QString stored = row->text();
  const int kind = row->messageType.value_or(0);
  if (sentAsStored(kind)) return MiscUtil::receiveJson(stored).isNull() ? QString() : stored;
  if (kind != GroupChat::kTypeText || row->getActionSheetInfo() || !row->getPostbackInfo().isUndefined() ||
      row->getPinInfo()) {
    return stored;
  }

  QJsonObject payload;
  payload.insert(QStringLiteral("msg"), row->getMessageString());
  const std::optional<qint64> quotedId = row->getQuoteGlobalID();
  if (quotedId && *quotedId > 0) {
    QJsonObject quote{{kGlobalId, *quotedId}};
    if (const GroupChatPtr quoted = GroupChat::readByGlobalID(*quotedId, 1)) {
      quote.insert(QStringLiteral("account_name"), quoted->sender);
      // The quoted sender's name as everyone sees it, never a nickname of this account's own.
      const QString name = sendquote::knownDisplayName(quoted->sender);
      if (!name.isEmpty()) quote.insert(QStringLiteral("display_name"), name);
      const QString content = quoted->getMessageString();
      quote.insert(QStringLiteral("content"), content.isNull() ? QStringLiteral("") : content);
    }
    payload.insert(QStringLiteral("quote"), quote);
  }
  const int parseMode = row->getParseMode();
  if (parseMode == 1 || parseMode == 2) {
    if (const std::optional<QJsonObject> style = row->getCustomStyleInfo()) {
      for (auto it = style->begin(); it != style->end(); ++it) payload.insert(it.key(), it.value());
    }
  }
  sendquote::insertForwardOrigin(payload, *row);
  const QJsonValue location = row->getLocationInfo();
  if (!location.isUndefined() && !location.isNull()) payload.insert(QStringLiteral("location_info"), location);
  return MiscUtil::dictionaryToString(payload);
}

int GroupIMManager::getSendStatusFinishSending(const std::shared_ptr<MessageProtocol>& row) {
  if (!row) return 0;
  switch (row->messageType.value_or(-1)) {
    case GroupChat::kTypeText:
    case GroupChat::kTypeVoice:
    case GroupChat::kTypeFile:
      return 2;
    case GroupChat::kTypeImage:
      return 3;
    case GroupChat::kTypeVideo:
      return 4;
    case GroupChat::kTypeSticker:  // a forwarded sticker ends sent, not at its pending 0
    case GroupChat::kTypeContactCard:
      return 1;
    default:
      return 0;
  }
}
