#include "ui/shell/CustomTittleWindowController.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWindow>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/SettingsWindowHeadView.h"
#include "ui/shell/WindowChrome.h"
#include "ui/shell/WindowPlace.h"

namespace {
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 320;
// Width of the border strip that resizes a resizable window.
constexpr int kResizeMargin = 5;
}  // namespace

CustomTittleWindowController::CustomTittleWindowController(const QString& title, QWidget* parent)
    : DraggableWindow(parent, Qt::Window | Qt::FramelessWindowHint) {
  resize(kDefaultWidth, kDefaultHeight);
  windowDidLoad();
  setTitleStr(title);
}

CustomTittleWindowController::~CustomTittleWindowController() = default;

void CustomTittleWindowController::windowDidLoad() {
  // The band fills the window and lies behind everything else.
  titleview_ = new SettingsWindowHeadView(rect(), this);
  titleview_->lower();

  widgetcolors::fillWindow(this, palette::windowBackground());

  closeButton_ = new shell::WindowButton(palette::windowClose(), this);
  miniaturizeButton_ = new shell::WindowButton(palette::windowMinimize(), this);
  zoomButton_ = new shell::WindowButton(palette::windowZoom(), this);
  shell::layoutWindowButtons(closeButton_, miniaturizeButton_, zoomButton_);
  connect(closeButton_, &QPushButton::clicked, this, &CustomTittleWindowController::closeWindow);
  connect(miniaturizeButton_, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(zoomButton_, &QPushButton::clicked, this, &CustomTittleWindowController::onZoomButton);
  setResizable(false);
  layoutChildren();
  shell::addWindowOutline(this);
}

void CustomTittleWindowController::setTitleStr(const QString& title) {
  titleStr_ = title;
  titleview_->setupTitle(title);
  setWindowTitle(title);
}

void CustomTittleWindowController::setupTitle(const QString& title) {
  setTitleStr(title);
}

void CustomTittleWindowController::setContentViewController(QWidget* content) {
  if (!shell::adoptContent(this, content_, content)) return;
  if (content) {
    // The window buttons stay clickable above the content.
    closeButton_->raise();
    miniaturizeButton_->raise();
    zoomButton_->raise();
  }
  layoutChildren();
}

QWidget* CustomTittleWindowController::takeContentViewController() {
  QWidget* content = content_;
  content_ = nullptr;
  if (content) {
    content->hide();
    content->setParent(nullptr);
  }
  return content;
}

void CustomTittleWindowController::closeWindow() {
  close();
}

void CustomTittleWindowController::setResizable(bool resizable) {
  resizable_ = resizable;
  miniaturizeButton_->setVisible(resizable);
  zoomButton_->setVisible(resizable);
  setMouseTracking(resizable);
}

void CustomTittleWindowController::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A window that is not on screen has nothing to close, so its delegate hears nothing twice.
  if (event->isAccepted() && isVisible()) Q_EMIT didCloseWindow(this);
}

void CustomTittleWindowController::showEvent(QShowEvent* event) {
  if (!placed_ && !event->spontaneous()) {
    placed_ = true;
    // A window its opener moved, or one that keeps its own place, stays there.
    if (!testAttribute(Qt::WA_Moved))
      if (const QWidget* opener = shell::openerOf(this)) move(shell::centredOver(size(), opener).topLeft());
  }
  DraggableWindow::showEvent(event);
}

void CustomTittleWindowController::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  const bool active = isActiveWindow();
  if (active == isMain_) return;
  isMain_ = active;
  if (active)
    Q_EMIT windowControllerDidBecomeMain(this);
  else
    Q_EMIT windowControllerDidResignMain(this);
}

void CustomTittleWindowController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void CustomTittleWindowController::layoutChildren() {
  titleview_->setGeometry(rect());
  if (content_) content_->setGeometry(0, shell::kTitleBarHeight, width(), qMax(0, height() - shell::kTitleBarHeight));
}

Qt::Edges CustomTittleWindowController::edgesAt(const QPoint& position) const {
  Qt::Edges edges;
  if (!resizable_) return edges;
  if (position.x() < kResizeMargin) edges |= Qt::LeftEdge;
  if (position.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
  if (position.y() < kResizeMargin) edges |= Qt::TopEdge;
  if (position.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
  return edges;
}

void CustomTittleWindowController::mousePressEvent(QMouseEvent* event) {
  const Qt::Edges edges = edgesAt(event->position().toPoint());
  if (edges && event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemResize(edges)) {
    event->accept();
    return;
  }
  DraggableWindow::mousePressEvent(event);
}

void CustomTittleWindowController::mouseMoveEvent(QMouseEvent* event) {
  if (resizable_ && event->buttons() == Qt::NoButton) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
      setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor);
    else if (horizontal)
      setCursor(Qt::SizeHorCursor);
    else if (edges)
      setCursor(Qt::SizeVerCursor);
    else
      unsetCursor();
  }
  DraggableWindow::mouseMoveEvent(event);
}

void CustomTittleWindowController::onZoomButton() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}
