// How a one-to-one message's payload reads for the interface, and the checks on its state.
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/foundation/MessageKinds.h"

namespace mp = messagepayload;

// --- Payload fields ---

QString Chat::getMessageString() const {
  // A call record shows its own text here; a group call record shows nothing.
  return mp::messageString(*this, {kTypeCall, kTypeAnnouncement, 300, foundation::kTypeUnsupported});
}

QString Chat::getQouteDisplayName() const {
  return mp::quoteText(*this, QStringLiteral("display_name"));
}

QString Chat::getQouteAccountName() const {
  return mp::quoteText(*this, QStringLiteral("account_name"));
}

QString Chat::getQuoteMessageString() const {
  return mp::quoteText(*this, QStringLiteral("content"));
}

std::optional<qint64> Chat::getQuoteGlobalID() const {
  return mp::quoteGlobalID(*this);
}

std::optional<QJsonObject> Chat::getActionSheetInfo() const {
  return mp::actionSheetInfo(*this);
}

QJsonValue Chat::getLocationInfo() const {
  return mp::textMessageValue(*this, QStringLiteral("location_info"));
}

QJsonValue Chat::getPostbackInfo() const {
  return mp::textMessageValue(*this, QStringLiteral("postback"));
}

std::optional<QJsonObject> Chat::getPinInfo() const {
  return mp::pinInfo(*this);
}

int Chat::getParseMode() const {
  return mp::parseMode(*this);
}

std::optional<QJsonObject> Chat::getCustomStyleInfo() const {
  return mp::customStyleInfo(*this);
}

QString Chat::getHTMLMessageWithoutTag() const {
  return mp::htmlMessageWithoutTag(*this, cacheWithoutTagHTMLString);
}

bool Chat::isBigDisplayImage() const {
  if (messageType != kTypeImage) return false;
  const std::optional<QJsonObject> payload = txtDict();
  if (!payload) return false;
  const QJsonValue flag = payload->value(QStringLiteral("image_full_display"));
  if (flag.isBool()) return flag.toBool();
  return flag.isDouble() && flag.toDouble() != 0;
}

QString Chat::getForwardFromAccountName() const {
  return mp::payloadText(*this, QStringLiteral("forward_from"));
}

QString Chat::getForwardFromDisplayName() const {
  return mp::payloadText(*this, QStringLiteral("forward_from_display_name"));
}

// --- Checks ---

bool Chat::checkIsSending() const {
  return mp::isSending(*this);
}

bool Chat::isReadedMsg() const {
  return mp::isReaded(*this);
}

bool Chat::checkChatIsExpired() const {
  return mp::isExpired(*this, kSendingGraceSeconds);
}

bool Chat::isReadToDeleteMsg() const {
  return readToDeleteTime.value_or(0) != 0;
}

QString Chat::getReadToDeleteCountString() const {
  return mp::readToDeleteCountString(readToDeleteTime, burnTime);
}

bool Chat::checkChatTypeCanForward() const {
  const int kind = messageType.value_or(-1);
  if (kind >= foundation::kTypeAlbumPosted && kind <= foundation::kTypeAlbumRenamed) return false;
  if (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanOverdue) return false;
  return !mp::kindIn(
      kind, {kTypeCall, kTypeAnnouncement, kTypeGif, kTypeAlbum, kTypeSticker, foundation::kTypeAnnouncementPhoto,
             foundation::kTypeAnnouncementFile, 300, foundation::kTypeStatusNotice, kTypeHidden, kTypeRemovedByTimer,
             kTypeDecodeFailed, foundation::kTypePostAdded, foundation::kTypePostShared, foundation::kTypePostCommented,
             foundation::kTypeKanbanCardShared, foundation::kTypeKanbanAllCardsMoved,
             foundation::kTypeKanbanDueDateAdded, 3000});
}

bool Chat::checkChatCanForward() const {
  return mp::canForward(*this);
}

bool Chat::checkFileAliveByDays(int days) const {
  return mp::fileAliveByDays(*this, days);
}

bool Chat::checkChatCanKeep() const {
  return mp::canKeep(*this);
}
