/*
 * Carries a chat message's media through upload and download on behalf of the hub. For an upload
 * it turns the row into an UploadContext, reads the row again before a retry, and reports the
 * outcome to the hub's back-off and to the account's web servicer. For a download,
 * downloadMessageFile checks the row and its window, fetches through the hub's StorageDownload,
 * and storeDownloaded saves the file and writes its name into a freshly read row. Apart from the
 * test clock no state is kept here; the download windows are reached through DownloadHooks.
 */
#include "core/filetransfer/MessageTransferSupport.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <mutex>

#include "core/api/DomainConfig.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"

namespace filetransfer::messagetransfer {

namespace {

std::mutex clockMutex;
std::function<QDateTime()> testClock;

constexpr int kUpdateTypeChanged = 1;

}  // namespace

// The test clock runs with clockMutex held, and that mutex is not recursive, so the clock must not
// call now() or setClockForTesting itself. Setting an empty function brings back the system time
// in UTC.
QDateTime now() {
  std::lock_guard lock(clockMutex);
  return testClock ? testClock() : QDateTime::currentDateTimeUtc();
}

void setClockForTesting(std::function<QDateTime()> clock) {
  std::lock_guard lock(clockMutex);
  testClock = std::move(clock);
}

QString jsonText(const QJsonObject& payload) {
  return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// A missing key, a value that is no string and an empty string all give the same null result, so
// callers need a single isEmpty test. With {"zip_password": 5} or {"zip_password": ""} a download
// counts as not packed.
QString textOf(const QJsonObject& payload, const char* key) {
  const QJsonValue value = payload.value(QLatin1String(key));
  return value.isString() && !value.toString().isEmpty() ? value.toString() : QString();
}

// Only a wrong class or an expired row ends this early, and `wrongClass` tells the two apart. A
// missing room, a missing payload or a status of -1 is recorded as a flag instead, so that
// usableUploadContext can log all three together.
std::optional<UploadContext> uploadContext(const RowPtr& row, bool* wrongClass) {
  *wrongClass = false;
  UploadContext context;
  // A broadcast row lives in its own table and is sent by its own manager, not through here.
  const auto group = std::dynamic_pointer_cast<GroupChat>(row);
  // The broadcast test has to exclude the row explicitly, because the cast to GroupChat alone does
  // not rule a broadcast row out.
  const bool broadcast = std::dynamic_pointer_cast<BroadcastChat>(row) != nullptr;
  const auto chat = std::dynamic_pointer_cast<Chat>(row);
  if (group && !broadcast) {
    if (group->checkChatIsExpired()) return std::nullopt;
    context.isGroup = true;
    context.roomMissing = !group->groupID().has_value();
  } else if (chat) {
    if (chat->checkChatIsExpired()) return std::nullopt;
    const ChatRoomPtr room = ChatRoom::readByID(chat->chatroomId);
    // A one-to-one chat needs more than its room: without an own contact that has an account name
    // the room counts as missing. A group needs just its group id.
    context.roomMissing = !room || !room->ownContact || room->ownContact->accountName.isEmpty();
  } else {
    *wrongClass = true;
    return std::nullopt;
  }
  const std::optional<QJsonObject> payload = row->txtDict();
  // The flag is kept beside the payload because the next line replaces a missing payload with an
  // empty object, after which the two cases look the same.
  context.payloadMissing = !payload.has_value();
  context.payload = payload.value_or(QJsonObject());
  context.statusUnsendable = row->sendStatus == -1;
  context.uploadKey = row->uploadFileReuseKey();
  context.chatId = row->chatId().value_or(0);
  return context;
}

std::optional<UploadContext> usableUploadContext(const RowPtr& row, const char* errorLine) {
  bool wrongClass = false;
  const std::optional<UploadContext> context = uploadContext(row, &wrongClass);
  if (wrongClass) {
    // A row of the wrong class has no flags to report, so it is logged with all three set.
    DLogDebug(errorLine, 1, 1, 1);
    return std::nullopt;
  }
  if (!context) return std::nullopt;  // still sending long after its time: given up
  if (context->roomMissing || context->payloadMissing || context->statusUnsendable) {
    DLogDebug(errorLine, int(context->roomMissing), int(context->payloadMissing), int(context->statusUnsendable));
    return std::nullopt;
  }
  return context;
}

// The broadcast class is tried first, so a row that would also cast to GroupChat is still looked
// up as a broadcast. The id alone does not say which class to read, which is why the row itself is
// passed. A null row, one without an id or one of another class gives null.
RowPtr readByClass(const RowPtr& row) {
  if (!row || !row->chatId()) return nullptr;
  const qint64 id = *row->chatId();
  if (std::dynamic_pointer_cast<BroadcastChat>(row)) return BroadcastChat::read(id);
  if (std::dynamic_pointer_cast<GroupChat>(row)) return GroupChat::read(id);
  if (std::dynamic_pointer_cast<Chat>(row)) return Chat::read(id);
  return nullptr;
}

RowPtr readEvenHideByClass(const RowPtr& row) {
  if (!row || !row->chatId()) return nullptr;
  const qint64 id = *row->chatId();
  if (std::dynamic_pointer_cast<BroadcastChat>(row)) return BroadcastChat::readEvenHide(id);
  if (std::dynamic_pointer_cast<GroupChat>(row)) return GroupChat::readEvenHide(id);
  if (std::dynamic_pointer_cast<Chat>(row)) return Chat::readEvenHide(id);
  return nullptr;
}

// A retry carries only the id and the kind, so it works on what is stored now and not on the row
// as it was when the upload began. An expired row is announced as changed on the way, through
// givenUpAsExpired.
RowPtr rereadForRetry(qint64 chatId, bool isGroup) {
  RowPtr row;
  if (isGroup)
    row = GroupChat::read(chatId);
  else
    row = Chat::read(chatId);
  return row && !givenUpAsExpired(row) ? row : nullptr;
}

// Not a plain test: a true answer also posts the update notification, so call it once per
// decision. A null row answers false, and callers must check for null themselves.
bool givenUpAsExpired(const RowPtr& row) {
  if (!row || !row->checkChatIsExpired()) return false;
  // Past its sending time the upload is not tried again: its bubble is redrawn failed, with the
  // resend of a failed row, instead of spinning on.
  DLogDebug("upload given up, message %d past its sending time", row->chatId().value_or(0));
  MessageHooks::postMessageUpdateNotification(row, kUpdateTypeChanged);
  return true;
}

// A null row, or one that is neither GroupChat nor Chat, is passed over without a write.
void writeStatusAndText(const RowPtr& row) {
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(row))
    group->updateSendStatusAndText();
  else if (const auto chat = std::dynamic_pointer_cast<Chat>(row))
    chat->updateSendStatusAndText();
}

void writeText(const RowPtr& row) {
  if (row) row->updateText();
}

MediaPublisher publisherFor(bool isGroup) {
  return isGroup ? DataTransferHandler::groupPublisher() : DataTransferHandler::oneToOnePublisher();
}

void postProgress(float progress, const QString& uploadKey) {
  const QVariantMap info{{QStringLiteral("progress"), progress}, {QStringLiteral("upload_key"), uploadKey}};
  platform::NotificationCenter::defaultCenter().post(foundation::kVideoConvertAndUploadProgressNotification, info);
}

bool isUploadTimeoutState(qint64 state) {
  // A connection that timed out or was lost is the service away as much as one refused: left
  // alone, the message would stay sending after a short outage.
  return state == 0 || state == 503 || state == 530 || state == -1009 || state == -1004 || state == -599 ||
         state == platform::urlerror::kTimedOut || state == platform::urlerror::kNetworkConnectionLost;
}

// The same state test decides here and in the retry logic, so a message keeps its place just when
// its upload will be tried again. State 503 holds the place, while 403 drops it. Without a web
// servicer for the logged-in account nothing is noted.
void noteFailedUpload(const RowPtr& row, qint64 state) {
  const std::shared_ptr<DNMRIMWebServicer> web =
      DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
  if (!web || !row) return;
  if (isUploadTimeoutState(state)) {
    web->holdForUpload(row);
  } else {
    web->dropUploadHold(row);
  }
}

// The two decisions are independent: a time-out may register a retry and also move the store to
// another host. `domain` should be the host this attempt used, since the switch is made away from
// it.
void finishUploadAttempt(DataTransferHandler& hub, bool timeout, bool switchDomain, const QString& domain,
                         std::function<void()> retry) {
  if (timeout) {
    hub.addBlockToUploadTimoutRetryCaches(std::move(retry));
  } else {
    hub.setRetySecyToBase();
  }
  if (switchDomain) api::DomainConfig::instance().switchS3V2Domain(domain);
}

namespace {

// Stores a downloaded file under a new name and writes that name into the row. A packed file
// is streamed into place under the kind's cap, never held whole.
void storeDownloaded(const DownloadKind& kind, const RowPtr& row, const QByteArray& zipped, const QString& password,
                     const std::function<void(const QString&)>& successCompletion) {
  // The stored name is newly made for each download and does not come from the payload, so the
  // path depends on nothing the message says.
  const QString fileName = kind.newFileName();
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  if (path.isEmpty()) {
    // Nowhere to save: the same outcome as a failed save, and no file is written.
    DLogDebug("download photo save fail error:%@", QStringLiteral("no media folder"));
    return;
  }
  const std::string pathField = kind.pathField;
  // Shared by the plain and the packed branch, so the row gets its file name only after the file
  // is in place. It captures copies because syncSaveData is handed it as a completion and it may
  // outlive this call.
  const auto recordStored = [row, fileName, path, pathField,
                             successCompletion](const std::optional<platform::Error>& error) {
    if (error) {
      DLogDebug("download photo save fail error:%@", error->description());
      return;
    }
    // The row may have changed or been hidden while the download ran, so the name goes into the
    // payload stored now; writing back the old payload would undo such changes. If the row is
    // gone, the file stays and the success completion still runs.
    if (const RowPtr fresh = readEvenHideByClass(row)) {
      QJsonObject payload = fresh->txtDict().value_or(QJsonObject());
      payload.insert(QString::fromStdString(pathField), fileName);
      fresh->setText(jsonText(payload));
      writeText(fresh);
      MessageHooks::postMessageUpdateNotification(fresh, kUpdateTypeChanged);
    }
    if (successCompletion) successCompletion(path);
  };
  // Without a password the received bytes are the file itself and are saved as they came. With one
  // they are an archive, unpacked straight to `path`.
  if (password.isEmpty()) {
    DNMRMediaFileManager::instance().syncSaveData(zipped, path, false, recordStored, platform::DispatchQueue::global());
    return;
  }
  const ZipPacking::Unzip outcome = ZipPacking::unzipDataToFile(zipped, password, kind.maxArchiveSize, path);
  if (outcome != ZipPacking::Unzip::Done) {
    DLogDebug("download photo save fail error:%@", outcome == ZipPacking::Unzip::TooLarge
                                                       ? QStringLiteral("the archive unpacks beyond its cap")
                                                       : QStringLiteral("unzip fail"));
    return;
  }
  // unzipDataToFile has already written the file, so there is no save step left to report an
  // error.
  recordStored(std::nullopt);
}

}  // namespace

// One attempt passes through three gates: the row must carry a usable key, the key must not be
// downloading already, and its window must be open. An early return for a bad row, a missing key
// or a running download calls neither completion, so a caller must not wait for one.
void downloadMessageFile(const DownloadKind& kind, const RowPtr& row, StorageDownload::Progress progress, bool isRetry,
                         std::function<void()> failCompletion,
                         std::function<void(const QString& fullPath)> successCompletion, const DownloadHooks& hooks) {
  const auto hub = hooks.hub.lock();
  if (!hub || !row || row->messageType != kind.messageType) return;
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) {
    DLogDebug("%@", QString::fromLatin1(kind.badPayloadLog));
    return;
  }
  const QString key = textOf(*payload, kind.keyField);
  if (key.isEmpty()) {
    DLogDebug("%@", QString::fromLatin1(kind.keyMissingLog));
    return;
  }
  if (hub->storage().checkKeyIsDownloading(key)) {
    DLogDebug("download ing %@", key);
    return;
  }

