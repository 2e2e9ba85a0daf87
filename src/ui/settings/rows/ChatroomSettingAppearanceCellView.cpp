/*
 * Builds a row of texts, a rounded wallpaper preview and a chevron, and passes clicks to the
 * owner's callbacks. setupWallpaperImage scales a picture, then roundedPreview cuts its middle to
 * the preview size and rounds the corners. The remove button sits on top of the preview and
 * reports through closeBtnPressed, whereas a left release elsewhere in the row reports through
 * rowPressed.
 */
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/settings/rows/SettingRowLabels.h"

namespace {

constexpr int kPreviewWidth = 96;
constexpr int kPreviewHeight = 64;
constexpr int kPreviewRadius = 12;

// The middle of the picture, as large as the preview, clipped to its rounded corners.
QPixmap roundedPreview(const QImage& fitted) {
  const QSize box(kPreviewWidth, kPreviewHeight);
  // Cuts the surplus equally from both sides: a 128 by 64 picture is copied from x = 16, losing 16
  // pixels left and right.
  const QImage image =
      fitted.copy((fitted.width() - box.width()) / 2, (fitted.height() - box.height()) / 2, box.width(), box.height());
  QPixmap out(image.size());
  // A new pixmap has undefined content; the transparent fill keeps the corners outside the clip
  // path see-through.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())), kPreviewRadius, kPreviewRadius);
  painter.setClipPath(path);
  painter.drawImage(0, 0, image);
  return out;
}

}  // namespace

ChatroomSettingAppearanceCellView::ChatroomSettingAppearanceCellView(QWidget* parent) : DefaultTableCellView(parent) {
  setCursor(Qt::PointingHandCursor);
  const settingrows::TextRow row = settingrows::makeTextRow(this, true);
  contentView = row.contentView;
  QHBoxLayout* layout = row.layout;
  titleLabel = row.title;
  titleLabel->setText(foundation::localized(QStringLiteral("title_settingAppearance")));
  wallPaperLabel = row.detail;
  wallPaperLabel->setText(foundation::localized(QStringLiteral("Chat Wallpaper")));
  wallPaperLabel->adjustSize();
  bgImgView = new QLabel(contentView);
  bgImgView->setFixedSize(kPreviewWidth, kPreviewHeight);
  bgImgView->setAlignment(Qt::AlignCenter);
  layout->addWidget(bgImgView, 0, Qt::AlignVCenter);
  closeBtn = new QPushButton(bgImgView);
  closeBtn->setFlat(true);
  closeBtn->setCursor(Qt::PointingHandCursor);
  closeBtn->setIcon(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("button_icon_basic_dark_xmark_default_14_light"))));
  closeBtn->setStyleSheet(
      QStringLiteral("QPushButton { border: none; border-radius: 9px; background: #" DNMR_HEX_WHITE_BUTTON
                     "; color: #" DNMR_HEX_MAIN_TEXT "; }"));
  // The button is in no layout, so its place is fixed: x runs from 74 to 92, leaving 4 pixels to
  // the right edge and 4 above. The style's 9 pixel radius is half of its size, which makes it
  // round.
  closeBtn->setGeometry(kPreviewWidth - 22, 4, 18, 18);
  // The flag is read here only once, when it is still false; setting it later does not show the
  // button.
  closeBtn->setHidden(!showCloseBtn);
  arrowBtnView = new QWidget(contentView);
  arrowBtnView->setFixedSize(16, 16);
  arrowImgView = new QLabel(arrowBtnView);
  arrowImgView->setGeometry(0, 0, 16, 16);
  settingrows::showImage(arrowImgView, QStringLiteral("icon_chevron_right_pimary_regular_16_light"));
  layout->addWidget(arrowBtnView, 0, Qt::AlignVCenter);
  connect(closeBtn, &QPushButton::clicked, this, [this] { onCloseBtn(); });
}

void ChatroomSettingAppearanceCellView::setupWallpaperImage(const QImage& image) {
  const QImage fitted =
      image.isNull() ? QImage() : StyleUtil::getResizeImageScaleCenter(image, QSizeF(bgImgView->size()));
  bgImgView->setPixmap(fitted.isNull() ? QPixmap() : roundedPreview(fitted));
}

void ChatroomSettingAppearanceCellView::onCloseBtn() {
  if (closeBtnPressed) closeBtnPressed();
}

// Both callbacks, the texts and the width are kept, so a reused row still calls the old handlers
// until the owner replaces them.
void ChatroomSettingAppearanceCellView::prepareForReuse() {
  bgImgView->setPixmap(QPixmap());
  showCloseBtn = false;
  closeBtn->hide();
}

void ChatroomSettingAppearanceCellView::setContentBottom(int points) {
  QMargins margins = layout()->contentsMargins();
  margins.setBottom(points);
  layout()->setContentsMargins(margins);
}

void ChatroomSettingAppearanceCellView::setWidthConstraint(int width) {
  setFixedWidth(width);
}

void ChatroomSettingAppearanceCellView::mouseReleaseEvent(QMouseEvent* event) {
  DefaultTableCellView::mouseReleaseEvent(event);
  // The release must lie inside the row, so pressing and then dragging out cancels the choice. The
  // remove button handles its own mouse events, so clicking it does not choose the row.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && rowPressed) rowPressed();
}
