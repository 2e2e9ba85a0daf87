#pragma once
// The round check box of the settings pages: "icon_sign_radiobutton_off" when off,
// "icon_login_radiobutton_on" when on. A click flips it first, then clicked() fires.
#include <QPushButton>

class PrivacyCheckBox : public QPushButton {
  Q_OBJECT

 public:
  explicit PrivacyCheckBox(QWidget* parent = nullptr);
  // The image name shown now.
  QString imageName() const;

 private:
  void updateImage();
};
