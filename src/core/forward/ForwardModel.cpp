// Collecting a forward and having the file service copy its files.
#include "core/forward/ForwardModel.h"

#include <QJsonArray>
#include <QUuid>
#include <atomic>
#include <chrono>

#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/forward/ForwardMessageUtility.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace {

const QString kCopyFailedText = QStringLiteral("forward_copy_failed");
const QString kV2Postfix = QStringLiteral("@v2");
constexpr qint64 kCopyFailed = 499;

// The file keys a payload names, by kind; keys absent from the payload are not asked for.
QStringList fileKeysOf(int kind, const QJsonObject& payload) {
  QStringList names;
  switch (kind) {
    case foundation::kTypeImage:
      names = {"thumb_key", "image_key", "gif_key"};
      break;
    case foundation::kTypeVoice:
      names = {"voice_key"};
      break;
    case foundation::kTypeVideo:
      names = {"thumb_key", "video_key"};
      break;
    case foundation::kTypeFile:
      names = {"file_key"};
      break;
    default:
      break;
  }
  QStringList keys;
  for (const QString& name : names) {
    const QString key = payload.value(name).toString();
    if (!key.isEmpty()) keys.append(key);
  }
  return keys;
}

QJsonObject payloadOf(const std::shared_ptr<MessageProtocol>& record) {
  return MiscUtil::receiveJson(record->text()).object();
}

// Stored key -> key of its copy, from a reply's "copied" entries {"from", "key"} (the service
// names both without the v2 postfix the stored keys carry).
QMap<QString, QString> copiedKeysOf(const std::optional<QJsonObject>& reply) {
  QMap<QString, QString> map;
  if (!reply) return map;
  for (const QJsonValue& entry : reply->value(QStringLiteral("copied")).toArray()) {
    const QString from = entry.toObject().value(QStringLiteral("from")).toString();
    const QString key = entry.toObject().value(QStringLiteral("key")).toString();
    if (!from.isEmpty() && !key.isEmpty()) map.insert(from + kV2Postfix, key + kV2Postfix);
  }
  return map;
}

// Only the first answer reaches `done`.
ForwardModel::Published answerOnce(ForwardModel::Published done) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [answered, done = std::move(done)](bool taken) {
    if (!answered->exchange(true) && done) done(taken);
  };
}

// Every message of the batch, read again, carries the global id the service gave it.
bool allTakenByService(const QList<std::shared_ptr<MessageProtocol>>& batch) {
  for (const auto& row : batch) {
    const qint64 id = row ? row->chatId().value_or(0) : 0;
    std::shared_ptr<MessageProtocol> stored;
    if (std::dynamic_pointer_cast<AlbumMedia>(row))
      stored = AlbumMedia::read(id);
    else if (std::dynamic_pointer_cast<GroupChat>(row))
      stored = GroupChat::read(id);
    else if (std::dynamic_pointer_cast<Chat>(row))
      stored = Chat::read(id);
    if (!stored || stored->global_id.value_or(0) == 0) return false;
  }
  return true;
}

}  // namespace

ForwardModel::Services ForwardModel::defaultServices() {
  Services s;
  s.fileForward = [](const QStringList& keys, CopyCompletion done) {
    const auto handler =
        std::dynamic_pointer_cast<filetransfer::DataTransferHandler>(IMManager::instance().dataHandler());
    if (!handler) {
      DLogWarn("forward: no file-transfer handler, files not copied");
      if (done) done(kCopyFailed, std::nullopt);
      return;
    }
    handler->fileForward(keys, std::move(done));
  };
  s.createMessage = [](const QString& text, const QString& account, int kind, const std::optional<QJsonObject>& media,
                       const std::optional<QJsonObject>& extra, int index) -> RowPtr {
    return PersistentIMManager::instance().createMessage(text, account, kind, media, extra, index);
  };
  s.createAlbumMessage = [](const QString& text, const QString& account, int kind,
                            const std::optional<QJsonObject>& media, const std::optional<QJsonObject>& extra,
                            int index) -> RowPtr {
    return PersistentIMManager::instance().createAlbumMessage(text, account, kind, media, extra, index);
  };
  s.createGroupMessage = [](const QString& text, qint64 groupId, int kind, const std::optional<QJsonObject>& media,
                            const std::optional<QJsonObject>& extra, int index) -> RowPtr {
    return GroupIMManager::instance().createMessage(text, groupId, kind, media, extra, index);
  };
  s.createGroupAlbumMessage = [](const QString& text, qint64 groupId, int kind, const std::optional<QJsonObject>& media,
                                 const std::optional<QJsonObject>& extra, int index) -> RowPtr {
    return GroupIMManager::instance().createAlbumMessage(text, groupId, kind, media, extra, index);
  };
  // The managers call back once the request was answered and again with later deliveries; the
  // first call tells. The service took a message when it gave it a global id.
  s.publishChats = [](const QList<RowPtr>& batch, qint64 chatRoomId, Published done) {
    PersistentIMManager::instance().publishChatsToServer(
        batch, chatRoomId, true, [batch, once = answerOnce(std::move(done))](bool success, const QString&) {
          once(success && allTakenByService(batch));
        });
  };
  s.publishGroupChats = [](const QList<RowPtr>& batch, Published done) {
    GroupIMManager::instance().publishChatsToServer(
        batch, true, [batch, once = answerOnce(std::move(done))](bool success, const QString&) {
          once(success && allTakenByService(batch));
        });
  };
  return s;
}

