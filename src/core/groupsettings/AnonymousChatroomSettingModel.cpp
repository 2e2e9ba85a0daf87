#include "core/groupsettings/AnonymousChatroomSettingModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using namespace groupsettings;

namespace {

constexpr int kUpdateTypeRemoved = 2;  // MSG_UPDATE_TYPE: hidden or deleted

// Record writes of the settings, in the order they were made, off the GUI thread.
const platform::DispatchQueue::Ptr& settingQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ChatroomSetting"));
  return queue;
}

std::function<QImage(const QString&)>& namedImageLoader() {
  static std::function<QImage(const QString&)> loader;
  return loader;
}

qint64 roomTypeOf(const Contact& contact) {
  return contact.isBotAccount() ? 3 : 0;
}

// A keep-forever time (or none) is applied as keep forever: 0 would otherwise clear everything.
qint64 effectiveSeconds(qint64 seconds) {
  return seconds <= 0 || seconds >= kKeepForeverSeconds ? kKeepForeverSeconds : seconds;
}

// A wallpaper name kept in synchronised settings: used only as a plain file name.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && QFileInfo(name).fileName() == name;
}

void queueClearJob(const QVariant& chatroomName, bool isGroup, qint64 clientTimeMs) {
  const QString account = LoginManager::instance().loginAccountName();
  const QVariantList infos{
      QVariantMap{{QStringLiteral("chatroomName"), chatroomName}, {QStringLiteral("isGroup"), isGroup}}};
  // Without a running engine the job is stored for the account all the same and sent at its next
  // start.
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
    web->syncDelete_addSetJobWithChatroomInfos(infos, clientTimeMs);
  else if (!DNMRIMWebServicer::syncDelete_createChatroomInfoJob(infos, clientTimeMs, account))
    DLogWarn("chat-room settings: the clear job could not be stored");
}

template <typename Row>
void fillNotice(Row& row, qint64 seconds) {
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  row.messageType = foundation::kTypeAnnouncement;
  row.show = 1;
  row.sender = LoginManager::instance().loginAccountName();
  row.time = now;
  row.tr_time = now;
  row.tr_id = 1;
  row.readCount = 1;
  row.setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("value"), seconds}}));
  row.sendStatus = kDeleteTimeNoticeStatus;
}

void showNotice(const std::shared_ptr<MessageProtocol>& row) {
  MessageHooks::autoDelete_AddDuedateMessage(row);
  IMManager::instance().pushMessageIncommingInQueue(row);
}

}  // namespace

AnonymousChatroomSettingModel::AnonymousChatroomSettingModel(QObject* parent) : DNMRBaseModel(parent) {}
AnonymousChatroomSettingModel::~AnonymousChatroomSettingModel() = default;

// ---- Switches ----

bool AnonymousChatroomSettingModel::isSendRead() const {
  if (room.group()) return !room.group()->noRead;
  if (room.contact()) return !room.contact()->noRead;
  return false;
}

void AnonymousChatroomSettingModel::setIsSendRead(bool sendRead) {
  if (const auto group = room.group()) {
    group->noRead = !sendRead;
    settingQueue()->async([group] { group->updateNoRead(); });
  } else if (const auto contact = room.contact()) {
    contact->noRead = !sendRead;
    settingQueue()->async([contact] { contact->updateNoRead(); });
  }
}

bool AnonymousChatroomSettingModel::isMute() const {
  if (room.group()) return room.group()->mute;
  if (room.contact()) return room.contact()->mute;
  return false;
}

void AnonymousChatroomSettingModel::setIsMute(bool mute) {
  if (const auto group = room.group()) {
    group->mute = mute;
    // Written from a copy, so that a re-read of the record meanwhile cannot undo the choice.
    settingQueue()->async([choice = std::make_shared<GroupInfo>(*group)] { choice->updateMute(); });
  } else if (const auto contact = room.contact()) {
    contact->mute = mute;
    settingQueue()->async([choice = contact->copy()] { choice->updateMute(); });
  }
}

// ---- Delete time ----

void AnonymousChatroomSettingModel::updateDeleteTime(qint64 seconds, std::function<void()> done) {
  const auto group = room.group();
  const auto contact = room.contact();
  if (!group && !contact) return;
  const std::optional<qint64> id = room.roomId();
  if (group)
    group->msgDeleteTime = seconds;
  else
    contact->msgDeleteTime = seconds;
  QPointer<AnonymousChatroomSettingModel> self(this);
  settingQueue()->async([group, contact, seconds, id, self, done = std::move(done)] {
    if (group) {
      group->updateMsgDeleteTime();
      addDeleteTimeNotice(group, seconds);
      updateGroupDeleteTime(group, seconds);
    } else {
      contact->updateMsgDeleteTime();
      addDeleteTimeNotice(contact, seconds);
      updateContactDeleteTime(contact, seconds);
    }
    platform::DispatchQueue::main()->async([id, seconds, self, done] {
      if (id)
        platform::NotificationCenter::defaultCenter().post(
            kUpdateDeleteTimeNotification,
            QVariantMap{{QStringLiteral("id"), *id}, {QStringLiteral("timer"), seconds}});
      if (self && done) done();
    });
  });
}

qint64 AnonymousChatroomSettingModel::clearJobTimeMs(double nowSeconds, qint64 seconds) {
  const qint64 applied = effectiveSeconds(seconds);
  // The delete-sync queue keeps the keep-forever mark as it is and sends no clear for it.
  if (applied >= kKeepForeverSeconds) return kKeepForeverSeconds * 1000;
  return static_cast<qint64>((nowSeconds - static_cast<double>(applied)) * 1000.0);
}

