// The rows of photo, video and GIF messages: their items' values, the late size change of a
// thumbnail, the too-early expiry mark of a photo and the GIF look-up of a row without address.
#include <QPointer>

#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/im/IMViewController.h"

using namespace imrowmodels;

namespace {}  // namespace

void IMViewController::saveRecordText(const ChatPtr& chat) {
  // A copy goes to the write queue, so the GUI thread's later changes do not race the save.
  ChatPtr copy = chat->copy();
  platform::DispatchQueue::global()->async([copy] { copy->updateText(); });
}

imrowitems::ImageLoadDone IMViewController::mediaSizeChangeCallback(bool newMessage, bool own) {
  QPointer<IMViewController> weakSelf(this);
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
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("image_path"))));

  imrowitems::PhotoItemValues values;
  values.messageData = chat;
  values.messageDate = shownDate(*chat);
  values.imageSize = announcedSize(payload);
  values.appliesMediaViewMaskAsOutgoing = own;
  values.maskColor = rowBubbleColor(own);
  values.forwardDisplayString = rowForwardLine(payload);
  values.caption = nonEmptyText(payload, QStringLiteral("msg"));
  values.imageLoadDone = mediaSizeChangeCallback(checkScrollToBottomByMessage, own);

  const QString thumbName = payload.value(QStringLiteral("thumb_path")).toString();
  if (!thumbName.isEmpty()) values.image = DNMRMediaFileManager::instance().imageFromCacheForKey(thumbName);
  if (values.image.isNull() && markedExpired(payload)) {
    const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
    const qint64 days = MiscUtil::daysBetweenDate(values.messageDate.value_or(now), now);
    if (days < kExpiredAfterDays) {
      // Marked too early: the mark goes and the item loads the thumbnail like any other.
      payload.insert(QStringLiteral("expired"), 0);
      chat->setText(MiscUtil::dictionaryToString(payload));
      saveRecordText(chat);
    } else {
      values.maskType = values.forwardDisplayString && !values.forwardDisplayString->isEmpty() ? 3 : 2;
    }
  }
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
  if (const std::optional<QSizeF> size = announcedSize(payload)) row->imageSize = *size;
  const QJsonValue stored = payload.value(QStringLiteral("video_path"));
  if (stored.isUndefined() || (stored.isString() && stored.toString().isEmpty())) {
    // Not stored yet: the payload's source path is no file of this machine.
    row->setFileURL(originalNameLocation(payload, QStringLiteral("oriPath")));
  } else {
    row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("video_path"))));
  }
  row->videoDuration = static_cast<int>(number(payload, QStringLiteral("video_duration")));
  row->fileSize = static_cast<qint64>(number(payload, QStringLiteral("video_size")));

  imrowitems::VideoItemValues values;
  values.mediaInfo = payload;
  values.messageData = chat;
  values.messageDate = shownDate(*chat);
  values.videoDuration = row->videoDuration;
  values.fileSize = row->fileSize;
  values.imageSize = row->imageSize;
  values.fileURL = row->fileURL();
  values.senderId = senderId;
  values.appliesMediaViewMaskAsOutgoing = own;
  values.forwardDisplayString = rowForwardLine(payload);
  values.imageLoadDone = mediaSizeChangeCallback(checkScrollToBottomByMessage, own);
  if (rowItemServices().videoItem) row->item = rowItemServices().videoItem(values);
  return row;
}

IMMessageUIModelPtr IMViewController::createGIFUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage) {
  if (!chat) return nullptr;
  const QJsonObject payload = payloadOf(*chat);
  IMMessageUIModelPtr row = createKindRowModel(chat);
  // Only an address on the GIF provider's media hosts is taken from the payload; any other is
  // looked up by the GIF's key instead.
  const QUrl announced(payload.value(QStringLiteral("gif_url")).toString(), QUrl::StrictMode);
  if (payload.contains(QStringLiteral("gif_url")) && cells::isAllowedGifAddress(announced)) {
    row->gifUrl = announced;
    row->gifSize = QSizeF(number(payload, QStringLiteral("gif_width")), number(payload, QStringLiteral("gif_height")));
  } else {
    lookUpGIF(row, chat, checkScrollToBottomByMessage);
  }
  return row;
}

void IMViewController::lookUpGIF(const IMMessageUIModelPtr& row, const ChatPtr& chat, bool newMessage) {
  const QString key = nonEmptyText(payloadOf(*chat), QStringLiteral("gif_key"));
  if (key.isEmpty() || !rowItemServices().gifForID) return;
  QPointer<IMViewController> weakSelf(this);
  rowItemServices().gifForID(key, [weakSelf, row, chat, newMessage](const std::optional<imrowitems::GiphyGIF>& gif) {
    if (!gif || !cells::isAllowedGifAddress(gif->url)) return;
    platform::DispatchQueue::main()->async([weakSelf, row, chat, newMessage, found = *gif] {
      if (weakSelf) weakSelf->applyGIF(row, chat, newMessage, found);
    });
  });
}

void IMViewController::applyGIF(const IMMessageUIModelPtr& row, const ChatPtr& chat, bool newMessage,
                                const imrowitems::GiphyGIF& gif) {
  row->gifUrl = gif.url;
  row->gifSize = QSizeF(gif.width, gif.height);
  reloadMessageTable();
  const bool onlyWhenAtBottom = !(newMessage && chat->sender == senderId);
  checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  // The found address goes into the stored payload, so the next load needs no look-up; the
  // payload's other keys (quote, forwarded-from, archive password) stay.
  QJsonObject payload = payloadOf(*chat);
  payload.insert(QStringLiteral("gif_url"), gif.url.toString());
  payload.insert(QStringLiteral("gif_width"), gif.width);
  payload.insert(QStringLiteral("gif_height"), gif.height);
  chat->setText(MiscUtil::dictionaryToString(payload));
  saveRecordText(chat);
}
