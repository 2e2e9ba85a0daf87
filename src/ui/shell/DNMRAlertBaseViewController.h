#pragma once
// The base of the program's view controllers: the standard alert and three forms of
// confirmation, a dimming progress mask with a spinner, and another view controller shown in a
// custom-title window.
//
// Alerts run as application-modal windows. At most one is up per controller: a request made
// while one is up is dropped, and its callback is never called. Showing returns at once; a
// confirmation answers later through its callback with the pressed button's index (0 the first
// button: yes, delete or button 0; 1 the second). Callbacks hold this controller weakly and do
// nothing once it is gone.
//
// Subclasses that replace showAlert(message) should add `using DNMRAlertBaseViewController::
// showAlert;` so that the two-text form stays visible; that form always goes through the
// one-text form. Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class CustomTittleWindowController;
class PopupAlertViewController;
class ProgressIndicatorView;

class DNMRAlertBaseViewController : public QWidget {
  Q_OBJECT

 public:
  // The alert's content and the index of the pressed button.
  using ConfirmCallback = std::function<void(PopupAlertViewController* alert, qint32 index)>;

  explicit DNMRAlertBaseViewController(QWidget* parent = nullptr);
  // Closes the window of showVC.
  ~DNMRAlertBaseViewController() override;

  // The alert window that is up (null when none).
  QWidget* alertWindowController() const { return alertWindowController_; }
  // The window opened by showVC (null when none).
  CustomTittleWindowController* tempWindowController() const { return tempWindowController_; }

  // --- Alerts and confirmations ---
  // One OK button.
  virtual void showAlert(const QString& message);
  // "title\nmessage", or whichever of the two is not empty, passed to showAlert(message).
  void showAlert(const QString& message, const QString& title);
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

 public Q_SLOTS:
  // CustomTittleWindowControllerDelegate: forgets the window that closed.
  void didCloseWindow(CustomTittleWindowController* windowController);

 private:
  void showPopupAlert(qint32 type, const QString& title, const QString& message, const QString& button0,
                      const QString& button1, ConfirmCallback callback);
  // Keeps the spinner in the middle of the mask.
  void centreIndicator();

  QPointer<QWidget> alertWindowController_;
  QPointer<CustomTittleWindowController> tempWindowController_;
  QWidget* progressMaskView_ = nullptr;
  ProgressIndicatorView* indicator_ = nullptr;
};
