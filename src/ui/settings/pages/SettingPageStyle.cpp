/*
 * Draws the check buttons and labels that the settings pages have in common. A button's picture
 * follows its check state through the toggled signal, while showImage() lets a page set the
 * picture directly.
 */
#include "ui/settings/pages/SettingPageStyle.h"

#include <QMouseEvent>
#include <QPixmap>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace settingspages {

namespace {
// Changes a copy of the widget's own font, so its family stays. The size is in pixels, not points.
void setFont15(QWidget* widget, bool bold) {
  QFont font = widget->font();
  font.setPixelSize(15);
  font.setBold(bold);
  widget->setFont(font);
}
}  // namespace

SettingCheckButton::SettingCheckButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
  setCheckable(true);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setFont15(this, false);
  setIconSize(QSize(16, 16));
  setStyleSheet(
      QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; "
                     "color: #" DNMR_HEX_SECONDARY_TEXT "; padding: 2px 0px; }"));
  connect(this, &QPushButton::toggled, this, [this] { updateImage(); });
  // No toggled signal comes before the first change, so the unticked image is set here.
  updateImage();
}

// Leaves the check state alone. On a button that is still checkable, the next toggle replaces this
// image.
void SettingCheckButton::showImage(const QString& name) {
  imageName_ = name;
  setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(name))));
}

void SettingCheckButton::updateImage() {
  showImage(isChecked() ? kRadioOn : kRadioOff);
}

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  // Reports on the press, not the release, and for the left button only.
  if (event->button() == Qt::LeftButton) Q_EMIT clicked();
  QLabel::mousePressEvent(event);
}

void styleHeading(QLabel* label) {
  setFont15(label, true);
  widgetcolors::setTextColor(label, palette::mainText());
  label->setWordWrap(true);
}

void styleGrey(QLabel* label) {
  setFont15(label, false);
  widgetcolors::setTextColor(label, palette::secondaryText());
  label->setWordWrap(true);
}

}  // namespace settingspages

namespace settingspages {

// Priority 101 constructs these before static objects of default priority, whose constructors may
// then use the names.
[[gnu::init_priority(101)]] const QString kRadioOff = QStringLiteral("icon_sign_radiobutton_off");
[[gnu::init_priority(101)]] const QString kRadioOn = QStringLiteral("icon_login_radiobutton_on");

}  // namespace settingspages