  // The window counts from the first attempt and later ones do not extend it. If it opened at
  // 12:00, a repeat at 12:10 goes ahead, while one at 12:20 is past the 16 minutes and is
  // cancelled.
  if (const std::optional<QDateTime> start = hooks.windowStart(key)) {
    const qint64 minutes =
        MiscUtil::minBetweenDate(start->toMSecsSinceEpoch() / 1000.0, now().toMSecsSinceEpoch() / 1000.0);
    if (minutes >= kDownloadWindowMinutes) {
      // The window closed: show the row again so the user can ask anew.
      hooks.cancelByRow(row);
      MessageHooks::postMessageUpdateNotification(row, kUpdateTypeChanged);
      return;
    }
  } else if (!isRetry) {
    // Only a fresh request may open a window. A retry that opened one would revive a download
    // whose window had been forgotten while it waited.
    hooks.openWindow(key, now());
  } else {
    return;  // the window was closed meanwhile
  }

  const QString password = textOf(*payload, "zip_password");
  const DownloadHooks hooksCopy = hooks;
  // The kind is copied into the completion, but its texts are plain pointers, so they must outlive
  // the download, as string literals do. The hooks are copied too, since the caller's reference
  // may be gone by then.
  hub->storage().getFileByKey(key, std::move(progress),
                              [kind, row, key, password, failCompletion, successCompletion, hooksCopy](
                                  const std::optional<QByteArray>& data, qint64 state, const QString&) {
                                const auto self = hooksCopy.hub.lock();
                                if (!self) return;
                                if (state == 1) {
                                  // State 1 speaks for the HTTP answer alone. The body can still
                                  // be missing when its temporary file could not be written, so
                                  // the data is tested separately.
                                  if (!data) {
                                    DLogDebug("get file success but data nil");
                                    return;
                                  }
                                  storeDownloaded(kind, row, *data, password, successCompletion);
                                } else if (state == 403) {
                                  // A file message still within its 30 days is left as it is: no
                                  // failure is reported and the row does not expire. A video has
                                  // no such grace, and its first 403 goes on to the steps below.
                                  if (kind.expireOnlyWhenOld && row->checkFileAliveByDays(kFileAliveDays)) return;
                                  if (failCompletion) failCompletion();
                                  hooksCopy.forgetWindow(key);
                                  DLogDebug("account get file fail, state:%d", state);
                                  self->checkAndUpdateChatToExpired(row);
                                } else if (state == -1009 || state == -599) {
                                  DLogDebug("%@", QString::fromLatin1(kind.timeoutLog));
                                  const std::weak_ptr<DataTransferHandler> weakHub = hooksCopy.hub;
                                  const auto repeat = hooksCopy.repeat;
                                  // Only a weak reference waits out the ten seconds, so a pending
                                  // repeat does not keep the hub alive. The repeat comes back as a
                                  // retry and has to pass the window check again.
                                  hooksCopy.scheduleOnMain(std::chrono::seconds(kDownloadRepeatSeconds),
                                                           [weakHub, repeat] {
                                                             if (const auto again = weakHub.lock()) repeat(again);
                                                           });
                                }
                              });
}

}  // namespace filetransfer::messagetransfer
