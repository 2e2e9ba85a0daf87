// A changed image, video or file message patches the row it already has: record, file locations,
// sizes and the expiry mask; a missing thumbnail is read off the GUI thread.
#include <QImage>
#include <QPointer>

#include "core/foundation/DictionaryUtil.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPatch.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/chat/ChatRowThumbnail.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerLive.h"

using imrowmodels::mediaLocation;
using imrowmodels::nonEmptyText;
using imrowmodels::payloadOf;

namespace {

const QString kPlaceholderImage = QStringLiteral("image_expired_alert_message");

// Mask types of a media row.
constexpr int kMaskPlaceholder = 1;
constexpr int kMaskOverThumbnail = 2;
constexpr int kMaskForwarded = 3;

// The row the change is for: the first of the record, and of the record's kind.
IMMessageUIModelPtr rowToPatch(IMViewController& vc, const Chat& chat) {
  const qsizetype at = chatrows::firstRowOf(vc.messages, chat);
  if (at < 0) return nullptr;
  const IMMessageUIModelPtr& row = vc.messages[at];
  return row->msgType == chat.messageType.value_or(-1) ? row : nullptr;
}

// The rows the view holds of the record (the one patched, or one built again meanwhile) are
// measured and bound again alone.
void redrawRowsOf(IMViewController& vc, const MessageProtocol& record) {
  vc.showLiveRows(vc.shownRows(), chatlive::rowsShowing(vc.messages, record));
}

// Reads the thumbnail off the GUI thread; `apply` gets the picture (null after an error) while
// the view lives, and the record's rows are drawn again.
void readThumbnail(IMViewController& vc, const QString& path, const conversation::RecordPtr& record,
                   std::function<void(const QImage&)> apply) {
  QPointer<IMViewController> weakView(&vc);
  chatrows::readThumbnail(&vc, path, [weakView, record, apply = std::move(apply)](const QImage& image) {
    apply(image);
    if (weakView) redrawRowsOf(*weakView, *record);
  });
}

}  // namespace

namespace imlive {

void patchVideoRowFields(IMMessageUIModel& row, const ChatPtr& chat) {
  row.tag = chat;
  const QJsonObject payload = payloadOf(*chat);
  const QString video = nonEmptyText(payload, QStringLiteral("video_path"));
  QUrl location;
  if (!video.isNull()) {
    location = mediaLocation(video);
  } else {
    location = imrowmodels::originalNameLocation(payload, QStringLiteral("oriPath"));
  }
  // Kept only while the file is there; the video item takes the location as it is, with the
  // sizes, the record as its messageData and the payload as its mediaInfo.
  if (!location.isEmpty()) row.setFileURL(location);
  row.fileSize = foundation::integerExistForKey(payload, QStringLiteral("video_size")).value_or(0);
  row.videoDuration =
      static_cast<int>(foundation::integerExistForKey(payload, QStringLiteral("video_duration")).value_or(0));
  if (auto item = std::dynamic_pointer_cast<IMMessageVideoItem>(row.item)) {
    item->fileURL = location;
    item->fileSize = row.fileSize;
    item->videoDuration = row.videoDuration;
    item->messageData = chat;
    item->mediaInfo = payload;
  }
}

void patchFileRow(IMViewController& vc, const ChatPtr& chat) {
  if (const IMMessageUIModelPtr row = rowToPatch(vc, *chat)) chatrows::patchFileRow(*row, chat);
}

void patchImageRow(IMViewController& vc, const ChatPtr& chat) {
  const IMMessageUIModelPtr row = rowToPatch(vc, *chat);
  if (!row) return;
  row->tag = chat;
  const QJsonObject payload = payloadOf(*chat);
  const QString image = nonEmptyText(payload, QStringLiteral("image_path"));
  if (row->fileURL().isEmpty() && !image.isNull()) row->setFileURL(mediaLocation(image));
  const bool expired = imrowmodels::markedExpired(payload);
  // The row holds the picture the photo item shows; the item, once built, takes it from there.
  if (!row->thumbImage.isNull()) {
    if (expired) row->maskType = kMaskOverThumbnail;
    return;
  }
  if (const QString thumbnail = chatrows::storedThumbnail(payload); !thumbnail.isNull()) {
    const bool forwarded = payload.contains(QStringLiteral("forward_from_display_name"));
    readThumbnail(vc, thumbnail, chat, [row, expired, forwarded](const QImage& read) {
      bool masked = false;
      if (read.isNull()) {
        row->thumbImage = StyleUtil::getImageByName(kPlaceholderImage);
        row->maskType = kMaskPlaceholder;
        masked = true;
      } else {
        row->thumbImage = read;
        if (expired) {
          row->maskType = kMaskOverThumbnail;
          masked = true;
        }
      }
      if (forwarded && masked) row->maskType = kMaskForwarded;
    });
    return;
  }
  if (expired) {
    // The photo item shows a forwarded-from line for a non-empty "forward_from".
    const bool hasForwardLine = !nonEmptyText(payload, QStringLiteral("forward_from")).isNull();
    row->thumbImage = StyleUtil::getImageByName(kPlaceholderImage);
    row->maskType = hasForwardLine ? kMaskForwarded : kMaskPlaceholder;
  }
}

void patchVideoRow(IMViewController& vc, const ChatPtr& chat) {
  const IMMessageUIModelPtr row = rowToPatch(vc, *chat);
  if (!row) return;
  patchVideoRowFields(*row, chat);
  QPointer<IMViewController> weakView(&vc);
  chatrows::refreshVideoThumbnail(&vc, row, payloadOf(*chat), [weakView, chat] {
    if (weakView) redrawRowsOf(*weakView, *chat);
  });
}

}  // namespace imlive
