/*
 * Paints a tab cell in three layers, background, icon and highlight, so the selection tint lies
 * over the icon. The base class supplies the selected state.
 */
#include "ui/stickers/StickerBottomBarItem.h"

#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerContentItem.h"

namespace {

// The icon keeps a margin inside the 42 x 40 cell, as the strip's icons are drawn.
constexpr int kIconInset = 7;

}  // namespace

StickerBottomBarItem::StickerBottomBarItem(QObject* parent) : StickerCollectionItem(parent) {}

QColor StickerBottomBarItem::hilightColor() const {
  return isSelected() ? palette::inkLine() : QColor(Qt::transparent);
}

void StickerBottomBarItem::prepareForReuse() {
  StickerCollectionItem::prepareForReuse();
  // A pooled cell must not carry the former tab's icon into its next use.
  image = QImage();
}

void StickerBottomBarItem::paint(QPainter& painter, const QRect& rect, qint64 clockMs) {
  painter.fillRect(rect, palette::windowBackground());
  // In a 42 x 40 cell the inset leaves 28 x 26 for the icon.
  paintFitted(painter, image, QRectF(rect).adjusted(kIconInset, kIconInset, -kIconInset, -kIconInset));
  painter.fillRect(rect, hilightColor());
}

std::optional<QCursor> StickerBottomBarItem::cursor() const {
  return QCursor(Qt::PointingHandCursor);
}
