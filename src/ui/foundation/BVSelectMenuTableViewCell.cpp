/*
 * A row with an icon on the left and a title taking the remaining width, inside a painted rounded
 * border. The constructor creates both labels through setupUi, so the setters use them without a
 * check. The pointer becomes a hand while it is over the row.
 */
#include "ui/foundation/BVSelectMenuTableViewCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ViewLayer.h"

namespace {

constexpr qreal kCornerRadius = 8;
constexpr qreal kBorderWidth = 1;
constexpr int kIconSize = 32;

}  // namespace

QString BVSelectMenuTableViewCell::cellReuseIdentifier() {
  // Read from the meta-object, so the identifier follows the class name.
  return QString::fromLatin1(staticMetaObject.className());
}

BVSelectMenuTableViewCell::BVSelectMenuTableViewCell(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BVSelectMenuTableViewCell::~BVSelectMenuTableViewCell() = default;

void BVSelectMenuTableViewCell::setupUi() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->setSpacing(12);

  iconImageView_ = new QLabel(this);
  iconImageView_->setFixedSize(kIconSize, kIconSize);
  iconImageView_->setAlignment(Qt::AlignCenter);
  layout->addWidget(iconImageView_, 0, Qt::AlignVCenter);

  titleLabel_ = new QLabel(this);
  titleLabel_->setFont(DefaultStyle::bodyFont15(QFont::Medium, false));
  QPalette palette = titleLabel_->palette();
  palette.setColor(QPalette::WindowText, DefaultStyle::mainColor());
  titleLabel_->setPalette(palette);
  layout->addWidget(titleLabel_, 1, Qt::AlignVCenter);
}

void BVSelectMenuTableViewCell::setTitle(const QString& title) {
  title_ = title;
  titleLabel_->setText(title);
}

void BVSelectMenuTableViewCell::setIconImage(const QImage& image) {
  iconImage_ = image;
  // A null image also removes the icon set before, which matters when a cell is filled again.
  if (image.isNull()) {
    iconImageView_->clear();
    return;
  }
  // The longer side becomes 32: a 64 by 48 image is shown 32 by 24, centred by the label's
  // alignment.
  iconImageView_->setPixmap(
      QPixmap::fromImage(image).scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void BVSelectMenuTableViewCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  foundation::ViewLayer layer;
  layer.cornerRadius = kCornerRadius;
  layer.borderWidth = kBorderWidth;
  layer.borderColor = DefaultStyle::paleBlueGrayColor();
  // Only the border is drawn, so the background stays whatever lies behind the cell.
  layer.drawBorder(painter, rect());
}

void BVSelectMenuTableViewCell::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setCursor(Qt::PointingHandCursor);
}

void BVSelectMenuTableViewCell::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Goes back to the parent's cursor rather than forcing an arrow.
  unsetCursor();
}
