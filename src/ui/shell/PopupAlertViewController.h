#pragma once
#include "core/foundation/TextKeys.h"
// The content of the standard alert: an optional bold title, a plain or rich-text message and
// either one OK button (type 0), yes and no (type 1) or a red delete button and cancel (type 2;
// any other non-zero type behaves as 2). Openers set the type, texts and button block before the
// window is shown, since the content reads them when it appears; a press calls the block with
// the button's index (0 OK, yes or delete; 1 no or cancel). Main thread only.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class BVStyleButton;
class QAbstractButton;
class QLabel;

class PopupAlertViewController : public QWidget {
  Q_OBJECT

 public:
  enum AlertType : qint32 { kAlertTypeOK = 0, kAlertTypeYesNo = 1, kAlertTypeDelete = 2 };
  using ButtonBlock = std::function<void(PopupAlertViewController* alert, qint32 index)>;

  // Interface-text keys of the default button titles.
  static inline const QString& kOKTextKey = foundation::textkey::kOk;
  static inline const QString kYesTextKey = QStringLiteral("btn_yes");
  static inline const QString kNoTextKey = QStringLiteral("btn_no");
  static inline const QString kDeleteTextKey = QStringLiteral("Delete");
  static inline const QString& kCancelTextKey = foundation::textkey::kCancel;

  // The message label's height that the window as laid out holds; a taller one grows the window.
  static constexpr int kMessageHeightInLayout = 75;
  // The width of a grown window.
  static constexpr int kGrownWindowWidth = 380;
  // The width the message wraps at.
  static constexpr int kMessageWidth = 332;

  explicit PopupAlertViewController(QWidget* parent = nullptr);
  ~PopupAlertViewController() override;

  qint32 type() const { return type_; }
  void setType(qint32 type) { type_ = type; }
  const ButtonBlock& onButtonTouchUpInside() const { return onButtonTouchUpInside_; }
  void setOnButtonTouchUpInside(ButtonBlock block) { onButtonTouchUpInside_ = std::move(block); }

  // A null text is "no title"; an empty one hides the title label as well.
  const QString& alertTitle() const { return alertTitle_; }
  void setAlertTitle(const QString& title) { alertTitle_ = title; }
  // Shown as plain text (a null text leaves the label as it is).
  const QString& alertMsg() const { return alertMsg_; }
  void setAlertMsg(const QString& message) { alertMsg_ = message; }
  // Rich text (Qt's HTML subset); wins over alertMsg. Only texts the program composes, never
  // outside input, belong here.
  const std::optional<QString>& alertAttributeMsg() const { return alertAttributeMsg_; }
  void setAlertAttributeMsg(const std::optional<QString>& message) { alertAttributeMsg_ = message; }
  // Titles of the first and second button in place of the type's defaults (null: the default).
  const QString& customButtonTitle0() const { return customButtonTitle0_; }
  const QString& customButtonTitle1() const { return customButtonTitle1_; }
  void setConfirmButtonTitleButton0(const QString& button0, const QString& button1);

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* alertLabel() const { return alertLabel_; }
  BVStyleButton* okButton() const { return okButton_; }
  BVStyleButton* yesButton() const { return yesButton_; }
  BVStyleButton* noButton() const { return noButton_; }

  // The fixed look of the labels.
  void customUI();
  // Fills the labels and buttons from the properties; the window calls it as it is shown.
  void viewWillAppear();
  // Grows the window for a long message; the window calls it once it is shown and laid out.
  void viewDidAppear();
  // The message label's height at its wrapping width.
  int messageLabelHeight() const;
  // The growing rule: above kMessageHeightInLayout the window becomes kGrownWindowWidth wide and
  // the label's height + 127 high, keeping its origin; otherwise it keeps its size.
  void growWindowForMessageHeight(int labelHeight);

 public Q_SLOTS:
  // Calls the block, when set, with this controller and the button's index.
  void buttonAction(QAbstractButton* button);

 private:
  void setupUi();

  qint32 type_ = kAlertTypeOK;
  ButtonBlock onButtonTouchUpInside_;
  QString alertTitle_;
  QString alertMsg_;
  std::optional<QString> alertAttributeMsg_;
  QString customButtonTitle0_;
  QString customButtonTitle1_;

  QLabel* titleLabel_ = nullptr;
  QLabel* alertLabel_ = nullptr;
  BVStyleButton* okButton_ = nullptr;
  BVStyleButton* yesButton_ = nullptr;
  BVStyleButton* noButton_ = nullptr;
};
