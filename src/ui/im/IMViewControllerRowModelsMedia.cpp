// The rows of photo, video and GIF messages: their items' values, the late size change of a
// thumbnail, the too-early expiry mark of a photo and the GIF look-up of a row without address.
#include <QPointer>

#include "core/foundation/MiscUtil.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/im/IMViewController.h"

using namespace imrowmodels;

// Turns a record's JSON payload into a table row: each create method makes the common row for the
// record's kind, gives it its media values or item, and hands over a callback for what arrives
// later. These callbacks hold the view weakly, reload the table and then scroll by one shared
// rule. When the payload itself changes, its new text is set on the record before saveRecordText,
// which receives nothing but the record.
void IMViewController::saveRecordText(const ChatPtr& chat) {
  chatrowbuild::storeText(chat);
}

imrowitems::ImageLoadDone IMViewController::mediaSizeChangeCallback(bool newMessage, bool own) {
  QPointer<IMViewController> weakSelf(this);
  // False only for a new message of the user's own, and then the table scrolls wherever it stands.
  // With newMessage true and own false this is true, so a reader further up is not pulled down by
  // a thumbnail that loads late.
  const bool onlyWhenAtBottom = !(newMessage && own);
  return [weakSelf, onlyWhenAtBottom](const QImage&, bool sizeChanged) {
    if (!weakSelf || !sizeChanged) return;
    weakSelf->reloadMessageTable();
    weakSelf->checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  };
}

IMMessageUIModelPtr IMViewController::createPhotoUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage) {
  if (!chat) return nullptr;
  QJsonObject payload = payloadOf(*chat);
  // Only the key's presence counts: a payload with an empty thumb_path still gets a row.
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("image_path"))));

  imrowitems::PhotoItemValues values =
      chatrowbuild::photoValues(chat, payload, {own, rowBubbleColor(own), {}, rowForwardLine(payload)},
                                mediaSizeChangeCallback(checkScrollToBottomByMessage, own));
  const auto now = [] { return platform::NetworkClock::sharedNetworkClock().networkDate(); };
  if (const std::optional<QJsonObject> cleared = chatrowbuild::findThumbnail(values, payload, now)) {
    // Marked too early: the mark goes and the item loads the thumbnail like any other.
    payload = *cleared;
    chat->setText(MiscUtil::dictionaryToString(payload));
    saveRecordText(chat);
  }
  // Set after the mark may have been cleared, so the item gets the same payload that was just
  // stored.
  values.mediaInfo = payload;
  if (rowItemServices().photoItem) row->item = rowItemServices().photoItem(values);
  return row;
}

IMMessageUIModelPtr IMViewController::createVideoUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage) {
  if (!chat) return nullptr;
  const QJsonObject payload = payloadOf(*chat);
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;
  // A missing key and an empty string both count as not stored and lead to oriPath; any other
  // value goes through mediaLocation.
  const QJsonValue stored = payload.value(QStringLiteral("video_path"));
  // Not stored yet: the payload's source path is no file of this machine.
  const QUrl location = stored.isUndefined() || (stored.isString() && stored.toString().isEmpty())
                            ? originalNameLocation(payload, QStringLiteral("oriPath"))
                            : mediaLocation(nonEmptyText(payload, QStringLiteral("video_path")));
  row->item = chatrowbuild::videoItem(*row, chat, payload, location, senderId, {own, {}, {}, rowForwardLine(payload)},
                                      mediaSizeChangeCallback(checkScrollToBottomByMessage, own));
  return row;
}

IMMessageUIModelPtr IMViewController::createGIFUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage) {
  if (!chat) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  QPointer<IMViewController> weakSelf(this);
  // The same rule as in mediaSizeChangeCallback, written out because this callback receives the
  // repaired payload text instead of a size change.
  const bool onlyWhenAtBottom = !(checkScrollToBottomByMessage && chat->sender == senderId);
  // The callback shares ownership of the record, so the record outlives its row if the table is
  // rebuilt before the look-up answers.
  imrowitems::applyGif(row, payloadOf(*chat), [weakSelf, chat, onlyWhenAtBottom](const QString& repaired) {
    if (!weakSelf) return;
    weakSelf->reloadMessageTable();
    weakSelf->checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
    chat->setText(repaired);
    saveRecordText(chat);
  });
  return row;
}
