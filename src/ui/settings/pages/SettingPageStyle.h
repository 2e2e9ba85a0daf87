#pragma once
// What the settings pages share: their check boxes that show the program's radio images, their
// heading and grey labels, and a label that reports its clicks.
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace settingspages {

extern const QString kRadioOff;
extern const QString kRadioOn;

// A two-state button drawing "icon_sign_radiobutton_off" unticked and
// "icon_login_radiobutton_on" ticked (or an explicit image set with showImage), its title in the
// 15-pt system font, left-aligned, in "8D92A6".
class SettingCheckButton : public QPushButton {
  Q_OBJECT

 public:
  explicit SettingCheckButton(const QString& title, QWidget* parent = nullptr);
  // The image name the button shows now.
  const QString& imageName() const { return imageName_; }
  // Shows the named image whatever the state (the radio options of the chat page).
  void showImage(const QString& name);

 private:
  void updateImage();
  QString imageName_;
};

// A text field whose mouse press is reported through clicked().
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Bold 15 pt "03071A".
void styleHeading(QLabel* label);
// 15 pt "8D92A6", wrapping.
void styleGrey(QLabel* label);

}  // namespace settingspages
