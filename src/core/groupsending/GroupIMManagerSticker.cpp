// Stickers and contact cards to groups: no upload, the row is stored, shown and published at once.
#include <QJsonObject>

#include "core/engine/IMManager.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupIMManagerMediaSupport.h"
#include "core/sending/SendQuote.h"

namespace {

groupmedia::MediaKind stickerKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeSticker;
  k.wireType = foundation::kTypeSticker;
  k.from = 0;
  k.finishAtMost = 0;
  k.finished = 1;
  k.kindFirst = false;
  k.deleteWhenEnvelopeIncomplete = true;
  // The stored dictionary goes out as it is.
  k.build = [](const QJsonObject& stored) { return std::optional(stored); };
  return k;
}

groupmedia::MediaKind contactCardKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeContactCard;
  k.wireType = foundation::kTypeContactCard;
  k.from = 0;
  k.finishAtMost = 0;
  k.finished = 1;
  k.kindFirst = false;
  k.build = &IMManager::msgInfo_contactMessageInfo;
  return k;
}

}  // namespace

void GroupIMManager::sendSticker(const QJsonObject& sticker, const MediaRowPtr& quoteChat,
                                 std::optional<qint64> groupId) {
  if (sticker.isEmpty()) return;
  immediateQueue_->async([this, sticker, quoteChat, groupId] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    QJsonObject info = sticker;
    // Only the quoted message's global id travels; 0 and below make an empty quote.
    if (quoteChat && quoteChat->global_id) {
      QJsonObject quote;
      if (*quoteChat->global_id > 0) quote.insert(QStringLiteral("global_id"), *quoteChat->global_id);
      info.insert(QStringLiteral("quote"), quote);
    }
    const GroupChatPtr row = createGroupChatWithMediaInfo(info, 0, GroupChat::kTypeSticker, groupId, group);
    if (!row) return;
    groupmedia::showNewRow(row, group);
    sendStickerMessageInfoByChat(row);
  });
}

void GroupIMManager::sendContactInfoWithContactAccountName(const QString& contactAccountName,
                                                           std::optional<qint64> groupId) {
  if (contactAccountName.isNull() || !groupId) return;
  immediateQueue_->async([this, contactAccountName, groupId] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    QJsonObject info{{"user_name", contactAccountName}};
    // A known but empty name is kept on a group's card.
    sendquote::addCardPerson(info, contactAccountName, true);

    const GroupChatPtr row = createGroupChatWithMediaInfo(info, 0, GroupChat::kTypeContactCard, groupId, group);
    if (!row) return;
    groupmedia::showNewRow(row, group);
    sendContactInfoMessageInfoByChat(row);
  });
}

void GroupIMManager::sendStickerMessageInfoByChat(const MediaRowPtr& row) {
  internalQueue_->async([this, row] { groupmedia::publish(*this, row, stickerKind()); });
}

void GroupIMManager::sendContactInfoMessageInfoByChat(const MediaRowPtr& row) {
  internalQueue_->async([this, row] { groupmedia::publish(*this, row, contactCardKind()); });
}
