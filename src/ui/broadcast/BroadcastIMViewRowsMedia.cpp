// The broadcast rows with pictures (image, video, GIF) and the late arrival of their pictures,
// which re-lays the table and brings the user's just-sent picture into view.
#include <QJsonObject>
#include <QPointer>

#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastIMViewRows.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"

using namespace imrowmodels;

namespace {

QColor maskColor() {
  return StyleUtil::colorWithHex(QString::fromLatin1(BroadcastIMViewRows::kMaskColor));
}

std::optional<RichText> forwardLine(BaseMessageViewController& base, const BroadcastChat& record) {
  const QJsonValue from = payloadOf(record).value(QStringLiteral("forward_from"));
  std::optional<RichText> line = base.createForwardDisplayAttrString(from.isString() ? from.toString() : QString());
  if (line && line->isEmpty()) return std::nullopt;
  return line;
}

}  // namespace

imrowitems::ImageLoadDone BroadcastIMViewRows::pictureArrived(const BroadcastChatPtr& record, bool live) {
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<BroadcastIMViewRows*> alive = alive_;
  // The picture the user has just sent is always brought into view; loaded ones only keep the end.
  const bool onlyWhenAtBottom = !(live && record->sender == context_.accountName());
  return [view, alive, onlyWhenAtBottom](const QImage&, bool) {
    const std::shared_ptr<BroadcastIMViewRows*> rows = alive.lock();
    if (!view || !rows) return;
    (*rows)->context_.reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  };
}

IMMessageUIModelPtr BroadcastIMViewRows::createPhotoUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("image_path"))));
  imrowitems::PhotoItemValues values;
  values.mediaInfo = payload;
  values.messageData = record;
  values.messageDate = shownDate(*record);
  values.imageSize = announcedSize(payload);
  values.appliesMediaViewMaskAsOutgoing = true;
  values.maskColor = maskColor();
  values.forwardDisplayString = forwardLine(context_.baseView(), *record);
  values.caption = nonEmptyText(payload, QStringLiteral("msg"));
  values.imageLoadDone = pictureArrived(record, live);
  if (imrowitems::services().photoItem) row->item = imrowitems::services().photoItem(values);
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createVideoUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  if (const std::optional<QSizeF> size = announcedSize(payload)) row->imageSize = *size;
  row->setFileURL(videoURLOf(*record));
  row->videoDuration = static_cast<int>(number(payload, QStringLiteral("video_duration")));
  row->fileSize = static_cast<qint64>(number(payload, QStringLiteral("video_size")));
  imrowitems::VideoItemValues values;
  values.mediaInfo = payload;
  values.messageData = record;
  values.messageDate = shownDate(*record);
  values.videoDuration = row->videoDuration;
  values.fileSize = row->fileSize;
  values.imageSize = row->imageSize;
  values.fileURL = row->fileURL();
  values.senderId = context_.accountName();
  values.forwardDisplayString = forwardLine(context_.baseView(), *record);
  values.appliesMediaViewMaskAsOutgoing = record->sender == context_.accountName();
  values.imageLoadDone = pictureArrived(record, live);
  if (imrowitems::services().videoItem) row->item = imrowitems::services().videoItem(values);
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createGIFUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<BroadcastIMViewRows*> alive = alive_;
  const bool onlyWhenAtBottom = !(live && record->sender == context_.accountName());
  imrowitems::applyGif(row, payloadOf(*record), [view, alive, record, onlyWhenAtBottom](const QString& repaired) {
    const std::shared_ptr<BroadcastIMViewRows*> rows = alive.lock();
    if (!view || !rows) return;
    (*rows)->context_.reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
    record->setText(repaired);
    const BroadcastChatPtr copy = record->copy();
    platform::DispatchQueue::global()->async([copy] { copy->updateText(); });
  });
  return row;
}
