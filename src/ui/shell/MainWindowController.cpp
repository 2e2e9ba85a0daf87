#include "ui/shell/MainWindowController.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "core/foundation/MiscUtil.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/WelcomeViewControler.h"
#include "ui/shell/WindowPlace.h"

MainWindowController::MainWindowController(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Window) {
  setupUi();
  setContentViewController(content ? content : new WelcomeViewControler);
  // Back where it was at the last run (a language switch restarts the program).
  shell::keepFrame(this, QStringLiteral("MainWindowFrame"));
}

void MainWindowController::setupUi() {
  setObjectName(QStringLiteral("MainWindowController"));
  widgetcolors::fillWindow(this, palette::windowBackground());
  setWindowTitle(MiscUtil::getAppName());
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindowController::setContentViewController(QWidget* content) {
  if (content == content_) return;
  if (content_) content_->deleteLater();
  content_ = content;
  if (content_) layout()->addWidget(content_);
}

MainWindowController* MainWindowController::shown() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<MainWindowController*>(top); main && main->isVisible()) return main;
  return nullptr;
}
