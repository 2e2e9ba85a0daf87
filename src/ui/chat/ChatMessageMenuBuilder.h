#pragma once
// The one builder of the message menu for every kind of conversation: the kind's entries in the
// order of the capability table, each shown when the source allows it, and wired to the action
// the source names. The actions themselves (how a kind deletes, resends or edits) stay with the
// code that does them. GUI thread only.
#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "ui/chat/ChatMessageCapabilities.h"
#include "ui/chat/ChatMessageSubject.h"

class ConversationSource;
class IMTableCellView;
class QAction;
class QMenu;
class QObject;

namespace chatmenu {

// The message a menu opens on, with the selected text and the cell that shows it (or null).
struct MenuRequest {
  ChatMessageSubject subject;
  QString selectText;
  IMTableCellView* cell = nullptr;
};

// The menu's items for the request, separators included, owned by `owner`.
QList<QAction*> buildMenuItems(ConversationSource& source, const MenuRequest& request, QObject* owner);
// Builds the menu over the source's widget and pops it up at the mouse pointer; it deletes itself
// once closed.
QMenu* popUpMenu(ConversationSource& source, const MenuRequest& request);

}  // namespace chatmenu
