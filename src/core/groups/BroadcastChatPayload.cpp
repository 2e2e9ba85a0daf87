// How a broadcast message reads for the interface, the checks on its state, its upload key and
// its reaction write. The payload readers are the group message's; the checks differ because a
// broadcast list sends only a few kinds and tracks in-flight sends in the engine's send cache.
#include <mutex>

#include "core/database/records/MessagePayload.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/BroadcastChat.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace mp = messagepayload;

namespace {
std::mutex& cacheCheckMutex() {
  static std::mutex mutex;
  return mutex;
}
BroadcastChat::SendCacheCheck& cacheCheck() {
  static BroadcastChat::SendCacheCheck check;
  return check;
}
bool inSendCache(const QString& key) {
  BroadcastChat::SendCacheCheck check;
  {
    std::lock_guard lock(cacheCheckMutex());
    check = cacheCheck();
  }
  return check && check(key);
}

// A global id of 0 is what an unset column reads back as; the service never hands out 0.
bool hasGlobalId(const BroadcastChat& chat) {
  return chat.global_id.value_or(0) != 0;
}
}  // namespace

void BroadcastChat::setBroadcastCacheCheck(SendCacheCheck check) {
  std::lock_guard lock(cacheCheckMutex());
  cacheCheck() = std::move(check);
}

QString BroadcastChat::upload_key() const {
  if (uploadKey_.isNull()) {
    uploadKey_ = platform::stringWithFormat("%lu-%@#%lu", static_cast<quint64>(chatId().value_or(0)), className(),
                                            static_cast<quint64>(static_cast<quint32>(groupID().value_or(0))));
  }
  return uploadKey_;
}

// --- Payload fields ---

QString BroadcastChat::getMessageString() const {
  const int kind = messageType.value_or(-1);
  // Posts, album and card notices never reach a broadcast list: no text of their own.
  if (!notDecoded() && (kind == foundation::kTypeUnsupported ||
                        (kind >= foundation::kTypePostAdded && kind <= foundation::kTypePostCommented) ||
                        (kind >= foundation::kTypeAlbumPosted && kind <= foundation::kTypeAlbumCoverChanged) ||
                        (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanCardShared)))
    return QString("");
  return mp::messageString(*this, {kTypeAnnouncement, kTypeConference, 300});
}

std::optional<qint64> BroadcastChat::getQuoteGlobalID() const {
  if (messageType != kTypeText) return std::nullopt;
  return mp::quoteGlobalID(*this);
}

// --- Checks ---

bool BroadcastChat::checkIsSending() const {
  if (hasGlobalId(*this) || fromDevice != 1) return false;
  if (!sendStatus) return false;
  const int status = *sendStatus;
  switch (messageType.value_or(-1)) {
    case kTypeText:
    case kTypeVoice:
      return status < 2;
    case kTypeImage:
      return status < 3;
    case kTypeVideo:
      return status <= 3 || status == kStatusUploadCancelled;
    case kTypeGif:
      return status < 0;
    case kTypeFile:
      return status <= 1 || status == kStatusUploadCancelled;
    case kTypeSticker:
    case kTypeContactCard:
      return status <= 0;
    default:
      return false;
  }
}

bool BroadcastChat::checkChatIsExpired() const {
  if (sender.isEmpty() || sender != LoginManager::instance().loginAccountName()) return false;
  if (!sendStatus) return false;
  const int status = *sendStatus;
  const bool inFlight = inSendCache(upload_key());
  switch (messageType.value_or(-1)) {
    case kTypeText:
    case kTypeVoice:
    case kTypeFile:
      return !inFlight && status < 2;
    case kTypeImage:
      return !inFlight && status < 3;
    case kTypeVideo:
      return status == kStatusUploadCancelled || (!inFlight && status < 4);
    case kTypeGif:
      return !inFlight && status < 0;
    case kTypeSticker:
    case kTypeContactCard:
      return !inFlight && status <= 0;
    default:
      return false;
  }
}

bool BroadcastChat::checkChatTypeCanForward() const {
  const int kind = messageType.value_or(-1);
  if (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanOverdue) return false;
  return !mp::kindIn(
      kind, {kTypeCall, kTypeAnnouncement, kTypeGif, kTypeSticker, foundation::kTypeAnnouncementPhoto,
             foundation::kTypeAnnouncementFile, 105, kTypeConference, 300, kTypeHidden, kTypeRemovedByTimer, 3000});
}

bool BroadcastChat::checkChatCanForward() const {
  return checkChatTypeCanForward() && !checkIsSending() && checkFileAliveByDays(30);
}

bool BroadcastChat::checkChatCanKeep() const {
  if (!mp::kindIn(messageType, {kTypeText, kTypeImage, kTypeVideo, kTypeFile})) return false;
  return mp::canKeep(*this);
}

// --- Reactions and the list's last message ---

bool BroadcastChat::updateFeedbackRecordWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QStringLiteral("UPDATE BroadcastMessage SET feedback_record = ? WHERE global_id = ?"),
                       {records::bindValue(feedback_record()), records::bindValue(global_id)});
  if (!ok) {
    DLogDebug("BroadcastChat updateFeedbackRecordWithDB fail - %@ - %@",
              global_id ? QString::number(*global_id) : QStringLiteral("(null)"), feedback_record());
  }
  return ok;
}

// A list stores no last-message id (its tag keeps none), so deleting or hiding its newest
// message leaves nothing to rewrite: the chat list works the list's last message out afresh
// each time it reads the lists with messages.
void BroadcastChat::updateGroupLastMessageidWithDB(database::Connection&) {}

void BroadcastChat::updateGroupLastMessageid() {}
