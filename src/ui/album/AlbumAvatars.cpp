#include "ui/album/AlbumAvatars.h"

#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "ui/foundation/StyleUtil.h"

namespace albumavatars {

QString initialOf(const QString& displayName) {
  return foundation::avatarInitials(displayName, 1, QString());
}

bool hasPhoto(const Contact& contact) {
  return !contact.photoKey.isEmpty() && contact.photoKey != QLatin1String("0");
}

QImage Avatars::photoOf(const ContactPtr& contact, int side) {
  if (!contact || !hasPhoto(*contact)) return QImage();
  const QString key = contact->accountName + QLatin1Char('\n') + contact->photoKey;
  if (const auto it = photos_.constFind(key); it != photos_.constEnd()) return *it;
  if (asked_.value(key)) return QImage();
  asked_.insert(key, true);
  // The answer may come at once (a cached photo) or later on the GUI thread.
  const QImage now = filetransfer::AvatarLoader::instance().getUserAvatarImage(
      contact->accountName, contact->photoKey, QSize(side, side), contact->displayName,
      [this, key, weakAlive = std::weak_ptr<bool>(alive_)](const QImage& image) {
        if (weakAlive.expired() || image.isNull()) return;
        photos_.insert(key, image);
        if (changed) changed();
      });
  if (!now.isNull()) photos_.insert(key, now);
  return now;
}

void Avatars::paint(QPainter* painter, const QRect& rect, const ContactPtr& contact, int initialPixelSize,
                    bool boldInitial) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect));
  painter->setClipPath(circle);
  const QString account = contact ? contact->accountName : QString();
  painter->fillRect(rect, StyleUtil::getAvatarBGColorByAccountName(account));
  const QImage photo = photoOf(contact, rect.width());
  if (!photo.isNull()) {
    painter->drawImage(rect, photo);
  } else if (contact) {
    QFont font = painter->font();
    font.setPixelSize(initialPixelSize);
    font.setBold(boldInitial);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, initialOf(contact->displayName));
  }
  painter->restore();
}

}  // namespace albumavatars
