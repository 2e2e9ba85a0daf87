/*
 * Turns a table of rows into menu actions and pops them up at the pointer, and posts the
 * notifications that header actions share through the default notification center.
 */
#include "ui/chat/ChatHeadMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace chathead {

namespace {

void post(const QString& name, const QVariant& object) {
  platform::NotificationCenter::defaultCenter().post(name, object, {});
}

}  // namespace

QList<QAction*> buildItems(const QList<Entry>& entries, QObject* owner, QObject* context) {
  QList<QAction*> items;
  for (const Entry& entry : entries) {
    if (entry.key.isEmpty()) {
      auto* line = new QAction(owner);
      line->setSeparator(true);
      items.append(line);
      continue;
    }
    auto* item = new QAction(foundation::localized(entry.key), owner);
    // A row without an action still becomes an item, but choosing it runs nothing.
    if (entry.action) QObject::connect(item, &QAction::triggered, context, entry.action);
    items.append(item);
  }
  return items;
}

QMenu* popup(QWidget* view, const QList<Entry>& entries) {
  auto* menu = new QMenu(view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The menu owns the actions and is deleted with them on closing, while the view is the context
  // of their connections.
  for (QAction* item : buildItems(entries, menu, view)) menu->addAction(item);
  menu->popup(QCursor::pos());
  // popup() does not wait for a choice, and the pointer returned is valid only until the menu
  // closes.
  return menu;
}

void showGallery(const QVariant& room, QObject* view) {
  post(foundation::kShowGalleryNotification, QVariantList{room, QVariant::fromValue(view)});
}

void favoriteStored() {
  post(foundation::kContactDataUpdateNotification, QVariant());
  post(foundation::kChatlistDataUpdateNotification, QVariant());
}

}  // namespace chathead
