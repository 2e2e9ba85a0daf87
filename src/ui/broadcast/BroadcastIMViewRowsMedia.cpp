// The broadcast rows with pictures (image, video, GIF) and the late arrival of their pictures,
// which re-lays the table and brings the user's just-sent picture into view.
#include <QJsonObject>
#include <QPointer>

#include "ui/broadcast/BroadcastIMViewRows.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"

using namespace imrowmodels;

namespace {

// Builds the picture rows and prepares for images that arrive after the row is shown. The photo
// and video builders give their item the callback made by pictureArrived; the GIF builder has its
// own, which also stores the repaired text. Both callbacks hold the view and the rows weakly and
// do nothing once either is gone. They reload the table before the scroll check, so that the check
// sees the list with the new picture in it.
QColor maskColor() {
  return StyleUtil::colorWithHex(QString::fromLatin1(BroadcastIMViewRows::kMaskColor));
}

std::optional<RichText> forwardLine(BaseMessageViewController& base, const BroadcastChat& record) {
  const QJsonValue from = payloadOf(record).value(QStringLiteral("forward_from"));
  std::optional<RichText> line = base.createForwardDisplayAttrString(from.isString() ? from.toString() : QString());
  // An empty line becomes no line at all, so the items have a single form of "not forwarded" to
  // handle.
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
    // The lock keeps only the small pointer holder alive, not the rows object behind it. That is
    // enough because callback and destruction both belong to the GUI thread and can't overlap.
    const std::shared_ptr<BroadcastIMViewRows*> rows = alive.lock();
    if (!view || !rows) return;
    (*rows)->context_.reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  };
}

IMMessageUIModelPtr BroadcastIMViewRows::createPhotoUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  // The key has to be there but its value may be empty, so a record whose thumbnail has yet to be
  // filled in still gets its row.
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("image_path"))));
  const imrowitems::PhotoItemValues values =
      chatrowbuild::photoValues(record, payload, {true, maskColor(), {}, forwardLine(context_.baseView(), *record)},
                                pictureArrived(record, live));
  // With no photoItem service set, the row is returned without an item; createUIModelByChat tests
  // for that before it sets the text colour.
  if (imrowitems::services().photoItem) row->item = imrowitems::services().photoItem(values);
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createVideoUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  // videoURLOf chooses the location here as it does in messagesUpdatedMulti, so a later update
  // moves the row from the picked original to the media copy once that is recorded.
  row->item = chatrowbuild::videoItem(
      *row, record, payload, videoURLOf(*record), context_.accountName(),
      {record->sender == context_.accountName(), {}, {}, forwardLine(context_.baseView(), *record)},
      pictureArrived(record, live));
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createGIFUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<BroadcastIMViewRows*> alive = alive_;
  // False only for a live record from the signed-in account, which forces the scroll to the end; a
  // loaded GIF scrolls only if the end is already showing.
  const bool onlyWhenAtBottom = !(live && record->sender == context_.accountName());
  imrowitems::applyGif(row, payloadOf(*record), [view, alive, record, onlyWhenAtBottom](const QString& repaired) {
    const std::shared_ptr<BroadcastIMViewRows*> rows = alive.lock();
    if (!view || !rows) return;
    (*rows)->context_.reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
    // The record is captured strongly, so it is still there when the repair ends. Its text must be
    // set before storeText, which is given nothing but the record.
    record->setText(repaired);
    chatrowbuild::storeText(record);
  });
  return row;
}
