#pragma once
// The chat header's settings menu. Each kind of conversation fills a table of rows (its text and
// what it does, in display order); building the items, popping the menu and the actions every
// kind has alike live here once.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace chathead {

struct Entry {
  QString key;  // the interface-text key; empty for a separator
  std::function<void()> action;
};
inline Entry separator() {
  return {};
}

// The rows as actions owned by `owner`. A row runs only while `context` lives: an item of a menu
// that outlives the view does nothing.
QList<QAction*> buildItems(const QList<Entry>& entries, QObject* owner, QObject* context);
// A menu of the rows on `view`, popped at the pointer and deleted once it closes.
QMenu* popup(QWidget* view, const QList<Entry>& entries);
// The main window opens the conversation's media gallery for `view`.
void showGallery(const QVariant& room, QObject* view);
// A favourite flag was stored: the contact and chat lists redraw.
void favoriteStored();

}  // namespace chathead
