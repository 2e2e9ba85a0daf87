/*
 * Translates menu items back to their localization keys by comparing displayed titles, descending
 * into submenus, so that a test can compare a menu as a plain list of strings.
 */
#pragma once
// A chat view's message menu as the keys of its items, for comparing whole menus in tests:
// "|" for a separator, a submenu's keys in brackets, "?" and the title for an unknown item.
#include <QAction>
#include <QMenu>
#include <QStringList>

#include "core/foundation/BundleEx.h"

namespace menutest {

inline QStringList entryKeys(const QList<QAction*>& items) {
  // The order matters only if two keys have the same localized text: the later one then wins.
  static const QStringList keys = {"btn_reply",
                                   "btn_edit",
                                   "forward_btn",
                                   "item_msg_copy",
                                   "Copy Picture",
                                   "Copy Caption",
                                   "Multi options copying",
                                   "Pin",
                                   "reminder",
                                   "Remind others",
                                   "Remind me",
                                   "Add to post",
                                   "Add to album",
                                   "Add to Kanban",
                                   "Add to Safe Box",
                                   "Save sticker",
                                   "item_msg_download",
                                   "item_msg_resend",
                                   "Read info",
                                   "Delete",
                                   "Banned",
                                   "Banned release"};
  QStringList out;
  for (QAction* item : items) {
    // Checked first, so a separator never reaches the title lookup.
    if (item->isSeparator()) {
      out << QStringLiteral("|");
      continue;
    }
    // Starts as the unknown form and is overwritten if a key's localized text equals the title, so
    // a new menu item shows up as "?" plus its title until its key is listed above.
    QString key = QStringLiteral("?") + item->text();
    for (const QString& k : keys)
      if (foundation::localized(k) == item->text()) key = k;
    // A submenu holding reply, a separator and delete adds "[btn_reply,|,Delete]" to its parent's
    // key.
    if (item->menu()) key += QStringLiteral("[") + entryKeys(item->menu()->actions()).join(',') + QStringLiteral("]");
    out << key;
  }
  return out;
}

}  // namespace menutest
