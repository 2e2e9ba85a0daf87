// What a one-to-one row sends: the payload built from its stored text, the read-to-delete period
// that new rows to a peer get, and the chat view's profile request for a peer.
#include <QJsonObject>
#include <QJsonValue>

#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "platform/Numbers.h"

namespace {

const QString kQuote = QStringLiteral("quote");
const QString kGlobalId = QStringLiteral("global_id");
const QString kQouteGlobalId = QStringLiteral("qoute_global_id");

// Kinds whose stored JSON goes out as it is: reactions and post notices.
bool sentAsStored(std::optional<int> kind) {
  return kind == foundation::kTypeReaction || kind == foundation::kTypePostAdded ||
         kind == foundation::kTypePostShared || kind == foundation::kTypePostCommented;
}

// The quoted message's server id when it is stored as a number above 0; a text id is not one.
std::optional<qint64> quotedGlobalId(const QJsonObject& payload) {
  const QJsonObject quote = payload.value(kQuote).toObject();
  const QJsonValue id = quote.contains(kQouteGlobalId) ? quote.value(kQouteGlobalId) : quote.value(kGlobalId);
  if (!platform::isNumber(id.toVariant())) return std::nullopt;
  const std::optional<qint64> value = platform::checkedInt64(id);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

}  // namespace

QString PersistentIMManager::messageSendPreProcess(const ChatPtr& row) {
  if (!row) return QString();
  const QString stored = row->text();
  if (sentAsStored(row->messageType)) {
    if (MiscUtil::receiveJson(stored).isNull()) return QString();
    return stored;
  }

  // Bot buttons, button answers, pins and every kind but text go out unchanged.
  if (row->getActionSheetInfo() || !row->getPostbackInfo().isUndefined() || row->getPinInfo() ||
      row->messageType != Chat::kTypeText) {
    return stored.isEmpty() ? QString() : stored;
  }

  // A plain text sends the known keys only, never local extras or an HTML parse mode.
  QJsonObject payload;
  payload.insert(QStringLiteral("msg"), row->getMessageString());
  const QString quoteName = row->getQouteDisplayName();
  const QString quoteContent = row->getQuoteMessageString();
  if (!quoteName.isNull() && !quoteContent.isNull()) {
    QJsonObject quote;
    quote.insert(QStringLiteral("content"), quoteContent);
    const QString quoteAccount = row->getQouteAccountName();
    if (!quoteAccount.isNull()) quote.insert(QStringLiteral("account_name"), quoteAccount);
    quote.insert(QStringLiteral("display_name"), quoteName);
    if (const std::optional<qint64> id = quotedGlobalId(row->txtDict().value_or(QJsonObject())))
      quote.insert(kGlobalId, *id);
    payload.insert(kQuote, quote);
  }
  if (row->getParseMode() == 2) {
    if (const std::optional<QJsonObject> style = row->getCustomStyleInfo()) {
      for (auto it = style->begin(); it != style->end(); ++it) payload.insert(it.key(), it.value());
    }
  }
  sendquote::insertForwardOrigin(payload, *row);
  const QJsonValue location = row->getLocationInfo();
  if (!location.isUndefined()) payload.insert(QStringLiteral("location_info"), location);
  return MiscUtil::dictionaryToString(payload);
}

double PersistentIMManager::readToDeleteSecondForReceiver(const ChatRoomPtr& room) {
  if (!room || !room->ownContact || !room->ownContact->burnMsgSwitch) return 0;
  return static_cast<double>(room->ownContact->readToDeleteTime.value_or(0));
}

void PersistentIMManager::updateUserProfileRetainTopicMessage(const QString& accountName) {
  if (accountName.isEmpty()) return;
  const QString login = LoginManager::instance().loginAccountName();
  auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
  if (!requests) {
    DLogInfo("profile request for %@ skipped: no retained-message servicer for %@", accountName, login);
    return;
  }
  requests->getProfileFromServerByName(accountName);
}
