// What a group (ordinary or anonymous) decides for the shared live batches: which notifications
// are its group's, the rows of records whose state changed, the kinds' row fields, pins, album
// photos, and the group's last message time.
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupIMViewControllerLive.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupSource.h"

QVariantList GroupSource::liveBatchOf(const QVariantMap& userInfo) {
  return grouplive::batchOf(view_, userInfo);
}

conversation::Change GroupSource::changeOfRecord(const MessageProtocol& record) {
  const auto* chat = dynamic_cast<const GroupChat*>(&record);
  return chat ? conversation::changeOf(*chat) : conversation::Change::Refresh;
}

IMMessageUIModelPtr GroupSource::rebuiltRow(conversation::Change change, const conversation::RecordPtr& record,
                                            const IMMessageUIModel& shown) {
  const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(record);
  return chat ? grouplive::rebuiltRow(view_.rowBuilder(), change, chat, shown) : nullptr;
}

void GroupSource::patchRefreshedRow(IMMessageUIModel& row, const conversation::RecordPtr& record,
                                    chatlive::BatchFlags&) {
  if (const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(record)) grouplive::patchRefreshedRow(row, chat);
}

void GroupSource::albumPhotoChanged(QList<IMMessageUIModelPtr>& rows, const std::shared_ptr<AlbumMedia>& photo,
                                    chatlive::BatchFlags& flags) {
  grouplive::albumPhotoChanged(rows, photo, flags);
}

void GroupSource::albumPhotosArrived(IMMessageUIModel& row, const conversation::RecordPtr& record) {
  const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(record);
  if (!chat) return;
  // The shown album takes the arriving photo list, on its item and its record.
  if (const auto album = std::dynamic_pointer_cast<IMMessageAlbumItem>(row.item)) {
    album->medias = QList<AlbumMediaPtr>(chat->medias);
    album->resetView();
  }
  if (const auto shown = std::dynamic_pointer_cast<GroupChat>(row.tag))
    shown->medias = QList<AlbumMediaPtr>(chat->medias);
}

qsizetype GroupSource::addRecordRow(const conversation::RecordPtr& record) {
  return view_.rowBuilder().addDataSourceByNewChat(std::dynamic_pointer_cast<GroupChat>(record));
}

void GroupSource::addLivePin(const conversation::RecordPtr& pin) {
  if (const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(pin)) view_.pins().addPinChat(chat);
}

void GroupSource::reloadLivePins() {
  view_.pins().pinTableViewReloadDispatchToMainQueue(true);
}

void GroupSource::recordArrived(const MessageProtocol& record) {
  view_.noteGroupLastMessageTime(static_cast<qint64>(record.time.value_or(0)));
}

QVariant GroupSource::gallerySubject() {
  return QVariant::fromValue(view_.roomInfo_);
}
