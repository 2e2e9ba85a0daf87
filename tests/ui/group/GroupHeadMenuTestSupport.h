#pragma once
// Fixture of the group menu tests: the join fixture's recording view and service calls, the
// notifications the menu posts recorded in order, the confirmation the view has up, and the
// menu's entries as the user reads them.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <mutex>

#include "GroupJoinTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace grouptest {

class GroupHeadMenuTest : public GroupJoinTest {
 protected:
  void SetUp() override {
    GroupJoinTest::SetUp();
    for (const QString& name :
         {foundation::kChatlistDataUpdateNotification, foundation::kGroupKickNotification,
          foundation::kContactDataUpdateNotification, foundation::kMessageUpdatedImmediateNotification,
          groupheadmenu::kShowKanbanNotification, groupheadmenu::kGroupSettingNotification,
          groupheadmenu::kShowGalleryNotification, QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW")})
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(name, {}, nullptr,
                                                                           [this](const platform::Notification& n) {
                                                                             std::lock_guard lock(mutex_);
                                                                             posted_.push_back(n);
                                                                           });
  }
  void TearDown() override {
    closeAlerts();
    for (const auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    GroupJoinTest::TearDown();
  }

  std::vector<platform::Notification> posted() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  QStringList postedNames() {
    QStringList names;
    for (const auto& n : posted()) names << n.name;
    return names;
  }
  void clearPosted() {
    std::lock_guard lock(mutex_);
    posted_.clear();
  }

  static QString text(const QString& key) { return foundation::localized(key); }

  // The menu's entries as the user reads them ("-" for a separator).
  QStringList menuTitles() {
    QObject owner;
    QStringList titles;
    for (QAction* item : view->headMenu().createMenuItems(&owner))
      titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return titles;
  }
  // Triggers the entry titled with the key's text; false when the menu has none.
  bool trigger(const QString& key) {
    QObject owner;
    for (QAction* item : view->headMenu().createMenuItems(&owner)) {
      if (!item->isSeparator() && item->text() == text(key)) {
        item->trigger();
        return true;
      }
    }
    return false;
  }

  // The confirmation the view has up (null when none), its text, and pressing one of its buttons.
  PopupAlertViewController* upAlert() const {
    auto* window = view ? qobject_cast<PopupAlertWindowController*>(view->alertWindowController()) : nullptr;
    return window && window->isVisible() ? window->contentViewController() : nullptr;
  }
  QString confirmText() const {
    PopupAlertViewController* alert = upAlert();
    return alert ? alert->alertLabel()->text() : QString();
  }
  void answer(int index) {
    PopupAlertViewController* alert = upAlert();
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(index == 0 ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
  }
  static void closeAlerts() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    }
  }

  // The stored group row's column.
  QVariant groupColumn(const char* column) {
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT %1 FROM GroupInfo WHERE id = ?").arg(QLatin1String(column)), {kGroupId});
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }

 private:
  std::mutex mutex_;
  std::vector<platform::Notification> posted_;
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

}  // namespace grouptest