void AnonymousChatroomSettingModel::updateContactDeleteTime(const std::shared_ptr<Contact>& contact, qint64 seconds) {
  if (!contact) return;
  const QString account = LoginManager::instance().loginAccountName();
  const qint64 applied = effectiveSeconds(seconds);
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const double cutOff = now - static_cast<double>(applied);
  QList<ChatPtr> removed;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
    queue->inTransaction([&](database::Connection& db, bool&) {
      if (const ChatRoomPtr chatRoom = ChatRoom::readByAccountName(contact->accountName, roomTypeOf(*contact), db))
        removed = chatRoom->updateDeleteTime(cutOff, applied, db, account);
    });
  } else {
    DLogWarn("chat-room settings: no database for the account");
  }
  // Open chats drop the cleared rows, once the transaction is in.
  for (const ChatPtr& chat : removed) MessageHooks::postMessageUpdateNotification(chat, kUpdateTypeRemoved);
  queueClearJob(contact->accountName.isNull() ? QStringLiteral("") : contact->accountName, false,
                clearJobTimeMs(now, seconds));
}

void AnonymousChatroomSettingModel::updateGroupDeleteTime(const std::shared_ptr<GroupInfo>& group, qint64 seconds) {
  if (!group) return;
  const QString account = LoginManager::instance().loginAccountName();
  const qint64 applied = effectiveSeconds(seconds);
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const double cutOff = now - static_cast<double>(applied);
  QList<GroupChatPtr> removed;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
    queue->inTransaction(
        [&](database::Connection& db, bool&) { removed = group->updateDeleteTime(cutOff, applied, db, account); });
  } else {
    DLogWarn("chat-room settings: no database for the account");
  }
  // Open chats drop the cleared rows, once the transaction is in.
  for (const GroupChatPtr& chat : removed) MessageHooks::postMessageUpdateNotification(chat, kUpdateTypeRemoved);
  queueClearJob(group->groupId.value_or(0), true, clearJobTimeMs(now, seconds));
}

void AnonymousChatroomSettingModel::addDeleteTimeNotice(const std::shared_ptr<Contact>& contact, qint64 seconds) {
  if (!contact) return;
  const ChatRoomPtr chatRoom = ChatRoom::getOrCreateChatRoomByAccountName(contact->accountName, roomTypeOf(*contact));
  if (!chatRoom || !chatRoom->chatRoomId()) {
    DLogWarn("chat-room settings: no chat room for the delete-time notice");
    return;
  }
  auto row = std::make_shared<Chat>();
  fillNotice(*row, seconds);
  row->chatroomId = static_cast<int>(*chatRoom->chatRoomId());
  if (!row->create()) {
    DLogWarn("chat-room settings: the delete-time notice could not be stored");
    return;
  }
  showNotice(row);
}

void AnonymousChatroomSettingModel::addDeleteTimeNotice(const std::shared_ptr<GroupInfo>& group, qint64 seconds) {
  if (!group || !group->groupId) return;
  auto row = std::make_shared<GroupChat>();
  fillNotice(*row, seconds);
  row->setGroupID(static_cast<int>(*group->groupId));
  if (!row->create()) {
    DLogWarn("chat-room settings: the delete-time notice could not be stored");
    return;
  }
  showNotice(row);
}

// ---- Wallpaper ----

void AnonymousChatroomSettingModel::setNamedImageLoader(std::function<QImage(const QString& name)> loader) {
  namedImageLoader() = std::move(loader);
}

void AnonymousChatroomSettingModel::loadBackgroundImage() {
  const auto group = room.group();
  const auto contact = room.contact();
  if (!group && !contact) return;
  QPointer<AnonymousChatroomSettingModel> self(this);
  const auto deliver = [self](const QImage& image) {
    platform::DispatchQueue::main()->async([self, image] {
      if (self && self->didLoadWallpaper) self->didLoadWallpaper(image);
    });
  };
  settingQueue()->async([group, contact, deliver] {
    QString name;
    if (group) {
      name = group->bgFileName;
    } else if (const ChatRoomPtr chatRoom = ChatRoom::readByContactID(contact->contactId(), 0)) {
      name = chatRoom->bgFileName;
    }
    if (name.isEmpty()) return;
    if (DNMRMediaFileManager::isDefaultBGFileName(name)) {
      const auto& loader = namedImageLoader();
      const QImage image = loader ? loader(name) : QImage();
      if (!image.isNull()) deliver(image);
      return;
    }
    QImage image = DNMRMediaFileManager::instance().imageFromCacheForKey(name);
    if (image.isNull() && isPlainFileName(name)) image = QImage(MiscUtil::documentFile(name));
    if (!image.isNull()) {
      deliver(image);
      return;
    }
    if (!isPlainFileName(name)) return;
    DNMRMediaFileManager::instance().getDatabyPath(
        DNMRMediaFileManager::getFilePathByFileName(name), false,
        [name, deliver](const std::optional<QByteArray>& data, const std::optional<platform::Error>&) {
          if (!data) return;
          const QImage read = QImage::fromData(*data);
          if (read.isNull()) return;
          DNMRMediaFileManager::instance().storeImage(read, name);
          deliver(read);
        },
        platform::DispatchQueue::main());
  });
}
