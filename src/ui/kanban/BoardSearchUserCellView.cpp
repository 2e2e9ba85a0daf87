/*
 * Binds one contact to a reusable row item and paints it by hand. setContact stores the name and
 * account and draws an initials picture; requestAvatar then asks for the photo, and the caller
 * passes the reply to avatarArrived, which compares accounts before replacing the picture. Nothing
 * here schedules a repaint, so the owner must repaint after each change.
 */
#include "ui/kanban/BoardSearchUserCellView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchTexts.h"
#include "ui/kanban/CardMemberViewItem.h"

BoardSearchUserCellView::BoardSearchUserCellView() {
  setIsSelectedStyle(false);
}

void BoardSearchUserCellView::setContact(const ContactPtr& contact, bool selected) {
  contact_ = contact;
  // A null contact leaves the name and account empty, and avatarArrived then refuses every photo.
  name_ = contact ? contact->searchKey() : QString();
  reuseKey_ = contact ? contact->accountName : QString();
  photo_ = false;
  avatar_ = StyleUtil::imageWithSize(QSizeF(avatarSize(), avatarSize()), reuseKey_, name_,
                                     DefaultStyle::systemFont(kInitialsFontSize));
  setIsSelectedStyle(selected);
}

void BoardSearchUserCellView::requestAvatar(
    std::function<void(const QString& accountName, const QImage& image)> done) const {
  // Without a contact or photo key `done` is never called, so a caller must not wait for it.
  if (!contact_ || contact_->photoKey.isEmpty()) return;
  // The account name is captured by value now, so a late reply still names the person asked for
  // after the item was bound to another.
  CardMemberViewItem::requestAvatar(
      contact_, [done = std::move(done), name = reuseKey_](const QImage& image) { done(name, image); });
}

bool BoardSearchUserCellView::avatarArrived(const QString& accountName, const QImage& image) {
  if (image.isNull() || reuseKey_.isEmpty() || accountName != reuseKey_) return false;
  avatar_ = image;
  photo_ = true;
  return true;
}

void BoardSearchUserCellView::setIsSelectedStyle(bool selected) {
  isSelectedStyle_ = selected;
}

void BoardSearchUserCellView::paint(QPainter* painter, const QRectF& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF ring(rect.left() + kLeading, rect.center().y() - kRingSize / 2, kRingSize, kRingSize);
  if (isSelectedStyle_) {
    const QList<QColor> colors = StyleUtil::getGradientColorArray();
    QLinearGradient gradient(ring.topLeft(), ring.bottomLeft());
    // Spreads the colours evenly from top to bottom: three land at 0, 0.5 and 1. A single colour
    // takes 0, which avoids dividing by zero.
    for (int i = 0; i < colors.size(); ++i)
      gradient.setColorAt(colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors.at(i));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(ring);
  }
  const double size = avatarSize();
  const QRectF avatar(ring.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
  if (!avatar_.isNull()) {
    QPainterPath circle;
    circle.addEllipse(avatar);
    // The inner save and restore confine the circular clip to the photo; otherwise the name and
    // check mark would be clipped too.
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(avatar, avatar_);
    painter->restore();
  }
  const double checkRight = rect.right() - kLeading;
  const double textLeft = ring.right() + 12;
  // Room for the check mark is kept even when it is not shown, so the name does not shift. In a
  // row 300 wide starting at 0 the text runs from 68 to 252. A very narrow row gives width 0
  // instead of a negative one.
  const QRectF text(textLeft, rect.top(), std::max(0.0, checkRight - kCheckSize - 12 - textLeft), rect.height());
  const QFont font = DefaultStyle::systemFont(kNameFontSize);
  painter->setFont(font);
  painter->setPen(StyleUtil::colorWithHex(kanbansearch::kTitleColor));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(font).elidedText(name_, Qt::ElideRight, text.width()));
  if (isSelectedStyle_) {
    static const QPixmap check = StyleUtil::getPixmapByName(kanbansearch::kCheckboxOnImage, int(kCheckSize));
    painter->drawPixmap(QRectF(checkRight - kCheckSize, rect.center().y() - kCheckSize / 2, kCheckSize, kCheckSize),
                        check, QRectF(check.rect()));
  }
  painter->restore();
}
