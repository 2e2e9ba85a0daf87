#include "ui/contacts/ContactListMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/contacts/ContactListViewController.h"

namespace contactlistmenu {

std::optional<contactlist::Item> menuObjectAtRow(const QList<contactlist::Row>& rows, int row) {
  if (row < 0 || row >= rows.size()) return std::nullopt;
  const contactlist::Row& picked = rows.at(row);
  if (picked.header || contactlist::itemIsNull(picked.item)) return std::nullopt;
  if (const auto* group = std::get_if<GroupInfoPtr>(&picked.item); group && (*group)->relation == 0)
    return std::nullopt;
  return picked.item;
}

QMenu* createMenu(ContactListViewController& list, const contactlist::Item& item, QWidget* parent) {
  if (contactlist::itemIsNull(item)) return nullptr;
  const ContactPtr* contact = std::get_if<ContactPtr>(&item);
  const GroupInfoPtr* group = std::get_if<GroupInfoPtr>(&item);
  if (group && (*group)->relation == 0) return nullptr;

  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("contactRowMenu"));
  QPointer<ContactListViewController> weakList(&list);
  const auto add = [&](const QString& key, std::function<void(ContactListActions&)> action) {
    QAction* added = menu->addAction(foundation::localized(key));
    added->setData(key);
    QObject::connect(added, &QAction::triggered, menu, [weakList, action = std::move(action)] {
      if (weakList) action(weakList->actions());
    });
  };
  const auto favoriteKey = [](bool favorite) { return favorite ? kRemoveFavoriteKey : kAddFavoriteKey; };

  add(kOpenInWindowKey, [item](ContactListActions& a) { a.openInWindow(item); });
  if (contact) {
    const ContactPtr c = *contact;
    add(kChatroomSettingsKey, [c](ContactListActions& a) { a.openChatroomSetting(c); });
    if (c->isFriend) add(favoriteKey(c->favorite), [item](ContactListActions& a) { a.updateFavorite(item); });
    add(kEditContactKey, [c](ContactListActions& a) { a.editContact(c); });
    if (!c->isBrisvaneOfficial()) {
      add(kUnfriendKey, [c](ContactListActions& a) { a.removeContact(c); });
      add(kBlockKey, [c](ContactListActions& a) { a.blockContact(c); });
    }
  } else if (group) {
    const GroupInfoPtr g = *group;
    add(kGroupSettingsKey, [g](ContactListActions& a) { a.openGroupSetting(g); });
    add(favoriteKey(g->favorite), [item](ContactListActions& a) { a.updateFavorite(item); });
    add(kLeaveKey, [g](ContactListActions& a) { a.leaveGroup(g); });
  }
  return menu;
}

}  // namespace contactlistmenu

namespace contactlistmenu {

[[gnu::init_priority(101)]] const QString kOpenInWindowKey = QStringLiteral("Open in seperate window");
[[gnu::init_priority(101)]] const QString kChatroomSettingsKey = QStringLiteral("Chatroom Settings");
[[gnu::init_priority(101)]] const QString kGroupSettingsKey = QStringLiteral("Group Settings");
[[gnu::init_priority(101)]] const QString kEditContactKey = QStringLiteral("item_contact_edit");
[[gnu::init_priority(101)]] const QString kUnfriendKey = QStringLiteral("Unfriend");
[[gnu::init_priority(101)]] const QString kBlockKey = QStringLiteral("block");
[[gnu::init_priority(101)]] const QString kLeaveKey = QStringLiteral("Leave");

}  // namespace contactlistmenu
