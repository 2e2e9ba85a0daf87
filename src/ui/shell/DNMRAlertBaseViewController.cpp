#include "ui/shell/DNMRAlertBaseViewController.h"

#include <QLineEdit>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVSelectOptionViewController.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"
#include "ui/shell/WindowPresent.h"

namespace {
constexpr int kIndicatorSize = 30;
constexpr double kMaskAlpha = 0.2;
}  // namespace

DNMRAlertBaseViewController::DNMRAlertBaseViewController(QWidget* parent) : QWidget(parent) {}

DNMRAlertBaseViewController::~DNMRAlertBaseViewController() {
  if (tempWindowController_) {
    CustomTittleWindowController* window = tempWindowController_;
    tempWindowController_ = nullptr;
    window->disconnect(this);
    window->closeWindow();
    window->deleteLater();
  }
  // Its buttons would answer nobody; the window goes with its host.
  if (captchaViewController_) {
    CaptchaVerifyViewController* captcha = captchaViewController_;
    captchaViewController_ = nullptr;
    captcha->disconnect(this);
    captcha->window()->disconnect(this);
    captcha->window()->close();
  }
  if (chooseForwardWindowController_) chooseForwardWindowController_->deleteLater();
  // The picker's window is a child; it goes before this controller's slots do.
  delete selectionWindowViewController_.data();
}

QString DNMRAlertBaseViewController::composeAlertText(const QString& message, const QString& title) {
  if (!title.isEmpty() && !message.isEmpty()) return title + QLatin1Char('\n') + message;
  if (!message.isEmpty()) return message;
  if (!title.isEmpty()) return title;
  return QString();
}

void DNMRAlertBaseViewController::showAlert(const QString& message) {
  showPopupAlert(PopupAlertViewController::kAlertTypeOK, QString(), message, QString(), QString(), nullptr);
}

void DNMRAlertBaseViewController::showAlert(const QString& message, const QString& title) {
  showAlert(composeAlertText(message, title));
}

void DNMRAlertBaseViewController::showAlertThen(const QString& message, std::function<void()> dismissed) {
  const QPointer<QWidget> before = alertWindowController_;
  showAlert(message);
  QWidget* window = alertWindowController_;
  if (!window || window == before) {
    if (dismissed) dismissed();
    return;
  }
  // Alert windows delete themselves once closed, by their button or their window's.
  connect(window, &QObject::destroyed, this, [dismissed = std::move(dismissed)] {
    if (dismissed) dismissed();
  });
}

void DNMRAlertBaseViewController::showConfirm(const QString& message, bool isDeleteType, ConfirmCallback callback) {
  showPopupAlert(isDeleteType ? PopupAlertViewController::kAlertTypeDelete : PopupAlertViewController::kAlertTypeYesNo,
                 QString(), message, QString(), QString(), std::move(callback));
}

void DNMRAlertBaseViewController::showConfirm(const QString& message, const QString& button0, const QString& button1,
                                              ConfirmCallback callback) {
  showConfirm(message, QString(), button0, button1, std::move(callback));
}

void DNMRAlertBaseViewController::showConfirm(const QString& message, const QString& title, const QString& button0,
                                              const QString& button1, ConfirmCallback callback) {
  showPopupAlert(PopupAlertViewController::kAlertTypeYesNo, title, message, button0, button1, std::move(callback));
}

void DNMRAlertBaseViewController::showPopupAlert(qint32 type, const QString& title, const QString& message,
                                                 const QString& button0, const QString& button1,
                                                 ConfirmCallback callback, const std::optional<QString>& richMessage) {
  if (alertWindowController_) return;

  auto* window = new PopupAlertWindowController;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  PopupAlertViewController* alert = window->contentViewController();
  alert->setType(type);
  alert->setAlertTitle(title);
  alert->setAlertMsg(message);
  if (richMessage) alert->setAlertAttributeMsg(richMessage);
  if (!button0.isNull() || !button1.isNull()) alert->setConfirmButtonTitleButton0(button0, button1);

  QPointer<DNMRAlertBaseViewController> weakSelf(this);
  const bool isConfirm = type != PopupAlertViewController::kAlertTypeOK;
  alert->setOnButtonTouchUpInside(
      [weakSelf, isConfirm, callback = std::move(callback)](PopupAlertViewController* content, qint32 index) {
        // The alert's own window always goes; the rest only while this controller lives.
        QWidget* alertWindow = content->window();
        alertWindow->close();
        if (!weakSelf) return;
        if (weakSelf->alertWindowController_ == alertWindow) weakSelf->alertWindowController_ = nullptr;
        if (isConfirm && callback) callback(content, index);
      });

  alertWindowController_ = window;
  present(window);
}

