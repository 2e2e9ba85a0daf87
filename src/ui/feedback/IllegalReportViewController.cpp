/*
 * Joins the report form to the request: Submit locks the form and starts the model, and the answer
 * unlocks it and decides between an error alert and closing the window.
 */
#include "ui/feedback/IllegalReportViewController.h"

#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/feedback/IllegalReportView.h"

IllegalReportViewController::IllegalReportViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new IllegalReportView(this);
  layout->addWidget(view_);
  view_->cancelBtnPressed = [this] {
    // A page that is its own window has no surrounding report window, so Cancel then does nothing.
    if (window() != this) window()->close();
  };
  view_->confirmBtnPressed = [this](int selectType) { submit(selectType); };
}

IllegalReportViewController::~IllegalReportViewController() = default;

QSize IllegalReportViewController::sizeHint() const {
  return view_->sizeHint();
}

void IllegalReportViewController::submit(int selectType) {
  // One report at a time: the form waits for the answer.
  view_->enableButton(false);
  // The answer may arrive after the window was closed, so the completion must not keep a plain
  // pointer to the page.
  QPointer<IllegalReportViewController> weakSelf(this);
  model_.doReportWithSelectType(selectType, [weakSelf](bool success, const QString& error) {
    if (weakSelf) weakSelf->reported(success, error);
  });
}

void IllegalReportViewController::reported(bool success, const QString& error) {
  // Unlocked first for either outcome, which lets the user retry with the same category after a
  // failure.
  view_->enableButton(true);
  if (!success) {
    showAlert(error);
    return;
  }
  showAlert(foundation::localized(QStringLiteral("Report sent")));
  QPointer<QWidget> reportWindow = window() != this ? window() : nullptr;
  // Asked for after showAlert, so that it can yield the alert just raised. With no alert there is
  // nothing to wait for and the window closes at once.
  QWidget* alert = alertWindowController();
  if (!alert) {
    if (reportWindow) reportWindow->close();
    return;
  }
  // The report window closes once the alert's button has been pressed.
  connect(alert, &QObject::destroyed, this, [reportWindow] {
    // The window may have gone before the alert did; the QPointer is then null.
    if (reportWindow) reportWindow->close();
  });
}
