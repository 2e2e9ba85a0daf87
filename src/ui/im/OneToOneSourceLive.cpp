// What the one-to-one chat decides for the shared live batches: which notifications are its
// room's, the rows of records whose state changed, the kinds' row fields, pins and album photos.
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerLive.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/OneToOneSource.h"

QVariantList OneToOneSource::liveBatchOf(const QVariantMap& userInfo) {
  const ChatRoomPtr room = imlive::roomOf(userInfo.value(QStringLiteral("room")));
  if (!room || !imlive::isViewRoom(view_, room->chatRoomId())) return {};
  return userInfo.value(QStringLiteral("chats")).toList();
}

conversation::Change OneToOneSource::changeOfRecord(const MessageProtocol& record) {
  const auto* chat = dynamic_cast<const Chat*>(&record);
  return chat ? conversation::changeOf(*chat) : conversation::Change::Refresh;
}

IMMessageUIModelPtr OneToOneSource::rebuiltRow(conversation::Change change, const conversation::RecordPtr& record,
                                               const IMMessageUIModel&) {
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(record);
  return chat ? imlive::rebuiltRow(view_, change, chat) : nullptr;
}

void OneToOneSource::patchRefreshedRow(IMMessageUIModel& row, const conversation::RecordPtr& record,
                                       chatlive::BatchFlags&) {
  if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(record)) imlive::patchRefreshedRow(row, chat);
}

void OneToOneSource::albumPhotoChanged(QList<IMMessageUIModelPtr>& rows, const std::shared_ptr<AlbumMedia>& photo,
                                       chatlive::BatchFlags& flags) {
  imlive::albumPhotoChanged(rows, photo, flags);
}

void OneToOneSource::albumPhotosArrived(IMMessageUIModel& row, const conversation::RecordPtr& record) {
  // The album item, once built, takes the same photo list and redraws (resetView).
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(record);
  const ChatPtr shown = std::dynamic_pointer_cast<Chat>(row.tag);
  if (chat && shown) shown->medias = chat->medias;
}

qsizetype OneToOneSource::addRecordRow(const conversation::RecordPtr& record) {
  return view_.addDataSourceByNewChat(std::dynamic_pointer_cast<Chat>(record));
}

void OneToOneSource::addLivePin(const conversation::RecordPtr& pin) {
  if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(pin)) view_.pins().addPinChat(chat);
}

void OneToOneSource::reloadLivePins() {
  view_.pins().pinTableViewReloadDispatchToMainQueue(true);
}

void OneToOneSource::willTakeReceived() {
  // The peer's typing notice counts again from now.
  view_.resetTypingShowSecCount();
}

QVariant OneToOneSource::gallerySubject() {
  return QVariant::fromValue(view_.roomInfo);
}