void DNMRAlertBaseViewController::showRichTextConfirm(const QString& html, ConfirmCallback callback) {
  showPopupAlert(PopupAlertViewController::kAlertTypeYesNo, QString(), QString(), QString(), QString(),
                 std::move(callback), html);
}

void DNMRAlertBaseViewController::closeAlertWindow() {
  if (captchaViewController_) {
    closeCaptchaWindow();
    return;
  }
  QWidget* window = alertWindowController_;
  alertWindowController_ = nullptr;
  // Alert windows delete themselves once closed.
  if (window) window->close();
}

void DNMRAlertBaseViewController::present(QWidget* window) {
  // Over the middle of this controller's window.
  windowpresent::present(window, this, windowpresent::Place::Centre);
}

QWidget* DNMRAlertBaseViewController::progressMaskView() {
  if (!progressMaskView_) {
    progressMaskView_ = new QWidget(this);
    widgetcolors::fillWindow(progressMaskView_, palette::black(kMaskAlpha));
  }
  progressMaskView_->raise();
  progressMaskView_->setGeometry(rect());
  centreIndicator();
  return progressMaskView_;
}

ProgressIndicatorView* DNMRAlertBaseViewController::indicator() {
  if (!indicator_) {
    QWidget* mask = progressMaskView();
    indicator_ = new ProgressIndicatorView(mask);
    indicator_->setFixedSize(kIndicatorSize, kIndicatorSize);
    centreIndicator();
  }
  return indicator_;
}

void DNMRAlertBaseViewController::centreIndicator() {
  if (!indicator_ || !progressMaskView_) return;
  indicator_->move((progressMaskView_->width() - kIndicatorSize) / 2,
                   (progressMaskView_->height() - kIndicatorSize) / 2);
}

void DNMRAlertBaseViewController::hudShow(bool show) {
  if (show) {
    progressMaskView()->setVisible(true);
    indicator()->startAnimation();
  } else {
    // Hiding makes nothing: a window being torn down may hide a mask it never had.
    if (progressMaskView_) progressMaskView_->setVisible(false);
    if (indicator_) indicator_->stopAnimation();
  }
}

void DNMRAlertBaseViewController::showVC(QWidget* content, const QString& title) {
  if (tempWindowController_) {
    CustomTittleWindowController* previous = tempWindowController_;
    tempWindowController_ = nullptr;
    previous->disconnect(this);
    previous->closeWindow();
    previous->deleteLater();
  }
  auto* window = new CustomTittleWindowController(title);
  window->setContentViewController(content);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &DNMRAlertBaseViewController::didCloseWindow);
  tempWindowController_ = window;
  window->show();
}

void DNMRAlertBaseViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController && windowController == tempWindowController_) {
    tempWindowController_ = nullptr;
    // Forgotten windows go; the window only hides itself when it closes.
    windowController->deleteLater();
  } else if (windowController && windowController == alertWindowController_) {
    alertWindowController_ = nullptr;
    // A captcha closed by its window's button answers nothing.
    if (captchaViewController_ && captchaViewController_->window() == windowController)
      captchaViewController_ = nullptr;
  }
}

void DNMRAlertBaseViewController::setChooseForwardWindowController(CustomTittleWindowController* windowController) {
  if (chooseForwardWindowController_ == windowController) return;
  if (chooseForwardWindowController_) chooseForwardWindowController_->deleteLater();
  chooseForwardWindowController_ = windowController;
}

