// How a group message's payload reads for the interface, and the checks on its state.
#include "core/database/records/MessagePayload.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"

namespace mp = messagepayload;

// --- Payload fields ---

QString GroupChat::getMessageString() const {
  // Notices and conference records show their own text; a call record shows nothing here.
  return mp::messageString(*this, {kTypeAnnouncement, kTypeConference, 300, foundation::kTypeUnsupported});
}

QString GroupChat::getHTMLMessageWithoutTag() const {
  return mp::htmlMessageWithoutTag(*this, cacheWithoutTagHTMLString);
}

QString GroupChat::getQouteDisplayName() const {
  return mp::quoteText(*this, QStringLiteral("display_name"));
}

QString GroupChat::getQouteAccountName() const {
  return mp::quoteText(*this, QStringLiteral("account_name"));
}

QString GroupChat::getQuoteMessageString() const {
  return mp::quoteText(*this, QStringLiteral("content"));
}

std::optional<qint64> GroupChat::getQuoteGlobalID() const {
  return mp::quoteGlobalID(*this);
}

std::optional<QJsonObject> GroupChat::getActionSheetInfo() const {
  return mp::actionSheetInfo(*this);
}

QJsonValue GroupChat::getLocationInfo() const {
  return mp::textMessageValue(*this, QStringLiteral("location_info"));
}

QJsonValue GroupChat::getPostbackInfo() const {
  return mp::textMessageValue(*this, QStringLiteral("postback"));
}

std::optional<QJsonObject> GroupChat::getPinInfo() const {
  return mp::pinInfo(*this);
}

int GroupChat::getParseMode() const {
  return mp::parseMode(*this);
}

std::optional<QJsonObject> GroupChat::getCustomStyleInfo() const {
  return mp::customStyleInfo(*this);
}

QString GroupChat::getForwardFromAccountName() const {
  return mp::payloadText(*this, QStringLiteral("forward_from"));
}

QString GroupChat::getForwardFromDisplayName() const {
  return mp::payloadText(*this, QStringLiteral("forward_from_display_name"));
}

bool GroupChat::isAdminDelete() const {
  if (messageType != kTypeHidden || text().isEmpty()) return false;
  // Parsed afresh: the cached payload may belong to an earlier text.
  const QJsonDocument document = MiscUtil::receiveJson(text());
  if (!document.isObject()) return false;
  const QJsonValue flag = document.object().value(QStringLiteral("isAdminDelete"));
  if (flag.isBool()) return flag.toBool();
  return flag.isDouble() && flag.toDouble() != 0;
}

// --- Checks ---

bool GroupChat::checkIsSending() const {
  return mp::isSending(*this);
}

bool GroupChat::checkChatIsExpired() const {
  return mp::isExpired(*this, kSendingGraceSeconds);
}

bool GroupChat::checkChatTypeCanForward() const {
  const int kind = messageType.value_or(-1);
  if (kind >= foundation::kTypePostAdded && kind <= foundation::kTypePostCommented) return false;
  if (kind >= foundation::kTypeAlbumPosted && kind <= foundation::kTypeAlbumCoverChanged) return false;
  if (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanOverdue) return false;
  return !mp::kindIn(kind, {kTypeCall, kTypeAnnouncement, kTypeGif, kTypeAlbum, kTypeSticker,
                            foundation::kTypeAnnouncementPhoto, foundation::kTypeAnnouncementFile, 105, kTypeConference,
                            300, kTypeHidden, kTypeRemovedByTimer, foundation::kTypeKanbanCardShared,
                            foundation::kTypeKanbanAllCardsMoved, foundation::kTypeKanbanDueDateAdded, 3000});
}

bool GroupChat::checkChatCanForward() const {
  return mp::canForward(*this);
}

bool GroupChat::checkChatCanKeep() const {
  return mp::canKeep(*this);
}

bool GroupChat::checkFileAliveByDays(int days) const {
  return mp::fileAliveByDays(*this, days);
}

bool GroupChat::isReadToDeleteMsg() const {
  return readToDeleteTime.value_or(0) != 0;
}

QString GroupChat::getReadToDeleteCountString() const {
  return mp::readToDeleteCountString(readToDeleteTime, burnTime);
}

bool GroupChat::isReadedMsg() const {
  return mp::isReaded(*this);
}
