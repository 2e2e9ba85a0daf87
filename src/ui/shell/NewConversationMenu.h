#pragma once
// The plus menu of the chat list and the contact tab: add a contact, create a group, a secret chat
// (unless the edition hides them) or a temporary group. Each item asks the main window for its
// window by notification.
#include <QString>

class QMenu;
class QWidget;

namespace newconversationmenu {

QMenu* make(QWidget* parent, const QString& objectName, bool showSecretChat);

}  // namespace newconversationmenu
