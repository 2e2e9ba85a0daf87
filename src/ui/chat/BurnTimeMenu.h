#pragma once
// The self-destruct lifetime menu of the chat views' flame button: one item per lifetime, "Off"
// first, the others named by the chat base's duration text. The current lifetime is not marked.
#include <QList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace chatburn {

// The lifetimes offered, in seconds and in menu order; 0 is off.
const QList<qint64>& burnTimeChoices();

// Pops the menu up at the mouse, owned by `owner` and deleted once closed; each item's data is its
// lifetime and `chosen` gets the item triggered.
QMenu* popUpBurnTimeMenu(QWidget* owner, std::function<void(QAction* item)> chosen);

}  // namespace chatburn
