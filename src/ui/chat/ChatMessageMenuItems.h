#pragma once
// The pieces both chat views build their message menus from: the pop-up menu whose items may
// draw their titles in a colour of their own (the red "Delete"), items titled by key that carry
// the message, and separators.
#include <QAction>
#include <QColor>
#include <QMenu>
#include <QString>
#include <functional>

#include "ui/chat/ChatMessageSubject.h"

namespace chatmenu {

// The item property holding its title colour.
inline constexpr char kTitleColor[] = "titleColor";

class PopupMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// An item titled by the localized `key`, owned by `owner`, carrying `subject`; `action` (when
// set) runs on a trigger while `context` lives, given the item.
QAction* item(const QString& key, const ChatMessageSubject& subject, QObject* owner, QObject* context,
              std::function<void(QAction*)> action);
QAction* separator(QObject* owner);
void setTitleColor(QAction* item, const QColor& color);
// Clears the clipboard and puts the text on it as plain text; nothing for an empty text.
void copyText(const QString& text);
// Logs that the work behind a menu entry is not registered.
void logUnavailable(const char* what);
// Hands the subject to the hook of work built later (nothing for an empty subject); logs `what`
// when the hook is not registered.
template <class View, class Hook>
void runHook(const Hook& hook, View& view, const ChatMessageSubject& subject, const char* what) {
  if (subject.isEmpty()) return;
  if (hook) {
    hook(view, subject);
  } else {
    logUnavailable(what);
  }
}
// The subject an item carries (empty for an item without one).
ChatMessageSubject subjectOf(const QAction* item);

}  // namespace chatmenu