void DNMRAlertBaseViewController::showCaptchaImageVC(const QImage& image, VerifyTextCallback callback) {
  if (alertWindowController_) return;
  verifyText_ = std::move(callback);

  auto* captcha = new CaptchaVerifyViewController;
  connect(captcha, &CaptchaVerifyViewController::captchaVerifyVCDoneActionWithVc, this,
          &DNMRAlertBaseViewController::captchaVerifyVCDoneActionWithVc);
  connect(captcha, &CaptchaVerifyViewController::captchaVerifyVCCancelActionWithVc, this,
          &DNMRAlertBaseViewController::captchaVerifyVCCancelActionWithVc);
  auto* window = new CustomTittleWindowController(foundation::localized(kVerifyCaptchaTextKey));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  window->setContentViewController(captcha);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &DNMRAlertBaseViewController::didCloseWindow);
  captcha->setupImageWithImage(image);

  alertWindowController_ = window;
  captchaViewController_ = captcha;
  present(window);
  captcha->inputTextField()->setFocus();
}

void DNMRAlertBaseViewController::closeCaptchaWindow() {
  CaptchaVerifyViewController* captcha = captchaViewController_;
  captchaViewController_ = nullptr;
  if (!captcha) return;
  QWidget* window = captcha->window();
  if (window == alertWindowController_) alertWindowController_ = nullptr;
  // Hiding ends the window's modal run; it deletes itself afterwards.
  window->close();
}

void DNMRAlertBaseViewController::captchaVerifyVCDoneActionWithVc(CaptchaVerifyViewController* vc,
                                                                  const QString& text) {
  // A window that already answered (or was closed) stays answered: each one calls back once.
  if (!vc || vc != captchaViewController_) return;
  const QString typed = text;
  closeCaptchaWindow();
  // A copy: the callback may ask for the next captcha, which replaces the stored one.
  const VerifyTextCallback callback = verifyText_;
  if (callback) callback(typed);
}

void DNMRAlertBaseViewController::captchaVerifyVCCancelActionWithVc(CaptchaVerifyViewController* vc) {
  if (!vc || vc != captchaViewController_) return;
  closeCaptchaWindow();
  verifyText_ = nullptr;
}

BVSelectOptionViewController* DNMRAlertBaseViewController::selectOptionViewController() const {
  return selectOptionViewController_;
}

CustomTittleWindowController* DNMRAlertBaseViewController::selectionWindowViewController() const {
  return selectionWindowViewController_;
}

CustomTittleWindowController* DNMRAlertBaseViewController::tempWindowController() const {
  return tempWindowController_;
}

CustomTittleWindowController* DNMRAlertBaseViewController::chooseForwardWindowController() const {
  return chooseForwardWindowController_;
}

void DNMRAlertBaseViewController::showDeleteTimerOption() {
  if (!selectionWindowViewController_) {
    selectionWindowViewController_ = new CustomTittleWindowController(QString(), this);
    selectionWindowViewController_->setWindowModality(Qt::ApplicationModal);
  }
  if (!selectOptionViewController_) {
    selectOptionViewController_ = new BVSelectOptionViewController;
    connect(selectOptionViewController_, &BVSelectOptionViewController::feedbackSelectionTimerWithTime, this,
            &DNMRAlertBaseViewController::feedbackSelectionTimerWithTime);
    connect(selectOptionViewController_, &BVSelectOptionViewController::closeSelectionOptionViewController, this,
            &DNMRAlertBaseViewController::closeSelectionOptionViewController);
  }
  selectionWindowViewController_->setContentViewController(selectOptionViewController_);
  present(selectionWindowViewController_);
}

void DNMRAlertBaseViewController::feedbackSelectionTimerWithTime(qint64 seconds) {
  QPointer<DNMRAlertBaseViewController> weakSelf(this);
  showConfirm(foundation::localized(kAutoDeleteInfoTextKey), false,
              [weakSelf, seconds](PopupAlertViewController*, qint32 index) {
                if (index == 0 && weakSelf) weakSelf->confirmedToUpdateDeleteTimer(seconds);
              });
}

void DNMRAlertBaseViewController::confirmedToUpdateDeleteTimer(qint64) {}

void DNMRAlertBaseViewController::closeSelectionOptionViewController() {
  if (selectionWindowViewController_) selectionWindowViewController_->closeWindow();
}
