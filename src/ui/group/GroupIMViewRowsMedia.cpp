// The group rows with pictures: photo, announcement photo, video and GIF, and the late arrival of
// their pictures, which re-lays the table and may bring the user's own new picture into view.
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewRows.h"

using namespace imrowmodels;

namespace {

const QString kExpiredPicture = QStringLiteral("image_expired_alert_message");

}  // namespace

// Makes the callback given to the photo and video builders. Whether to force the scroll is settled
// now and kept in the callback: live and own gives onlyWhenAtBottom = false, the other three
// combinations give true.
imrowitems::ImageLoadDone GroupIMViewRows::pictureArrived(const std::shared_ptr<GroupChat>& record, bool live) {
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<GroupIMViewRows*> alive = alive_;
  // The user's own new picture is always brought into view; others only keep the bottom.
  const bool onlyWhenAtBottom = !(live && isOwn(*record));
  return [view, alive, onlyWhenAtBottom](const QImage&, bool sizeChanged) {
    const std::shared_ptr<GroupIMViewRows*> rows = alive.lock();
    // The picture may come after the view or the rows are gone, so both are checked. A picture
    // that leaves the size as it was needs no new layout and no scroll.
    if (!view || !rows || !sizeChanged) return;
    // Reload first: the scroll has to work with the row heights that include the new picture.
    view->reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  };
}

IMMessageUIModelPtr GroupIMViewRows::createPhotoUIModel(const std::shared_ptr<GroupChat>& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  // Tests for the key alone, so an empty "thumb_path" still makes a row. "image_path" is not
  // required and only feeds the row's file URL.
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("image_path"))));

  imrowitems::PhotoItemValues values = chatrowbuild::photoValues(
      record, payload, {row->isOutgoing, bubbleColor(*record), {}, forwardLine(*record)}, pictureArrived(record, live));
  const auto now = [] { return static_cast<double>(QDateTime::currentSecsSinceEpoch()); };
  // Runs before the item is made because it works on values, from which the item is built. A
  // result means the payload changed and must be written back: setText comes first, since
  // storeText receives nothing but the record.
  if (const std::optional<QJsonObject> cleared = chatrowbuild::findThumbnail(values, payload, now)) {
    // Marked too early: the stored record loses the mark; this row's item keeps what it got.
    record->setText(MiscUtil::dictionaryToString(*cleared));
    chatrowbuild::storeText(record);
  }
  // The item factory may be unset; the row is then returned without an item. The same check guards
  // the announcement photo.
  if (imrowitems::services().photoItem) row->item = imrowitems::services().photoItem(values);
  return row;
}

