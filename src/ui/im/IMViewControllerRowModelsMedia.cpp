// The rows of photo, video and GIF messages: their items' values, the late size change of a
// thumbnail, the too-early expiry mark of a photo and the GIF look-up of a row without address.
#include <QPointer>

#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/im/IMViewController.h"

using namespace imrowmodels;

void IMViewController::saveRecordText(const ChatPtr& chat) {
  chatrowbuild::storeText(chat);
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
