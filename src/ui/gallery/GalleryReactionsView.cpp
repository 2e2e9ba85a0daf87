/*
 * Paints one rounded badge per reaction entry in a single row from the left. setEntries replaces
 * the list and asks for both a new layout and a repaint; painting reads the list and requests each
 * picture by the entry's type, repainting when one arrives later.
 */
#include "ui/gallery/GalleryReactionsView.h"

#include <QPainter>
#include <QPointer>

#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kPicture = 18;
constexpr double kRadius = 12;
}  // namespace

GalleryReactionsView::GalleryReactionsView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

GalleryReactionsView::~GalleryReactionsView() = default;

void GalleryReactionsView::setEntries(const QList<gallery::ReactionEntry>& entries) {
  entries_ = entries;
  // The width hint depends on the number of entries, so the layout must be told as well as the
  // painter.
  updateGeometry();
  update();
}

QSize GalleryReactionsView::sizeHint() const {
  // Three entries give 3 * (40 + 2) = 126 wide, the gap after the last badge included.
  return {static_cast<int>(entries_.size()) * (kBadgeWidth + kSpacing), kBadgeHeight};
}

void GalleryReactionsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  int x = 0;
  for (const gallery::ReactionEntry& entry : entries_) {
    const QRectF badge(x, 0, kBadgeWidth, kBadgeHeight);
    painter.setPen(entry.self ? QPen(palette::gallerySelection(), 1) : Qt::NoPen);
    painter.setBrush(palette::white(0.15));
    // A 1-pixel pen is centred on its path; the half-pixel inset keeps the outline on whole pixels
    // and inside the badge.
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QPointer<GalleryReactionsView> self(this);
    const QImage picture =
        cells::reactionPictureNamed(cells::smallBarImageNameForType(entry.type.toInt()), [self](const QImage&) {
          if (self) self->update();
        });
    // For the first badge the picture spans 3 to 21 both ways, and the count gets x from 22 to 38.
    const QRectF mark(badge.left() + 3, badge.center().y() - kPicture / 2.0, kPicture, kPicture);
    if (!picture.isNull()) painter.drawImage(mark, picture);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(mark.right() + 1, badge.top(), badge.right() - mark.right() - 3, badge.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, QString::number(entry.count));
    x += kBadgeWidth + kSpacing;
  }
}
