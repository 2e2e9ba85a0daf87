/*
 * A checkable flat button shows its state as an icon, or as a text glyph when the image lookup
 * gives a null image.
 */
#include "ui/settings/privacy/PrivacyCheckBox.h"

#include "ui/foundation/StyleUtil.h"

PrivacyCheckBox::PrivacyCheckBox(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(20, 20);
  setIconSize(QSize(18, 18));
  setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // toggled fires for setChecked as well as for clicks, so the picture also follows values set
  // from code.
  connect(this, &QPushButton::toggled, this, [this] { updateImage(); });
  updateImage();
}

QString PrivacyCheckBox::imageName() const {
  return isChecked() ? QStringLiteral("icon_login_radiobutton_on") : QStringLiteral("icon_sign_radiobutton_off");
}

void PrivacyCheckBox::updateImage() {
  const QImage image = StyleUtil::getImageByName(imageName());
  if (!image.isNull()) {
    setIcon(QIcon(QPixmap::fromImage(image)));
    setText(QString());
  } else {
    setIcon(QIcon());
    setText(isChecked() ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
  }
}
