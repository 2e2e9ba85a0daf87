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
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ChatMessageSubject.h"

namespace {

using chatsave::Record;

// The file is read and decoded in the background as a QImage, which, unlike a QPixmap, may be used
// away from the GUI thread. It can be called from any thread, as both steps are queued.
void putImage(const QPointer<BaseMessageViewController>& weakView, const QString& path) {
  platform::DispatchQueue::global()->async([weakView, path] {
    const QImage image(path);
    // A file that does not decode ends here, before the clipboard is cleared.
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([weakView, image] {
      // Once the view has closed, the picture is dropped and the clipboard keeps what it holds.
      if (!weakView) return;
      QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard->clear();
      clipboard->setImage(image);
    });
  });
}

}  // namespace

void ChatMessageSave::copyPictureByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (model) copyPicture(model->tag);
}

void ChatMessageSave::copyPictureByObject(const std::shared_ptr<AlbumMedia>& photo) {
  copyPicture(photo);
}

void ChatMessageSave::copyPictureByObject(const ChatMessageSubject& subject) {
  if (subject.row)
    copyPictureByObject(subject.row);
  else if (subject.photo)
    copyPictureByObject(subject.photo);
}

void ChatMessageSave::copyPictureByObject(const std::shared_ptr<Chat>& chat) {
  copyPicture(chat);
}

void ChatMessageSave::copyPicture(const Record& record) {
  if (!record) return;
  // A missing payload or key gives an empty name, which leads to the download below just as a
  // missing file does.
  const QString name = record->txtDict().value_or(QJsonObject()).value(QStringLiteral("image_path")).toString();
  const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
  QPointer<BaseMessageViewController> weakView(&view_);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    putImage(weakView, path);
    return;
  }
  // A failed download leaves the clipboard as it was.
  chatsave::downloadPhoto(record, [weakView](const QString& stored) {
    // This may run on a download thread; putImage queues its own work, so no switch of thread is
    // needed here.
    if (!stored.isEmpty()) putImage(weakView, stored);
  });
}

void ChatMessageSave::copyCaptionByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag) return;
  const QJsonObject payload = model->tag->txtDict().value_or(QJsonObject());
  // Looked up with constFind, so that a payload without the key can be told from one with an empty
  // caption and leaves the clipboard alone.
  const auto caption = payload.constFind(QStringLiteral("msg"));
  if (caption == payload.constEnd()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(caption->toString());
}
