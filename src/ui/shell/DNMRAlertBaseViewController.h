#pragma once
// The base of the program's view controllers: the standard alert and three forms of
// confirmation, a dimming progress mask with a spinner, another view controller shown in a
// custom-title window, the captcha window and the picker of a custom message lifetime.
//
// Alerts, confirmations and the captcha run as application-modal windows. At most one is up per
// controller: a request made while one is up is dropped, and its callback is never called.
// Showing returns at once; a confirmation answers later through its callback with the pressed
// button's index (0 the first button: yes, delete or button 0; 1 the second). Callbacks hold this
// controller weakly and do nothing once it is gone.
//
// The lifetime picker is application-modal too, with its confirmation on top of it. A subclass
// that offers a custom lifetime overrides confirmedToUpdateDeleteTimer(), stores the lifetime and
// calls closeSelectionOptionViewController(); once that returns, no window is modal any more.
//
// Subclasses that replace showAlert(message) should add `using DNMRAlertBaseViewController::
// showAlert;` so that the two-text form stays visible; that form always goes through the
// one-text form. Main thread only.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class BVSelectOptionViewController;
class CaptchaVerifyViewController;
class CustomTittleWindowController;
class PopupAlertViewController;
class ProgressIndicatorView;

class DNMRAlertBaseViewController : public QWidget {
  Q_OBJECT

 public:
  // The alert's content and the index of the pressed button.
  using ConfirmCallback = std::function<void(PopupAlertViewController* alert, qint32 index)>;
  // The text typed into the captcha window.
  using VerifyTextCallback = std::function<void(const QString& text)>;

  static inline const QString kVerifyCaptchaTextKey = QStringLiteral("Verify captcha");
  static inline const QString kAutoDeleteInfoTextKey = QStringLiteral("msg_auto_delete_info_chatroom");

  explicit DNMRAlertBaseViewController(QWidget* parent = nullptr);
  // Closes the windows of showVC and of the captcha (without an answer) and the chooser window.
  ~DNMRAlertBaseViewController() override;

  // The alert, confirmation or captcha window that is up (null when none).
  QWidget* alertWindowController() const { return alertWindowController_; }
  // The window opened by showVC (null when none).
  CustomTittleWindowController* tempWindowController() const;
  // The pending captcha callback: kept after Done, dropped by Cancel (empty when none).
  const VerifyTextCallback& verifyText() const { return verifyText_; }
  // The lifetime picker and its window, made by the first showDeleteTimerOption() and reused
  // (null before).
  CustomTittleWindowController* selectionWindowViewController() const;
  BVSelectOptionViewController* selectOptionViewController() const;
  // A chooser window a subclass opens and this controller holds (null when none).
  CustomTittleWindowController* chooseForwardWindowController() const;

  // --- Alerts and confirmations ---
  // One OK button.
  virtual void showAlert(const QString& message);
  // "title\nmessage", or whichever of the two is not empty, passed to showAlert(message).
  void showAlert(const QString& message, const QString& title);
  // showAlert(message), then `dismissed` once the alert has gone; at once when no alert came up
  // (another one was up). Not called once this controller is gone.
  void showAlertThen(const QString& message, std::function<void()> dismissed);
  // Yes and no, or with isDeleteType a red delete button and cancel.
  void showConfirm(const QString& message, bool isDeleteType, ConfirmCallback callback);
  // Yes/no look with the given button titles, without or with a title.
  void showConfirm(const QString& message, const QString& button0, const QString& button1, ConfirmCallback callback);
  void showConfirm(const QString& message, const QString& title, const QString& button0, const QString& button1,
                   ConfirmCallback callback);

  // The text showAlert(message, title) passes on: null when both are empty.
  static QString composeAlertText(const QString& message, const QString& title);

  // --- Progress mask ---
  // Shows the mask on top of every other child, covering the whole view, with the spinner
  // turning; or hides it and stops the spinner.
  void hudShow(bool show);
  // The mask, made on first use; every call raises it to the top and fits it to the view.
  QWidget* progressMaskView();
  // The 30 x 30 spinner centred on the mask, made on first use.
  ProgressIndicatorView* indicator();

  // --- Another view controller in a window ---
  // Closes the window of the previous call, then shows `content` in a new (not modal)
  // custom-title window with the title. The window takes `content` over.
  void showVC(QWidget* content, const QString& title);

  // --- Captcha ---
  // Unless an alert window is up: keeps the callback and shows the picture in a modal window
  // titled "Verify captcha". Done closes the window and calls the callback with the typed text;
  // Cancel and the window's close button close it without calling.
  void showCaptchaImageVC(const QImage& image, VerifyTextCallback callback);

  // --- Custom message lifetime ---
  // Shows the lifetime picker in its modal window.
  void showDeleteTimerOption();
  // The lifetime the user confirmed, in seconds. Nothing here; subclasses that offer a custom
  // lifetime store it and close the picker.
  virtual void confirmedToUpdateDeleteTimer(qint64 seconds);

 public Q_SLOTS:
  // CustomTittleWindowControllerDelegate: forgets the window that closed. Subclasses that hold
  // windows of their own forget theirs and pass the rest on.
  virtual void didCloseWindow(CustomTittleWindowController* windowController);

  // CaptchaVerifyViewControllerDelegate. Only the captcha that is up is answered, once.
  void captchaVerifyVCDoneActionWithVc(CaptchaVerifyViewController* vc, const QString& text);
  void captchaVerifyVCCancelActionWithVc(CaptchaVerifyViewController* vc);

  // SelectionOptionVCDelegate. A chosen lifetime is confirmed first (yes/no over the picker);
  // yes passes it to confirmedToUpdateDeleteTimer(), no leaves the picker open.
  void feedbackSelectionTimerWithTime(qint64 seconds);
  // Closes the picker's window, which ends its modal run.
  void closeSelectionOptionViewController();

 protected:
  // A yes/no confirmation whose message is rich text (Qt's HTML subset) composed by the program.
  void showRichTextConfirm(const QString& html, ConfirmCallback callback);
  // Closes the alert, confirmation or captcha that is up without answering it, and forgets it,
  // so that the next request shows at once.
  void closeAlertWindow();
  // Holds a chooser window; a previous one goes.
  void setChooseForwardWindowController(CustomTittleWindowController* windowController);

 private:
  void showPopupAlert(qint32 type, const QString& title, const QString& message, const QString& button0,
                      const QString& button1, ConfirmCallback callback,
                      const std::optional<QString>& richMessage = std::nullopt);
  // Keeps the spinner in the middle of the mask.
  void centreIndicator();
  // Shows a window over the middle of this controller's window, in front.
  void present(QWidget* window);
  // Closes the captcha window and forgets it and its content.
  void closeCaptchaWindow();

  QPointer<QWidget> alertWindowController_;
  QPointer<CustomTittleWindowController> tempWindowController_;
  QPointer<CaptchaVerifyViewController> captchaViewController_;
  VerifyTextCallback verifyText_;
  QPointer<CustomTittleWindowController> selectionWindowViewController_;
  QPointer<BVSelectOptionViewController> selectOptionViewController_;
  QPointer<CustomTittleWindowController> chooseForwardWindowController_;
  QWidget* progressMaskView_ = nullptr;
  ProgressIndicatorView* indicator_ = nullptr;
};
