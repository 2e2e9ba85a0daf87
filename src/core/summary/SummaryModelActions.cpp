// The summary model's questions and actions: copy, keep in the safe box, delete for this
// account, save to the device, open, and the avatars of the chats.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <mutex>

#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/retained/RetainedAvatar.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/summary/BVMessagePhotoUtil.h"
#include "core/summary/SummaryModel.h"
#include "core/summary/SummaryTexts.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace st = summarytexts;

namespace {

std::mutex& keepMutex() {
  static std::mutex m;
  return m;
}
// Read or replace the step only while holding keepMutex().
SummaryModel::KeepStep& keepSlot() {
  static SummaryModel::KeepStep step;
  return step;
}

// A null item and a message without a type both give -1, so callers can compare kinds without
// testing the item first.
int kindOf(const SummaryModel::Item& item) {
  return item ? item->messageType.value_or(-1) : -1;
}

QJsonObject payloadOf(const MessageProtocol& item) {
  return MiscUtil::receiveJson(item.text()).object();
}

// The media file name an image ("image_path") or video ("video_path") names; null otherwise.
QString mediaName(const SummaryModel::Item& item) {
  const int kind = kindOf(item);
  if (kind != foundation::kTypeImage && kind != foundation::kTypeVideo) return QString();
  const char* key = kind == foundation::kTypeImage ? st::kImagePath : st::kVideoPath;
  return payloadOf(*item).value(QLatin1String(key)).toString();
}

// The path says where the file belongs, not that it is there; canSaveToDevice makes that check on
// its own.
QString mediaPath(const SummaryModel::Item& item) {
  const QString name = mediaName(item);
  if (name.isEmpty()) return QString();
  return DNMRMediaFileManager::getFilePathByFileName(name);
}

// The contact account name of a one-to-one room; null when none.
QString roomContactName(std::optional<int> roomId) {
  // Deleting uses this name to address the server job, and an empty name means no job is made. The
  // room is read from the database here, which is one reason the delete runs in the background.
  if (!roomId) return QString();
  const ChatRoomPtr room = ChatRoom::readByID(static_cast<qint64>(*roomId));
  return room && room->ownContact ? room->ownContact->accountName : QString();
}

}  // namespace

void SummaryModel::setKeepStep(KeepStep step) {
  std::lock_guard lock(keepMutex());
  keepSlot() = std::move(step);
}

bool SummaryModel::hasKeepStep() {
  std::lock_guard lock(keepMutex());
  return static_cast<bool>(keepSlot());
}

// --- Questions ---

SummaryModel::Item SummaryModel::isMessageExist(const Item& item) {
  // Rows are found by global id alone, so an item without one counts as not existing.
  if (!item || !item->global_id) return nullptr;
  const qint64 globalId = *item->global_id;
  const auto pool =
      DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(LoginManager::instance().loginAccountName());
  if (!pool) return nullptr;
  Item found;
  // The result is captured by reference and returned right after, so this relies on the block
  // having run by the time inDatabase returns.
  pool->inDatabase([&](database::Connection& db) {
    // The photo test has to come first: a photo also answers isGroup(), and without this test it
    // would be looked up among the chat messages instead of the photos.
    if (std::dynamic_pointer_cast<AlbumMedia>(item))
      found = AlbumMedia::readByGlobalId(globalId, 1, db);
    else if (item->isGroup())
      found = GroupChat::readByGlobalID(globalId, 1, db);
    else
      found = Chat::readByGlobalID(globalId, 1, db);
  });
  return found;
}

bool SummaryModel::canCopyMessage(const Item& item) {
  return kindOf(item) == foundation::kTypeText;
}

bool SummaryModel::canKeepMessage(const Item& item) {
  // The message's own check comes first and spares the database read when it says no. An album
  // photo is accepted without a lookup.
  if (!item || !item->checkChatCanKeep()) return false;
  if (std::dynamic_pointer_cast<AlbumMedia>(item)) return true;
  return static_cast<bool>(isMessageExist(item));
}

bool SummaryModel::canOpenFileMessage(const Item& item) {
  const int kind = kindOf(item);
  return kind == foundation::kTypeFile || kind == foundation::kTypeVideo;
}

bool SummaryModel::canViewLargeMessage(const Item& item) {
  return kindOf(item) == foundation::kTypeImage;
}

bool SummaryModel::canOpenLinkMessage(const Item& item, const QString& detail) {
  return !detail.isNull() && kindOf(item) == foundation::kTypeText;
}

bool SummaryModel::canSaveToDevice(const Item& item) {
  // Saving is offered only for a file already in the media folder; nothing is downloaded for it.
  const QString path = mediaPath(item);
  return !path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path);
}

