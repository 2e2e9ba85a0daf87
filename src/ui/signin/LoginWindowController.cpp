/*
 * Wraps the login view in a window without margins and, once that view reports gotoMainWindow,
 * passes the request on and closes.
 */
#include "ui/signin/LoginWindowController.h"

#include <QVBoxLayout>

#include "ui/signin/WebLoginViewController.h"

LoginWindowController::LoginWindowController(QWidget* parent) : DraggableWindow(parent, Qt::Window) {
  setObjectName(QStringLiteral("LoginWindowController"));
  content_ = new WebLoginViewController(this);
  setWindowTitle(WebLoginViewController::loginWindowTitle(QString()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  // The window takes its initial size from the content.
  resize(content_->size());
  connect(content_, &WebLoginViewController::gotoMainWindow, this, [this] {
    // Emitted before closing so that directly connected receivers can bring up the main window
    // first.
    Q_EMIT openMainWindow();
    closeWindow();
  });
}

LoginWindowController::~LoginWindowController() = default;

void LoginWindowController::closeWindow() {
  close();
}
