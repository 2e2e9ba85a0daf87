// The message menu's builder: entries by the kind's layout, shown by the source's answers.
#include "ui/chat/ChatMessageMenuBuilder.h"

#include <QCursor>
#include <QWidget>

#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/chat/ConversationSource.h"
#include "ui/foundation/StyleUtil.h"

namespace chatmenu {
namespace {

const QString kDeleteColor = QStringLiteral("ff0000");

// The title key is passed apart from the entry because the reminder submenu shows the Reminder
// entry under a different title.
QAction* entryItem(ConversationSource& source, Entry entry, const QString& key, const MenuRequest& request,
                   QObject* owner) {
  return item(key, request.subject, owner, source.menuOwner(), source.menuAction(entry, request));
}

}  // namespace

QList<QAction*> buildMenuItems(ConversationSource& source, const MenuRequest& request, QObject* owner) {
  QList<QAction*> items;
  for (const Entry entry : layout(source.kind())) {
    switch (entry) {
      case Entry::Separator:
        // Always there, so that an empty group shows as two separators side by side.
        items.append(separator(owner));
        break;
      case Entry::Delete:
      case Entry::DeleteForMe: {
        // The two delete entries are added without asking menuAllows, so the layout alone decides
        // whether they appear; only Delete gets the red title.
        QAction* remove = entryItem(source, entry, titleKey(entry), request, owner);
        if (entry == Entry::Delete) setTitleColor(remove, StyleUtil::colorWithHex(kDeleteColor));
        items.append(remove);
        break;
      }
      case Entry::Copy:
        if (source.menuAllows(entry, request)) {
          QAction* copy = entryItem(source, entry, titleKey(entry), request, owner);
          // The selected part when there is one, else the row's whole text.
          const QString whole = request.subject.row ? request.subject.row->text : QString();
          // With the row text "Hello world" and "world" selected, the item carries "world"; with
          // no selection it carries the whole text, and without a row an empty string.
          copy->setData(request.selectText.isEmpty() ? whole : request.selectText);
          items.append(copy);
        }
        break;
      case Entry::Reminder:
        // This answer comes first: when it is no, RemindOthers is not asked and no submenu is
        // made.
        if (!source.menuAllows(entry, request)) break;
        if (source.menuAllows(Entry::RemindOthers, request)) {
          // No action of its own: it holds "Remind others" and "Remind me".
          QAction* reminder = item(titleKey(entry), request.subject, owner, source.menuOwner(), {});
          // QAction does not own the menu set on it, so the submenu needs a parent widget: the
          // items' owner if it is a widget, otherwise the source's menu owner. The two items
          // inside belong to the submenu.
          auto* parent = qobject_cast<QWidget*>(owner);
          auto* sub = new PopupMenu(parent ? parent : source.menuOwner());
          sub->addAction(entryItem(source, Entry::RemindOthers, titleKey(Entry::RemindOthers), request, sub));
          sub->addAction(entryItem(source, Entry::Reminder, QStringLiteral("Remind me"), request, sub));
          reminder->setMenu(sub);
          items.append(reminder);
        } else {
          items.append(entryItem(source, entry, titleKey(entry), request, owner));
        }
        break;
      default:
        if (source.menuAllows(entry, request)) items.append(entryItem(source, entry, titleKey(entry), request, owner));
        break;
    }
  }
  return items;
}

// popup() returns at once and the menu deletes itself on closing, taking the items it owns along.
// A caller that keeps the returned pointer must guard it, as ChatMessageMenu does with a QPointer.
QMenu* popUpMenu(ConversationSource& source, const MenuRequest& request) {
  auto* menu = new PopupMenu(source.menuOwner());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* entry : buildMenuItems(source, request, menu)) menu->addAction(entry);
  menu->popup(QCursor::pos());
  return menu;
}

}  // namespace chatmenu
