/*
 * Holds and draws one member's round picture: the cached avatar when there is one, otherwise an
 * image made from the initials. An avatar requested through requestAvatar comes back later and is
 * put in place by avatarArrived, if the item still shows that account.
 */
#include "ui/kanban/CardMemberViewItem.h"

#include <QPainter>
#include <QPainterPath>

#include "core/filetransfer/AvatarLoader.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

// Returns true only when initials were drawn for lack of a cached avatar; a null contact leaves
// the item blank and gives false.
bool CardMemberViewItem::setupWithContact(const ContactPtr& contact, double size) {
  setupWithHeight(size);
  image_ = QImage();
  initials_ = false;
  reuseKey_ = contact ? contact->accountName : QString();
  if (!contact) return false;
  setTooltip(contact->searchKey());
  const QImage cached = contact->avatarImage();
  if (!cached.isNull()) {
    image_ = StyleUtil::cropItemImage(cached, QSizeF(size, size));
    return false;
  }
  image_ = StyleUtil::imageWithSize(QSizeF(kInitialsSize, kInitialsSize), contact->accountName, contact->searchKey(),
                                    DefaultStyle::systemFont(kInitialsFontSize));
  initials_ = true;
  return true;
}

bool CardMemberViewItem::avatarArrived(const QString& accountName, const QImage& image) {
  // The item may have been set up for another contact while the avatar was loading; a late answer
  // is then dropped.
  if (image.isNull() || accountName != reuseKey_) return false;
  image_ = image;
  initials_ = false;
  return true;
}

void CardMemberViewItem::requestAvatar(const ContactPtr& contact, std::function<void(const QImage& image)> done) {
  // With a null contact, done is never called.
  if (!contact) return;
  // Cache hits answer on a background queue: every answer is moved to the GUI thread.
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(
      contact->photoKey, [done = std::move(done)](const QImage& image) {
        platform::DispatchQueue::main()->async([done, image] { done(image); });
      });
}

void CardMemberViewItem::paint(QPainter* painter, const QPointF& topLeft) const {
  if (image_.isNull() || size_ <= 0) return;
  const QRectF target(topLeft, QSizeF(size_, size_));
  // save and restore keep the circular clip from affecting whatever is painted next.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addRoundedRect(target, cornerRadius(), cornerRadius());
  painter->setClipPath(circle);
  // The initials image shrinks proportionally into the circle; avatars fill it.
  painter->drawImage(target, image_);
  painter->restore();
}
