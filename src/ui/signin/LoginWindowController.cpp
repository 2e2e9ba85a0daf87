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
  dragger_.mousePress(this, event);
}

void LoginWindowController::mouseMoveEvent(QMouseEvent* event) {
  dragger_.mouseMove(this, event);
}

void LoginWindowController::mouseReleaseEvent(QMouseEvent* event) {
  dragger_.mouseRelease(event);
}
