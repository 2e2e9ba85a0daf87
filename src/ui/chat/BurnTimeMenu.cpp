/*
 * Builds the lifetime menu from one fixed list of seconds and shows it without waiting: the call
 * returns while the menu is still open, and the choice arrives later through the callback.
 */
#include "ui/chat/BurnTimeMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"

namespace chatburn {

const QList<qint64>& burnTimeChoices() {
  static const QList<qint64> choices{0, 5, 10, 30, 60, 300, 600, 1800, 3600, 21600, 86400, 604800, 1296000, 2592000};
  return choices;
}

QMenu* popUpBurnTimeMenu(QWidget* owner, std::function<void(QAction* item)> chosen) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("burnTimeSetMenu"));
  // Closing schedules the menu's deletion, so a caller must not keep the returned pointer beyond
  // that without a guard.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const qint64 seconds : burnTimeChoices()) {
    const QString title =
        seconds == 0 ? foundation::localized(QStringLiteral("msg_off"))
                     : BaseMessageViewController::convertTimerStringByTimeInterval(static_cast<double>(seconds));
    QAction* item = menu->addAction(title);
    item->setData(seconds);
    item->setShortcut(QKeySequence());
    // The item belongs to the menu, so the captured pointer lives as long as this connection.
    QObject::connect(item, &QAction::triggered, menu, [chosen, item] { chosen(item); });
  }
  // No item is placed under the pointer.
  menu->popup(QCursor::pos());
  return menu;
}

}  // namespace chatburn