// Unlike a photo it needs "image_path" and has no thumbnail. The picture comes from the cache at
// once, from disk later, or is replaced by the expired picture. If it is in neither place and not
// marked expired, the item is made without an image.
IMMessageUIModelPtr GroupIMViewRows::createAnnouncePhotoUIModel(const std::shared_ptr<GroupChat>& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("image_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("image_path")));
  row->setFileURL(location);

  imrowitems::PhotoItemValues values;
  values.appliesMediaViewMaskAsOutgoing = row->isOutgoing;
  values.forwardDisplayString = forwardLine(*record);
  values.caption = nonEmptyText(payload, QStringLiteral("msg"));
  const bool expired = markedExpired(payload);
  const QString path = location.toLocalFile();
  const QImage cached = path.isEmpty() ? QImage() : DNMRMediaFileManager::instance().imageFromCacheForKey(path);
  bool readLater = false;
  // The cache goes first, so a picture already decoded is not read again. The file check comes
  // before the expired mark: a marked picture still on disk is shown with maskType 2, and only one
  // that is missing gets the expired picture with maskType 1.
  if (!cached.isNull()) {
    values.image = cached;
    if (expired) values.maskType = 2;
  } else if (!path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    readLater = true;
  } else if (expired) {
    values.image = StyleUtil::getImageByName(kExpiredPicture);
    values.maskType = 1;
  }
  if (imrowitems::services().photoItem) row->item = imrowitems::services().photoItem(values);
  // Started after the item without a picture is in place, because the read replaces that item when
  // it finishes. The other way round, an early answer could be overwritten by the empty item.
  if (readLater) readAnnouncePhoto(row, record, values, path, live);
  return row;
}

// Finishes an announcement photo whose file exists but is not cached. values is a copy that the
// callback completes and turns into a new item. The row is held weakly, so a pending read does not
// keep a removed row alive.
void GroupIMViewRows::readAnnouncePhoto(const IMMessageUIModelPtr& row, const std::shared_ptr<GroupChat>& record,
                                        imrowitems::PhotoItemValues values, const QString& path, bool live) {
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<GroupIMViewRows*> alive = alive_;
  std::weak_ptr<IMMessageUIModel> weakRow = row;
  const bool expired = markedExpired(payloadOf(*record));
  const bool onlyWhenAtBottom = !(live && isOwn(*record));
  // Read and decoded off the GUI thread; only the decoded picture comes back.
  photoloads::readPicture(path, [view, alive, weakRow, values, path, expired, onlyWhenAtBottom](
                                    const QImage& image, const QString& error) mutable {
    const std::shared_ptr<GroupIMViewRows*> rows = alive.lock();
    const IMMessageUIModelPtr shown = weakRow.lock();
    if (!view || !rows || !shown) return;
    // A failed read ends like a missing expired file, with the expired picture and maskType 1,
    // whether or not the payload was marked.
    if (!error.isEmpty()) {
      DLogError("%@", error);
      values.image = StyleUtil::getImageByName(kExpiredPicture);
      values.maskType = 1;
    } else {
      values.image = image;
      // Stored under the same path that createAnnouncePhotoUIModel looks up, so the next build of
      // this row finds it in the cache. A null image is not stored.
      if (!values.image.isNull()) DNMRMediaFileManager::instance().storeImage(values.image, path);
      if (expired) values.maskType = 2;
    }
    if (imrowitems::services().photoItem) shown->item = imrowitems::services().photoItem(values);
    // Reloads in every case, as the item itself was replaced; pictureArrived does so only when the
    // size changed.
    view->reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  });
}

// Needs the "thumb_path" key, while "video_path" may be missing: the row is then still made, with
// whatever location mediaLocation gives for it. The empty values passed to videoItem are the
// bubble and text colours.
IMMessageUIModelPtr GroupIMViewRows::createVideoUIModel(const std::shared_ptr<GroupChat>& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("thumb_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  // Only the stored name inside the media folder is played; the sender's "oriPath" is a path on
  // the machine that sent it and is never opened here.
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("video_path")));
  row->item = chatrowbuild::videoItem(*row, record, payload, location, context_.senderId(),
                                      {row->isOutgoing, {}, {}, forwardLine(*record)}, pictureArrived(record, live));
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createGIFUIModel(const std::shared_ptr<GroupChat>& record, bool live) {
  if (!record) return nullptr;
  // No payload key is checked here, so a non-null GIF record always gets a row; applyGif is given
  // the row and the payload to fill it from.
  IMMessageUIModelPtr row = headerRow(record, false);
  QPointer<BaseMessageViewController> view(&context_.baseView());
  std::weak_ptr<GroupIMViewRows*> alive = alive_;
  const bool onlyWhenAtBottom = !(live && isOwn(*record));
  // Called with a repaired message text. The record is captured strongly because that text is set
  // on it and then stored. When the view or the rows are gone, the callback returns before either
  // step.
  imrowitems::applyGif(row, payloadOf(*record), [view, alive, record, onlyWhenAtBottom](const QString& repaired) {
    const std::shared_ptr<GroupIMViewRows*> rows = alive.lock();
    if (!view || !rows) return;
    view->reloadMessageTable();
    (*rows)->context_.checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
    record->setText(repaired);
    chatrowbuild::storeText(record);
  });
  return row;
}
