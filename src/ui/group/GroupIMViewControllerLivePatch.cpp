// A changed image, video, file or announcement record patches the row the group view already
// has: record, file locations, sizes and the expiry mask; a missing thumbnail is read off the GUI
// thread. Payload names are bare names inside the account's media folder, never paths.
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPatch.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/chat/ChatRowThumbnail.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupIMViewControllerLive.h"

using imrowmodels::markedExpired;
using imrowmodels::mediaLocation;
using imrowmodels::nonEmptyText;
using imrowmodels::originalNameLocation;
using imrowmodels::payloadOf;

namespace {

const QString kPlaceholderImage = QStringLiteral("image_expired_alert_message");
const QString kForwardedKey = QStringLiteral("forward_from_display_name");
const QString kLoadingKey = QStringLiteral("msg_loading");
const QString kUnknownAnnounceFileKey = QStringLiteral("msg_unknow_announce_file");
constexpr int kAnnounceFileLoading = -1;

// Mask types of a media row or item.
constexpr int kMaskPlaceholder = 1;
constexpr int kMaskOverThumbnail = 2;
constexpr int kMaskForwarded = 3;

// The first row of the record when the row is of `kind`.
IMMessageUIModelPtr rowToPatch(GroupIMViewController& vc, const GroupChat& chat, int kind) {
  const qsizetype at = chatrows::firstRowOf(vc.rows, chat);
  if (at < 0) return nullptr;
  const IMMessageUIModelPtr& row = vc.rows[at];
  return row->msgType == kind ? row : nullptr;
}

// The changed record takes the sender's contact the shown one had loaded, and the row takes it.
void takeRecord(IMMessageUIModel& row, const GroupChatPtr& chat) {
  if (!chat->ownContact) {
    if (const auto shown = std::dynamic_pointer_cast<GroupChat>(row.tag)) chat->ownContact = shown->ownContact;
  }
  row.tag = chat;
}

// The rows the view holds of the record (the one patched, or one built again meanwhile) are
// measured and bound again alone.
void redrawRowsOf(GroupIMViewController& vc, const MessageProtocol& record) {
  vc.showLiveRows(vc.shownRows(), chatlive::rowsShowing(vc.rows, record));
}

void readThumbnail(GroupIMViewController& vc, const QString& path, const conversation::RecordPtr& record,
                   std::function<void(const QImage&)> apply) {
  QPointer<GroupIMViewController> weakView(&vc);
  chatrows::readThumbnail(&vc, path, [weakView, record, apply = std::move(apply)](const QImage& image) {
    apply(image);
    if (weakView) redrawRowsOf(*weakView, *record);
  });
}

}  // namespace

namespace grouplive {

void patchVideoRowFields(IMMessageUIModel& row, const GroupChatPtr& chat) {
  row.tag = chat;
  const QJsonObject payload = payloadOf(*chat);
  const QString video = nonEmptyText(payload, QStringLiteral("video_path"));
  const QUrl location =
      video.isNull() ? originalNameLocation(payload, QStringLiteral("oriPath")) : mediaLocation(video);
  row.setFileURL(location);
  row.fileSize = foundation::integerExistForKey(payload, QStringLiteral("video_size")).value_or(0);
  row.videoDuration =
      static_cast<int>(foundation::integerExistForKey(payload, QStringLiteral("video_duration")).value_or(0));
  if (auto item = std::dynamic_pointer_cast<IMMessageVideoItem>(row.item)) {
    item->fileURL = row.fileURL();
    item->fileSize = row.fileSize;
    item->videoDuration = row.videoDuration;
    item->messageData = chat;
    item->mediaInfo = payload;
  }
}

}  // namespace grouplive

void GroupIMViewController::refreshImageRow(const GroupChatPtr& chat) {
  const IMMessageUIModelPtr row = rowToPatch(*this, *chat, foundation::kTypeImage);
  if (!row) return;
  const QJsonObject payload = payloadOf(*chat);
  takeRecord(*row, chat);
  const bool expired = markedExpired(payload);
  const QString image = nonEmptyText(payload, QStringLiteral("image_path"));
  if (row->fileURL().isEmpty() && !image.isNull()) row->setFileURL(mediaLocation(image));
  const auto item = std::dynamic_pointer_cast<IMMessagePhotoItem>(row->item);
  if (!item) return;
  if (!item->image().isNull()) {
    if (expired) item->maskType = kMaskOverThumbnail;
    return;
  }
  if (const QString thumbnail = chatrows::storedThumbnail(payload); !thumbnail.isNull()) {
    const bool forwarded = payload.contains(kForwardedKey);
    // The picture goes to the item it was read for, even when its row has left the list.
    readThumbnail(*this, thumbnail, chat, [item, expired, forwarded](const QImage& read) {
      if (read.isNull()) {
        item->setImage(StyleUtil::getImageByName(kPlaceholderImage));
        item->maskType = forwarded ? kMaskForwarded : kMaskPlaceholder;
      } else {
        item->setImage(read);
        if (expired) item->maskType = forwarded ? kMaskForwarded : kMaskOverThumbnail;
      }
    });
    return;
  }
  if (expired) {
    item->setImage(StyleUtil::getImageByName(kPlaceholderImage));
    item->maskType = kMaskPlaceholder;
  }
}

void GroupIMViewController::refreshVideoRow(const GroupChatPtr& chat) {
  const IMMessageUIModelPtr row = rowToPatch(*this, *chat, foundation::kTypeVideo);
  if (!row) return;
  takeRecord(*row, chat);
  grouplive::patchVideoRowFields(*row, chat);
  QPointer<GroupIMViewController> weakView(this);
  chatrows::refreshVideoThumbnail(this, row, payloadOf(*chat), [weakView, chat] {
    if (weakView) redrawRowsOf(*weakView, *chat);
  });
}

void GroupIMViewController::refreshFileRow(const GroupChatPtr& chat) {
  const IMMessageUIModelPtr row = rowToPatch(*this, *chat, foundation::kTypeFile);
  if (!row) return;
  takeRecord(*row, chat);
  chatrows::patchFileRow(*row, chat);
}

void GroupIMViewController::refreshAnnounceRows(const GroupChatPtr& chat) {
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const IMMessageUIModelPtr row = rows[i];
    if (!row->tag || row->tag->chatId() != chat->chatId() || row->msgType != foundation::kTypeAnnouncementFile)
      continue;
    if (chat->messageType.value_or(0) == foundation::kTypeAnnouncementPhoto) {
      // The photo is there now: the placeholder gives way to the photo row.
      if (IMMessageUIModelPtr photo = rowBuilder_.createAnnouncePhotoUIModel(chat, false)) rows[i] = photo;
      continue;
    }
    takeRecord(*row, chat);
    row->text = foundation::localized(chat->sendStatus.value_or(0) == kAnnounceFileLoading ? kLoadingKey
                                                                                           : kUnknownAnnounceFileKey);
  }
}
