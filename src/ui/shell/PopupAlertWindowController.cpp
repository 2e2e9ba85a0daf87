#include "ui/shell/PopupAlertWindowController.h"

#include <QCloseEvent>
#include <QLayout>
#include <QVBoxLayout>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupWindowHeadView.h"
#include "ui/shell/WindowChrome.h"

PopupAlertWindowController::PopupAlertWindowController(QWidget* parent) : DraggableWindow(parent, Qt::Window) {
  content_ = new PopupAlertViewController(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, kTitleBarHeight, 0, 0);
  layout->setSpacing(0);
  // The window's size is the alert's to choose (it grows for long messages), not the layout's.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(content_);
  resize(kWindowWidth, kTitleBarHeight + kContentHeight);
  windowDidLoad();
}

PopupAlertWindowController::~PopupAlertWindowController() = default;

void PopupAlertWindowController::windowDidLoad() {
  headView_ = new PopupWindowHeadView(rect(), this);
  headView_->lower();
  // No system title bar: the band is drawn, and only the content's buttons end the alert.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QString());
  widgetcolors::fillWindow(this, palette::windowBackground());
  shell::addWindowOutline(this);
}

void PopupAlertWindowController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  content_->viewWillAppear();
  // Lay out at once what the content just showed or hid, so the growing rule sees the real size.
  layout()->activate();
  content_->layout()->activate();
  content_->viewDidAppear();
}

void PopupAlertWindowController::closeEvent(QCloseEvent* event) {
  Q_EMIT popupAlertWindowWillClose(this);
  QWidget::closeEvent(event);
}

void PopupAlertWindowController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  headView_->setGeometry(rect());
}
