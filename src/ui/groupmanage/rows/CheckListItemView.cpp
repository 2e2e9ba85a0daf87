/*
 * Lays a transparent button over a box image and a wrapping title, so a click on either one
 * reaches onFullBtn(). That flips isChecked, redraws through updateCheckImage() and then calls the
 * owner's closure if one is set. Code that sets isChecked directly has to take the redraw step
 * itself.
 */
#include "ui/groupmanage/rows/CheckListItemView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {
const QString kCheckOn = QStringLiteral("button_control_checkbox_on");
const QString kCheckOff = QStringLiteral("button_control_checkbox_off");
constexpr int kBoxSize = 20;
}  // namespace

CheckListItemView::CheckListItemView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(8);
  checkImgView = new QLabel(this);
  checkImgView->setFixedSize(kBoxSize, kBoxSize);
  // Top alignment keeps the box beside the first line when the title wraps.
  layout->addWidget(checkImgView, 0, Qt::AlignTop);
  titleLabel = new QLabel(this);
  QFont font = titleLabel->font();
  font.setPixelSize(14);
  font.setWeight(QFont::Normal);
  titleLabel->setFont(font);
  widgetcolors::setTextColor(titleLabel, palette::mainText());
  titleLabel->setWordWrap(true);
  // A placeholder every owner replaces.
  titleLabel->setText(QStringLiteral("desc_send_read_receipts"));
  layout->addWidget(titleLabel, 1);
  // The button is not in the layout, where it would take space of its own; resizeEvent() gives it
  // the full area.
  fullBtn = new CursorButton(this);
  fullBtn->setFlat(true);
  fullBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  connect(fullBtn, &QPushButton::clicked, this, &CheckListItemView::onFullBtn);
  showImage(kCheckOff);
}

CheckListItemView::~CheckListItemView() = default;

void CheckListItemView::updateCheckImage() {
  showImage(isChecked ? kCheckOn : kCheckOff);
}

void CheckListItemView::onFullBtn() {
  isChecked = !isChecked;
  updateCheckImage();
  if (fullBtnPressed) fullBtnPressed();
}

void CheckListItemView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fullBtn->setGeometry(rect());
  fullBtn->raise();
}

void CheckListItemView::showImage(const QString& name) {
  // The name is kept even when no image is found and the box stays empty. A 40 x 20 image is drawn
  // at 20 x 10, keeping its shape.
  imageName_ = name;
  const QImage image = StyleUtil::getImageByName(name);
  checkImgView->setPixmap(image.isNull() ? QPixmap()
                                         : QPixmap::fromImage(image).scaled(kBoxSize, kBoxSize, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation));
}
