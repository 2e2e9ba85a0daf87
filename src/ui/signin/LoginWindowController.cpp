#include "ui/signin/LoginWindowController.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/signin/WebLoginViewController.h"

LoginWindowController::LoginWindowController(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("LoginWindowController"));
  content_ = new WebLoginViewController(this);
  setWindowTitle(WebLoginViewController::loginWindowTitle(QString()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  resize(content_->size());
  connect(content_, &WebLoginViewController::gotoMainWindow, this, [this] {
    Q_EMIT openMainWindow();
    closeWindow();
  });
}

LoginWindowController::~LoginWindowController() = default;

void LoginWindowController::closeWindow() {
  close();
}

void LoginWindowController::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QWidget::mousePressEvent(event);
}

void LoginWindowController::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - *dragOffset_);
  QWidget::mouseMoveEvent(event);
}

void LoginWindowController::mouseReleaseEvent(QMouseEvent* event) {
  dragOffset_.reset();
  QWidget::mouseReleaseEvent(event);
}