// --- Copy ---

void SummaryModel::onCopyWithData(const Item& item) {
  if (!item) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The item is tested before this, so a missing one leaves the user's clipboard as it was.
  clipboard->clear();
  clipboard->setText(item->getMessageString());
}

// --- Keep ---

void SummaryModel::runKeepStep(const Item& item) {
  KeepStep step;
  {
    // The step is copied under the lock and run without it. It may take long, or call setKeepStep
    // or hasKeepStep, which lock the same non-recursive mutex.
    std::lock_guard lock(keepMutex());
    step = keepSlot();
  }
  if (!step) {
    qWarning().noquote() << platform::stringWithFormat(st::kKeepNotBuiltLog, "onKeepWithData");
    return;
  }
  step(item, LoginManager::instance().loginAccountName());
}

// Keeps at once when the local database has a safe-box key, and otherwise asks the server first.
// Status 1 parks the item and calls for the password, while 800 runs the keep step without one.
// Any other status only ends the loading state and keeps nothing.
void SummaryModel::onKeepWithData(const Item& item) {
  if (!item) return;
  LoginManager& login = LoginManager::instance();
  // Stays false when the account has no database pool, so that case also goes on to ask the
  // server.
  bool hasKey = false;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(login.loginAccountName()))
    pool->inDatabase([&](database::Connection& db) { hasKey = HashKey::getSafeboxHashKeyWithDataBase(db) != nullptr; });
  if (hasKey) {
    runKeepStep(item);
    return;
  }
  notifyDataLoading(true);
  QPointer<SummaryModel> weak(this);
  api::SafeBoxCalls::instance().getKeepBackupKeyWithUserID(
      QString::number(login.user_id()), login.token(),
      [weak, item](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
        // A reply that is no JSON object, a failed request's for instance, becomes an empty object
        // with status 0, which matches neither branch below.
        const QJsonObject reply = data.isObject() ? data.object() : QJsonObject();
        const qint64 status = data.isObject() ? api::replyStatus(data.json) : 0;
        // The reply is reduced to plain values first; the model is touched only on the main queue,
        // where its pointer can be tested before use.
        platform::DispatchQueue::main()->async([weak, item, reply, status] {
          if (!weak) return;
          weak->notifyDataLoading(false);
          if (status == 1) {
            // Set before the alert is raised, so a password handler that calls doKeepLastMessage
            // straight away finds the item.
            weak->lastNeedKeepMessage = item;
            if (weak->showNeedSafeboxPasswordAlert) weak->showNeedSafeboxPasswordAlert(reply);
          } else if (status == 800) {
            qInfo().noquote() << platform::stringWithFormat(st::kRemoteNoKeyLog, "onKeepWithData");
            weak->runKeepStep(item);
          }
        });
      });
}

void SummaryModel::doKeepLastMessage() {
  if (!lastNeedKeepMessage) return;
  const Item item = lastNeedKeepMessage;
  // Cleared before the retry, so a second call does not keep the same item twice. If the server
  // asks for the password again, onKeepWithData parks the item anew.
  lastNeedKeepMessage.reset();
  onKeepWithData(item);
}

// --- Delete for this account ---

void SummaryModel::onDeleteWithData(const Item& item) {
  if (!item) return;
  QPointer<SummaryModel> weak(this);
  // Read before the task is queued, so a photo's hide and the server job go to the account signed
  // in at the call, even if that changes before the task runs.
  const QString account = LoginManager::instance().loginAccountName();
  // The hide writes through the account's queue: off the GUI thread.
  platform::DispatchQueue::global()->async([weak, item, account] {
    QList<qint64> ids;
    // An item without a global id is still hidden locally, but the empty list means no server job
    // is made for it.
    if (item->global_id) ids.append(*item->global_id);
    QString roomName;
    bool isGroup = item->isGroup();
    // Photos are tested first and take isGroup from the item itself; the two message types below
    // set the flag from their own class. A group is named by its id as text, 42 giving "42", and a
    // one-to-one chat by its contact's account name.
    if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(item)) {
      roomName = isGroup ? QString::number(media->chatroomId.value_or(0)) : roomContactName(media->chatroomId);
      if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
        queue->inDatabase([&](database::Connection& db) { media->hideNoNotifyWithDB(db); });
    } else if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(item)) {
      isGroup = true;
      roomName = QString::number(groupChat->chatroomId.value_or(0));
      groupChat->hideNoNotify();
    } else if (const auto chat = std::dynamic_pointer_cast<Chat>(item)) {
      isGroup = false;
      roomName = roomContactName(chat->chatroomId);
      chat->hideNoNotify();
    } else {
      // An item of another type is left alone: nothing is announced and deleteMessageCompletion is
      // not called.
      return;
    }
    // Announced after the hide, so a view that reads the row again in answer does not find it as
    // it was before.
    MessageHooks::pushMessageNeedUpdateInQueue(item);
    if (!roomName.isEmpty() && !ids.isEmpty()) {
      // A live servicer for the account takes the job directly. Without one the job is created by
      // the static call, which is given the account name because there is no servicer to supply
      // it.
      if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
        web->syncDelete_addSetJobWithChatroomName(roomName, isGroup, ids);
      else
        DNMRIMWebServicer::syncDelete_createJobFromChatroomName(roomName, isGroup, ids, account);
    }
    platform::DispatchQueue::main()->async([weak] {
      // The model is tested again on the main queue, since it may have gone while the hide was
      // running.
      if (weak && weak->deleteMessageCompletion) weak->deleteMessageCompletion();
    });
  });
}

