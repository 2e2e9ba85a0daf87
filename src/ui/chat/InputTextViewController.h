#pragma once
#include "core/foundation/TextKeys.h"
// A small dialog asking for one line of text: a title, the field, OK and Cancel. The caller sets
// the title and the completions and shows the controller in a window of its choice; either
// button closes that window. OK with an empty field counts as Cancel, so that a host that ends
// its modal run from the completions is never left waiting on a closed window.
#include <QString>
#include <QWidget>
#include <functional>

class CursorButton;
class QLabel;
class QLineEdit;

namespace foundation {
class LayerView;
}

class InputTextViewController : public QWidget {
  Q_OBJECT

 public:
  using SuccessCallback = std::function<void(const QString& text)>;
  using GiveupCallback = std::function<void()>;

  // Interface-text keys of the buttons.
  static inline const QString& kOKTextKey = foundation::textkey::kOk;
  static inline const QString& kCancelTextKey = foundation::textkey::kCancel;

  explicit InputTextViewController(QWidget* parent = nullptr);
  ~InputTextViewController() override;

  const QString& topTitle() const { return topTitle_; }
  // Also shows the title in topLabel.
  void setTopTitle(const QString& title);
  const SuccessCallback& successCallback() const { return successCallback_; }
  void setSuccessCallback(SuccessCallback callback) { successCallback_ = std::move(callback); }
  const GiveupCallback& giveupCallback() const { return giveupCallback_; }
  void setGiveupCallback(GiveupCallback callback) { giveupCallback_ = std::move(callback); }

  QLabel* topLabel() const { return topLabel_; }
  foundation::LayerView* contentView() const { return contentView_; }
  QLineEdit* inputTextField() const { return inputTextField_; }
  CursorButton* rightButton() const { return rightButton_; }
  CursorButton* leftButton() const { return leftButton_; }

  // The fixed look of the children.
  void customUI();

  QSize sizeHint() const override;

 public Q_SLOTS:
  // OK: with text in the field, hands it (unchanged, spaces included) to successCallback and
  // closes the window; with an empty field it does what Cancel does.
  void onRightButton();
  // Cancel (also Esc): calls giveupCallback and closes the window.
  void onLeftButton();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setupUi();
  void closeWindow();

  QString topTitle_;
  SuccessCallback successCallback_;
  GiveupCallback giveupCallback_;

  QLabel* topLabel_ = nullptr;
  foundation::LayerView* contentView_ = nullptr;
  QLineEdit* inputTextField_ = nullptr;
  CursorButton* rightButton_ = nullptr;
  CursorButton* leftButton_ = nullptr;
};
