// What the broadcast list decides for the input bar's tools: a kept capture, a sticker or a GIF
// chosen in the sticker window go to every member; the view behind that window catches clicks.
#include <QImage>

#include "core/foundation/Log.h"
#include "ui/broadcast/BroadcastInputTools.h"

#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/broadcast/BroadcastSource.h"

void BroadcastSource::composeSendPicture(const QImage& image) {
  view_.sending().sendImageMessageWithImage(image);
}

void BroadcastSource::composeSendSticker(const imrowitems::RowSticker& sticker) {
  if (const std::optional<QJsonObject> info = broadcastsend::stickerInfo(sticker))
    view_.sending().sendStickerMessageWithInfo(*info);
  else
    DLogInfo("%s sticker without set or id not sent", "onSelectSticker");
}

void BroadcastSource::composeSendGIF(const QString& gifId) {
  view_.inputTools().didTapGiphyKey(gifId);
}

void BroadcastSource::composeStickerWindowShown() {
  if (!view_.stickerBackView) return;
  view_.stickerBackView->setGeometry(view_.rect());
  view_.stickerBackView->show();
  view_.stickerBackView->raise();
}

void BroadcastSource::composeStickerWindowGone() {
  if (view_.stickerBackView) view_.stickerBackView->hide();
}
