#include "ui/shell/AboutWindowController.h"

#include <QCloseEvent>

#include "core/foundation/Log.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/AboutWindowHeadView.h"
#include "ui/shell/WindowChrome.h"

namespace {
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;
}  // namespace

AboutWindowController::AboutWindowController(QWidget* parent)
    : DraggableWindow(parent, Qt::Window | Qt::FramelessWindowHint) {
  resize(kDefaultWidth, kDefaultHeight);
  windowDidLoad();
}

AboutWindowController::~AboutWindowController() {
  DLogInfo("dealloc about");
}

void AboutWindowController::windowDidLoad() {
  headView_ = new AboutWindowHeadView(rect(), this);
  headView_->lower();

  widgetcolors::fillWindow(this, Qt::white);
  shell::addWindowOutline(this);

  // Only the close button: the about window neither miniaturizes nor zooms.
  closeButton_ = new shell::WindowButton(palette::windowClose(), this);
  shell::layoutWindowButtons(closeButton_, nullptr, nullptr);
  connect(closeButton_, &QPushButton::clicked, this, &AboutWindowController::closeWindow);
  layoutChildren();
}

void AboutWindowController::setContentViewController(QWidget* content) {
  if (!shell::adoptContent(this, content_, content)) return;
  if (content) closeButton_->raise();
  layoutChildren();
}

void AboutWindowController::closeWindow() {
  close();
}

void AboutWindowController::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && isVisible()) Q_EMIT aboutWindowWillClose(this);
}

void AboutWindowController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void AboutWindowController::layoutChildren() {
  headView_->setGeometry(rect());
  if (content_) content_->setGeometry(0, shell::kTitleBarHeight, width(), qMax(0, height() - shell::kTitleBarHeight));
}
