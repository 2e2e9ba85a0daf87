/*
 * Shows one file as a rounded card and passes clicks on it to a delegate. The setters store what
 * is to be shown and request a repaint, and paintEvent draws it. Two transparent child buttons
 * take the clicks, one over the card and a smaller one on top for removal. Painting and button
 * placement both start from the same card rectangle, so a change to it moves everything together.
 */
#include "ui/posts/BVEditFileTableCellView.h"

#include <QPainter>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostPaintTools.h"

namespace {
constexpr int kCornerInsetY = 4;
constexpr int kIconSide = 36;
constexpr int kCloseSide = 24;
constexpr int kPadding = 12;

}  // namespace

// Both buttons are flat, borderless and without focus, so the painted card shows through and a
// click does not take the keyboard focus from another field.
BVEditFileTableCellView::BVEditFileTableCellView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  fullButton_ = new CursorButton(this);
  fullButton_->setFlat(true);
  fullButton_->setFocusPolicy(Qt::NoFocus);
  fullButton_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  closeButton_ = new CursorButton(this);
  closeButton_->setFlat(true);
  closeButton_->setFocusPolicy(Qt::NoFocus);
  closeButton_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  closeButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QStringLiteral("icon_momentsearch_cancel"), kCloseSide)));
  closeButton_->setIconSize(QSize(kCloseSide, kCloseSide));
  closeButton_->setFixedSize(kCloseSide, kCloseSide);
  connect(closeButton_, &QAbstractButton::clicked, this, [this] { onCloseButton(); });
  connect(fullButton_, &QAbstractButton::clicked, this, [this] { onFullButton(); });
  setMinimumHeight(cellNeedHeight());
}

void BVEditFileTableCellView::setFile(const QString& fileName, qint64 sizeBytes) {
  setFileIcon(StyleUtil::getFileIcon2FromFileName(fileName));
  setFileName(fileName);
  setFileSizeText(StyleUtil::getfileSizeString(sizeBytes));
}

void BVEditFileTableCellView::setFileIcon(const QImage& icon) {
  fileIcon_ = icon;
  update();
}

// The tooltip carries the full name, since the painted one may be shortened.
void BVEditFileTableCellView::setFileName(const QString& name) {
  fileName_ = name;
  fullButton_->setToolTip(foundation::plainToolTip(name));
  update();
}

void BVEditFileTableCellView::setFileSizeText(const QString& text) {
  fileSizeText_ = text;
  update();
}

// Without a delegate the click does nothing. The row does not remove itself; that is left to the
// delegate.
void BVEditFileTableCellView::onCloseButton() {
  if (delegate) delegate->editFileTableView_tapCloseButton(*this);
}

void BVEditFileTableCellView::onFullButton() {
  if (delegate) delegate->editFileTableView_tapFullButton(*this);
}

// At the row height of 64 the card is 56 high, with 4 pixels free above and below.
QRect BVEditFileTableCellView::cornerRect() const {
  return rect().adjusted(0, kCornerInsetY, 0, -kCornerInsetY);
}

// In a row 300 wide the name starts at 12 + 36 + 10 = 58 and its right limit is 299 - 12 - 24 - 8
// = 255, leaving 197 pixels.
QRect BVEditFileTableCellView::nameRect() const {
  const QRect corner = cornerRect();
  const int left = corner.left() + kPadding + kIconSide + 10;
  // The name keeps clear of the remove button, shown or not, so it never runs under it.
  const int right = corner.right() - kPadding - kCloseSide - 8;
  // In a very narrow row the limit can fall left of the start; the width then stays at 0 instead
  // of going negative.
  return QRect(left, corner.center().y() - 19, std::max(0, right - left), 20);
}

// Measures with the same font size that paintEvent uses, so the shortened name fits the painted
// rectangle.
QString BVEditFileTableCellView::shownFileName() const {
  return QFontMetrics(pixelFont(15)).elidedText(fileName_, Qt::ElideMiddle, nameRect().width());
}

void BVEditFileTableCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRect corner = cornerRect();
  // The remove button lies above the full-row button, so its click is its own.
  fullButton_->setGeometry(corner);
  // QRect::right() is the last pixel inside, hence the + 1: with the card ending at 299 the button
  // covers 264 to 287 and leaves 12 pixels.
  closeButton_->move(corner.right() - kPadding - kCloseSide + 1, corner.center().y() - kCloseSide / 2);
  closeButton_->raise();
}

void BVEditFileTableCellView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect corner = cornerRect();
  painter.setPen(QPen(palette::selectedBackground(), 1));
  painter.setBrush(palette::windowBackground());
  // The half pixel inset centres the 1 pixel border on whole pixels, so it stays sharp and inside
  // the card.
  painter.drawRoundedRect(QRectF(corner).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  if (!fileIcon_.isNull())
    painter.drawImage(QRectF(corner.left() + kPadding, corner.center().y() - kIconSide / 2.0, kIconSide, kIconSide),
                      fileIcon_);
  const QRect name = nameRect();
  painter.setFont(pixelFont(15));
  painter.setPen(palette::mainText());
  painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, shownFileName());
  const QFont sizeFont = pixelFont(12);
  painter.setFont(sizeFont);
  painter.setPen(palette::secondaryText());
  // Placed from the name's rectangle, so the size line follows it: a name ending at 31 puts the
  // size at 34.
  const QRect size(name.left(), name.bottom() + 3, name.width(), 16);
  painter.drawText(size, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(sizeFont).elidedText(fileSizeText_, Qt::ElideMiddle, size.width()));
}