// --- Save and open ---

void SummaryModel::onSaveToDeviceWithData(const Item& item, std::function<void(const QString& path)> done) {
  const QString name = mediaName(item);
  const QString source = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
  if (source.isEmpty() || !savePanel) return;
  // Only the last extension is split off: "clip.final.mp4" suggests "clip.final" and keeps "mp4"
  // for the chosen path.
  const QFileInfo info(name);
  const QString suffix = info.suffix();
  QPointer<SummaryModel> weak(this);
  savePanel(info.completeBaseName(), [weak, item, source, suffix, done](const QString& chosen) {
    if (chosen.isEmpty()) return;
    QString destination = chosen;
    // The extension is added only when the chosen name lacks it, whatever its case: "trip" becomes
    // "trip.mp4", while "trip.MP4" stays as it is.
    if (!suffix.isEmpty() && !destination.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
      destination += QLatin1Char('.') + suffix;
    platform::DispatchQueue::global()->async([weak, item, source, destination, done] {
      // QFile::copy does not overwrite, so a file already at the destination has to go first or
      // the copy would fail.
      if (QFile::exists(destination)) QFile::remove(destination);
      // A failed copy records no path: the row never names a file that is not there.
      const bool copied = QFile::copy(source, destination);
      Item row;
      // The row is read afresh instead of writing back the item, which may be older than what is
      // stored. An album photo is copied without recording the destination anywhere.
      if (copied && item->chatId() && !std::dynamic_pointer_cast<AlbumMedia>(item)) {
        if (item->isGroup())
          row = GroupChat::read(*item->chatId());
        else
          row = Chat::read(*item->chatId());
      }
      if (row) {
        // The whole payload is written back with one entry added or replaced, so the other entries
        // survive the update.
        QJsonObject payload = payloadOf(*row);
        payload.insert(QLatin1String(st::kOriPath), destination);
        row->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
        row->updateText();
        // Sent after updateText, so that listeners who read the row again find the new path.
        MessageHooks::postMessageUpdateNotification(row, 1);
      }
      platform::DispatchQueue::main()->async([weak, done, copied, destination] {
        // When the model is gone the callback is skipped, though the file and the row are already
        // written.
        if (weak && done) done(copied ? destination : QString());
      });
    });
  });
}

void SummaryModel::onOpenFileWithData(const Item& item) {
  const QString path = mediaPath(item);
  if (path.isEmpty()) return;
  if (fileOpener) fileOpener(path);
}

// --- Avatars ---

void SummaryModel::getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize,
                                 const QString& groupName, ImageCompletion completion) {
  filetransfer::AvatarLoader::instance().getGroupImage(
      groupId, photoKey, viewSize, groupName, [completion](const QImage& image) {
        if (!completion) return;
        // Posted again instead of called directly, so the completion runs on the main queue
        // whichever thread the loader answers on.
        platform::DispatchQueue::main()->async([completion, image] { completion(image); });
      });
}

void SummaryModel::getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                                  ImageCompletion completion) {
  // Without an account name there is nothing to load and the completion is not called, so the
  // caller should already show a picture of its own.
  if (accountName.isEmpty()) return;
  // Account names that begin with "#" get one fixed picture, without asking the avatar loader or
  // looking at the photo key.
  if (accountName.startsWith(QLatin1Char('#'))) {
    const QImage image = BVMessagePhotoUtil::namedImage(QString::fromLatin1(st::kPersonalImage));
    if (completion) platform::DispatchQueue::main()->async([completion, image] { completion(image); });
    return;
  }
  // The completion is handed on unwrapped, so here the promise of the main queue rests on
  // loadUserAvatar.
  retained::loadUserAvatar(accountName, photoKey, viewSize, std::move(completion));
}
