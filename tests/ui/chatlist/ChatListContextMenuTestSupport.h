#pragma once
// Fixture of the context-menu and edit-window tests: the signed-in account of the chat-list action
// tests (rows on a real database, the emulator), a chat-list host that records what the menu asks
// of it, and helpers that answer the alert that is up.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "ChatRoomActionsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace menutest {

// A left click in the middle of the widget, as the window system delivers it.
inline void click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

inline QString text(const QString& key) {
  return foundation::localized(key);
}

// The content of the alert a controller has up (null when none).
inline PopupAlertViewController* upAlert(DNMRAlertBaseViewController* controller) {
  auto* window = qobject_cast<PopupAlertWindowController*>(controller->alertWindowController());
  return window ? window->contentViewController() : nullptr;
}

// The chat list as the menu sees it.
class RecordingHost : public DNMRAlertBaseViewController, public ChatListMenuHost {
 public:
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override {
    alerts.append(message);
    DNMRAlertBaseViewController::showAlert(message);
  }
  DNMRAlertBaseViewController* menuViewController() override { return this; }
  QList<chatlist::ChatListRow> menuDataSource() const override { return rows; }
  void reloadChatList() override { ++reloads; }
  void reloadTableView() override { ++tableReloads; }
  void openInNewWindow(const chatlist::ChatListRow& row) override { opened.append(row); }

  QList<chatlist::ChatListRow> rows;
  QStringList alerts;
  int reloads = 0;
  int tableReloads = 0;
  QList<chatlist::ChatListRow> opened;
};

class MenuTest : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    host = std::make_unique<RecordingHost>();
    host->resize(360, 600);
    host->show();
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    }
    ChatListContextMenu::setOwnerChooser({});
    host.reset();
    testsupport::spinFor(0);
    ChatListActionsTest::TearDown();
  }
  // Presses the first (yes or delete) or second button of the alert that is up; its text.
  QString answer(int index) {
    PopupAlertViewController* alert = upAlert(host.get());
    EXPECT_NE(alert, nullptr);
    if (!alert) return {};
    const QString shown = alert->alertLabel()->text();
    click(index == 0 ? alert->yesButton() : alert->noButton());
    return shown;
  }
  ChatListContextMenu* menus() { return ChatListContextMenu::forHost(*host); }

  std::unique_ptr<RecordingHost> host;
};

}  // namespace menutest