ForwardModel::ForwardModel(Services services)
    : services_(std::move(services)), queue_(platform::DispatchQueue::create(QStringLiteral("DNMR.ForwardModel"))) {}

ForwardModel::~ForwardModel() = default;

bool ForwardModel::isMessageTypeWithFile(int kind) {
  return kind == foundation::kTypeImage || kind == foundation::kTypeVoice || kind == foundation::kTypeVideo ||
         kind == foundation::kTypeFile;
}

QString ForwardModel::newAlbumID() {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  return platform::stringWithFormat("%@_%@_%@", LoginManager::instance().loginAccountName(),
                                    QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                    QString::number(ms, 'f', 3));
}

void ForwardModel::forwardMessageWithContact(const QList<Target>& targets, bool showMessageSource) {
  if (forwarding_) return;
  forwarding_ = true;

  QList<ForwardDataModelPtr> items;
  QMap<QString, QList<ForwardDataModelPtr>> albums;
  QStringList albumOrder;
  QStringList keys;
  for (const RowPtr& entry : messages_) {
    if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(entry)) {
      if (!photo->server_time) {
        DLogWarn("forwardMessageWithContact AlbumMedia serverTime nil");
        break;
      }
      auto item = std::make_shared<ForwardDataModel>(*photo->server_time, photo, photo->album_id);
      if (!albums.contains(photo->album_id)) albumOrder.append(photo->album_id);
      albums[photo->album_id].append(item);
      items.append(item);
      keys.append(fileKeysOf(foundation::kTypeImage, payloadOf(photo)));
      continue;
    }
    if (!(std::dynamic_pointer_cast<Chat>(entry) || std::dynamic_pointer_cast<GroupChat>(entry)) ||
        !entry->server_time) {
      DLogWarn("forwardMessageWithContact msg serverTime nil");
      break;
    }
    items.append(std::make_shared<ForwardDataModel>(*entry->server_time, entry, QString()));
    const int kind = entry->messageType.value_or(0);
    if (isMessageTypeWithFile(kind)) keys.append(fileKeysOf(kind, payloadOf(entry)));
  }

  const QList<ForwardDataModelPtr> sorted = ForwardMessageUtility::reorderForwardListWithForwardList(items);
  for (const QString& albumId : albumOrder) {
    const QList<ForwardDataModelPtr>& group = albums.value(albumId);
    const QString newId = group.size() >= 2 ? newAlbumID() : QString();
    for (const ForwardDataModelPtr& item : group) item->albumID = newId;
  }

  auto run = std::make_shared<Run>();
  run->items = sorted;
  run->targets = targets;
  run->showMessageSource = showMessageSource;
  if (keys.isEmpty()) {
    startSending(run);
    return;
  }
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  services_.fileForward(keys, [weak, run](qint64 code, const std::optional<QJsonObject>& reply) {
    platform::DispatchQueue::main()->async([weak, run, code, reply] {
      const auto self = weak.lock();
      if (!self) return;
      const bool copied = code == kCopied && (!reply || reply->value(QStringLiteral("failedList")).toArray().isEmpty());
      if (!copied) {
        const qint64 shown = code == kCopied ? kCopyFailed : code;
        DLogWarn("forward: files not copied (%lld)", shown);
        platform::NotificationCenter::defaultCenter().post(
            foundation::kPopupNormalAlertNotification, {},
            {{QStringLiteral("msg"),
              platform::stringWithFormat("%@ (%ld)", foundation::localized(kCopyFailedText), shown)}});
        self->forwarding_ = false;
        return;
      }
      run->copiedKeys = copiedKeysOf(reply);
      self->startSending(run);
    });
  });
}

QString ForwardModel::sourceOf(const RowPtr& message, bool showMessageSource) {
  if (!showMessageSource || !message) return QStringLiteral("*");
  if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(message)) {
    const GroupInfoPtr group = GroupInfo::readByGroupID(groupChat->groupID());
    if (group && group->type == 1) return QStringLiteral("*");
  }
  return message->sender;
}

std::optional<QJsonObject> ForwardModel::composeExtraInfo(const QString& source) {
  if (source.isNull()) return std::nullopt;
  QJsonObject extra{{QStringLiteral("forward_from"), source}};
  if (source == QStringLiteral("*")) return extra;
  LoginManager& login = LoginManager::instance();
  QString name;
  if (source == login.loginAccountName()) {
    name = login.loginDisplayName();
  } else if (const ContactPtr contact = Contact::readByAccountName(source)) {
    name = contact->displayName;
  }
  if (!name.isEmpty()) extra.insert(QStringLiteral("forward_from_display_name"), name);
  return extra;
}

QJsonObject ForwardModel::getMediaInfo(const QString& accountName) {
  QJsonObject info{{QStringLiteral("user_name"), accountName}};
  QString displayName;
  std::optional<qint64> userId;
  QString photoKey;
  LoginManager& login = LoginManager::instance();
  if (accountName == login.loginAccountName()) {
    displayName = login.loginDisplayName();
    userId = login.user_id();
    photoKey = login.loginPhotoKey();
  } else if (const ContactPtr contact = Contact::readByAccountName(accountName)) {
    displayName = contact->displayName;
    userId = contact->userId;
    photoKey = contact->photoKey;
  }
  if (!displayName.isEmpty()) info.insert(QStringLiteral("display_name"), displayName);
  if (userId && *userId > 0) info.insert(QStringLiteral("user_id"), *userId);
  if (!photoKey.isEmpty()) info.insert(QStringLiteral("photo_key"), photoKey);
  return info;
}
