// Copying a message's picture or caption to the clipboard. A picture not stored yet is downloaded
// first; files are read off the GUI thread and the clipboard is written on it.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPointer>

#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewSave.h"

namespace {

using imsave::Record;

void putImage(const QPointer<IMViewController>& weakView, const QString& path) {
  platform::DispatchQueue::global()->async([weakView, path] {
    const QImage image(path);
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([weakView, image] {
      if (!weakView) return;
      QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard->clear();
      clipboard->setImage(image);
    });
  });
}

}  // namespace

void IMViewSave::copyPictureByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (model) copyPicture(model->tag);
}

void IMViewSave::copyPictureByObject(const std::shared_ptr<AlbumMedia>& photo) {
  copyPicture(photo);
}

void IMViewSave::copyPictureByObject(const std::shared_ptr<Chat>& chat) {
  copyPicture(chat);
}

void IMViewSave::copyPicture(const Record& record) {
  if (!record) return;
  const QString name = record->txtDict().value_or(QJsonObject()).value(QStringLiteral("image_path")).toString();
  const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
  QPointer<IMViewController> weakView(&view_);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    putImage(weakView, path);
    return;
  }
  // A failed download leaves the clipboard as it was.
  imsave::downloadPhoto(record, [weakView](const QString& stored) {
    if (!stored.isEmpty()) putImage(weakView, stored);
  });
}

void IMViewSave::copyCaptionByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag) return;
  const QJsonObject payload = model->tag->txtDict().value_or(QJsonObject());
  const auto caption = payload.constFind(QStringLiteral("msg"));
  if (caption == payload.constEnd()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(caption->toString());
}
