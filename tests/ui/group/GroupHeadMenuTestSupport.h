#pragma once
// Fixture of the group menu tests: the join fixture's recording view and service calls, the
// notifications the menu posts recorded in order, the confirmation the view has up, and the
// menu's entries as the user reads them.
#include <QAction>
#include <QApplication>
#include <mutex>

#include "GroupJoinTestSupport.h"
#include "OpenAlerts.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/group/GroupHeadMenu.h"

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

  // The confirmation the view has up (none: an empty text), and pressing one of its buttons.
  QString confirmText() const { return testsupport::confirmText(view.get()); }
  void answer(int index) { ASSERT_TRUE(testsupport::answerConfirm(view.get(), index)); }
  static void closeAlerts() { testsupport::closeAlerts(); }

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
