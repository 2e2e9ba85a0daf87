/*
 * Makes the actions of a message menu and lets a title have a colour of its own. The subject
 * travels in the action's data, so a handler that is given only the action gets it back through
 * subjectOf. The colour travels in a dynamic property that PopupMenu reads when it prepares an
 * item's style, so it shows only in menus of that class.
 */
#include "ui/chat/ChatMessageMenuItems.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleOptionMenuItem>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"

namespace chatmenu {

void PopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  const QVariant color = action ? action->property(kTitleColor) : QVariant();
  if (!color.isValid()) return;
  // The Disabled group is left out, so an item that cannot be used keeps the palette's own
  // disabled colour.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      option->palette.setColor(group, role, color.value<QColor>());
}

QAction* item(const QString& key, const ChatMessageSubject& subject, QObject* owner, QObject* context,
              std::function<void(QAction*)> action) {
  auto* made = new QAction(foundation::localized(key), owner);
  made->setData(QVariant::fromValue(subject));
  // The context bounds the item's work: an item of a menu that outlives its view does nothing.
  if (action) QObject::connect(made, &QAction::triggered, context, [made, action] { action(made); });
  return made;
}

QAction* separator(QObject* owner) {
  auto* line = new QAction(owner);
  line->setSeparator(true);
  return line;
}

void setTitleColor(QAction* item, const QColor& color) {
  if (item) item->setProperty(kTitleColor, color);
}

void copyText(const QString& text) {
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

void logUnavailable(const char* what) {
  DLogInfo("message menu: %s is not available", what);
}

// A null item gives a default-constructed subject, so callers need no check of their own.
ChatMessageSubject subjectOf(const QAction* item) {
  return item ? item->data().value<ChatMessageSubject>() : ChatMessageSubject{};
}

}  // namespace chatmenu
