// Text-like entry points of group sending: plain text with quote, mentions and style, forwarded
// text, bot-button answers, pin notices, reactions and conference-call notices. Everything from
// the group lookup on runs on the immediate queue, in call order, so the caller's thread (the
// interface's) never waits for the database.
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/sending/SendQuote.h"
#include "platform/Numbers.h"

namespace {

const QString kMsg = QStringLiteral("msg");
const QString kGlobalId = QStringLiteral("global_id");
const QString kPostback = QStringLiteral("postback");

using foundation::kTypeReaction;

// The quote of a quoted row: none without a numeric global id, {"global_id"} above 0, else empty.
std::optional<QJsonObject> quoteOf(const std::shared_ptr<MessageProtocol>& quoteChat) {
  if (!quoteChat || !quoteChat->global_id) return std::nullopt;
  QJsonObject quote;
  if (*quoteChat->global_id > 0) quote.insert(kGlobalId, *quoteChat->global_id);
  return quote;
}

bool isBlank(const QString& text) {
  return text.trimmed().isEmpty();
}

// The common tail, on the immediate queue: the row stored, made the group's last message, shown and
// handed to publishing. onStored hears of a failure at once and of the stored row once it is
// announced, so the interface empties its input in the same turn as the row comes.
void buildTextRow(GroupIMManager& manager, const QString& text, std::optional<qint64> groupId, int messageType,
                  const std::optional<QJsonObject>& extraInfo, const std::optional<QStringList>& mentions,
                  const GroupIMManager::StoredHandler& onStored) {
  const auto told = [&onStored](bool stored) {
    if (onStored) onStored(stored);
  };
  if (messageType != GroupChat::kTypeConference && isBlank(text)) return told(false);
  const GroupInfoPtr group = manager.getGroupInfoFromCacheOrDB(groupId);
  QJsonObject mediaInfo = extraInfo.value_or(QJsonObject());
  if (!text.isNull()) mediaInfo.insert(kMsg, text);
  const bool disableReadToDelete = messageType == GroupChat::kTypePin || messageType == GroupChat::kTypeConference;
  const GroupChatPtr row =
      manager.createGroupChatWithMediaInfo(mediaInfo, 1, messageType, groupId, group, disableReadToDelete);
  if (!row) return told(false);
  if (messageType != GroupChat::kTypePin && messageType != kTypeReaction && group) group->updateLastMessageID(row);
  if (messageType != kTypeReaction) MessageHooks::postMessageUpdateNotification(row, 0);
  told(true);
  manager.publishChatToServer(row, QString(), true, mentions);
}

}  // namespace

void GroupIMManager::sendMessage(const QString& text, std::optional<qint64> groupId) {
  sendMessage(text, groupId, std::shared_ptr<MessageProtocol>(), std::nullopt, std::nullopt);
}

void GroupIMManager::sendMessage(const QString& text, std::optional<qint64> groupId,
                                 const std::shared_ptr<MessageProtocol>& quoteChat,
                                 const std::optional<QStringList>& mentions,
                                 const std::optional<QJsonObject>& customStyleInfo, StoredHandler onStored) {
  sendMessage(text, groupId, GroupChat::kTypeText, sendquote::extraOf(quoteOf(quoteChat), customStyleInfo), mentions,
              std::move(onStored));
}

void GroupIMManager::sendMessageQuoteInfo(const QString& text, std::optional<qint64> groupId,
                                          const std::optional<QJsonObject>& quoteInfo,
                                          const std::optional<QStringList>& mentions,
                                          const std::optional<QJsonObject>& customStyleInfo) {
  sendMessage(text, groupId, GroupChat::kTypeText, sendquote::extraOf(quoteInfo, customStyleInfo), mentions);
}

void GroupIMManager::sendMessageForwardFrom(const QString& text, std::optional<qint64> groupId,
                                            const std::optional<QJsonObject>& quoteInfo,
                                            const std::optional<QJsonObject>& customStyleInfo,
                                            const QString& forwardFrom) {
  immediateQueue_->async([this, text, groupId, quoteInfo, customStyleInfo, forwardFrom] {
    buildTextRow(*this, text, groupId, GroupChat::kTypeText,
                 sendquote::withForwardFrom(sendquote::extraOf(quoteInfo, customStyleInfo), forwardFrom), std::nullopt,
                 {});
  });
}

void GroupIMManager::sendMessagePostbackInfo(const QString& text, std::optional<qint64> groupId,
                                             const QJsonValue& postbackInfo) {
  if (postbackInfo.isUndefined() || postbackInfo.isNull()) return;
  sendMessage(text, groupId, GroupChat::kTypeText, QJsonObject{{kPostback, postbackInfo}}, std::nullopt);
}

void GroupIMManager::sendMessagePinInfo(const QString& text, std::optional<qint64> groupId,
                                        const std::optional<QJsonObject>& pinInfo) {
  if (!pinInfo) return;
  sendMessage(text, groupId, GroupChat::kTypePin, pinInfo, std::nullopt);
}

void GroupIMManager::sendMessageConferenceCallInfo(const QString& text, std::optional<qint64> groupId,
                                                   const std::optional<QJsonObject>& callInfo) {
  if (!callInfo) return;
  sendMessage(text, groupId, GroupChat::kTypeConference, callInfo, std::nullopt);
}

void GroupIMManager::sendMessageFeedbackInfo(const QString& /*text*/, std::optional<qint64> groupId,
                                             const std::optional<QJsonObject>& feedbackInfo) {
  if (!feedbackInfo) return;
  const QJsonObject mediaInfo = *feedbackInfo;
  immediateQueue_->async([this, groupId, mediaInfo] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    const GroupChatPtr row = createGroupChatWithMediaInfo(mediaInfo, 1, kTypeReaction, groupId, group, true);
    if (!row) return;
    // A reaction is not a message of the conversation: no last message, nothing shown.
    publishChatToServer(row, QString(), true, std::nullopt);
  });
}

void GroupIMManager::sendMessage(const QString& text, std::optional<qint64> groupId, int messageType,
                                 const std::optional<QJsonObject>& extraInfo,
                                 const std::optional<QStringList>& mentions, StoredHandler onStored) {
  immediateQueue_->async([this, text, groupId, messageType, extraInfo, mentions, onStored] {
    buildTextRow(*this, text, groupId, messageType, extraInfo, mentions, onStored);
  });
}
