// The contact list's loading, its appearance hooks and its notifications.
#include <QHideEvent>
#include <QLineEdit>
#include <QShowEvent>

#include "core/database/DataBaseManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/Numbers.h"
#include "ui/contacts/ContactListLoader.h"
#include "ui/contacts/ContactListModel.h"
#include "ui/contacts/ContactListViewController.h"

void ContactListViewController::refreshContactList() {
  loadData();
}

// Asks the loader for a full load and returns; the result comes back through applyLoad(). The
// account name is read now, at the time of the request. The callback holds the list weakly, so a
// result that arrives after the list has gone is dropped.
void ContactListViewController::loadData() {
  QPointer<ContactListViewController> weakSelf(this);
  loader_->requestLoad(LoginManager::instance().loginAccountName(),
                       [weakSelf](const contactlist::Lists& lists, quint64 generation) {
                         if (weakSelf) weakSelf->applyLoad(lists, generation);
                       });
}

void ContactListViewController::applyLoad(const contactlist::Lists& lists, quint64 generation) {
  // Once in the list's life: every section but New added starts closed; key 0 keeps the set
  // from becoming empty again.
  if (collapsedSections_.isEmpty()) collapsedSections_ = contactlist::firstLoadCollapsedSections();
  // The lists have to be in place before reloadTable(), which lays out from them, and so does the
  // set of closed sections above. Sections the user opened or closed stay that way across loads,
  // since the set is filled only while it is empty.
  lists_ = lists;
  appliedLoadGeneration_ = generation;
  reloadTable();
}

// Reloads for one kind of message: the type must be a number equal to 4 and the chat must hold
// exactly a GroupInfoPtr. A type of 4 with another kind of chat is ignored, as is any other type.
void ContactListViewController::groupInfoUpdate(const platform::Notification& notification) {
  const QVariant type = notification.userInfo.value(engine::hub::kTypeKey);
  // A number that cannot be turned into a 64-bit integer becomes -1, which is not 4, and is
  // ignored too.
  if (!platform::isNumber(type) || platform::checkedInt64(type).value_or(-1) != 4) return;
  const QVariant chat = notification.userInfo.value(engine::hub::kChatKey);
  // Compares the stored type without converting. The group itself is not read: its presence just
  // triggers a full load.
  if (chat.metaType() != QMetaType::fromType<GroupInfoPtr>()) return;
  loadData();
}

void ContactListViewController::addAppearanceObserver() {
  // A token of 0 means not registered. The check makes a repeated call harmless; a second observer
  // would load twice for each change, and the first one's token would be lost.
  if (contactDataUpdateToken_ != 0) return;
  QPointer<ContactListViewController> weakSelf(this);
  contactDataUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kContactDataUpdateNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification&) {
        if (weakSelf) weakSelf->loadData();
      });
}

void ContactListViewController::removeAppearanceObserver() {
  if (contactDataUpdateToken_ == 0) return;
  platform::NotificationCenter::defaultCenter().removeObserver(contactDataUpdateToken_);
  // Back to 0, so that the next show can register again.
  contactDataUpdateToken_ = 0;
}

void ContactListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. hideEvent() skips them as well, so the observer and the search text survive
  // minimising.
  if (event->spontaneous()) return;
  DataBaseManager& manager = DataBaseManager::instance();
  // Changes made while the list was off screen: a new friend opens New added (without a
  // reload of its own); changed records reload the lists.
  if (manager.newFriendUpdate()) {
    // Before the first load the set is empty and this removes nothing; the set installed by
    // applyLoad() then leaves New added open anyway.
    collapsedSections_.remove(contactlist::kNewAddedKey);
    manager.setNewFriendUpdate(false);
  }
  // With this flag down, showing the list starts no load.
  if (manager.contactDataUpdate()) {
    loadData();
    manager.setContactDataUpdate(false);
  }
  // From here on changes arrive as notifications. While the list is hidden there is no such
  // observer, and the manager's flags above carry the news to the next show.
  addAppearanceObserver();
}

void ContactListViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  if (event->spontaneous()) return;
  removeAppearanceObserver();
  // Leaving the screen also ends the search, so the list comes back with an empty field.
  cancelSearchAction();
}

// The host is the parent and so owns the list. It is also the context object of each connection,
// which ends them when the host is destroyed.
ContactListViewController* ContactListViewController::makeForHost(QWidget* host) {
  auto* list = new ContactListViewController(host);
  QPointer<QWidget> weakHost(host);
  // The host's delegate slots by name: the main window lives in a library above this one.
  connect(list, &ContactListViewController::objectDidSelect, host, [weakHost](const contactlist::Item& item) {
    if (!weakHost) return;
    // A contact goes to objectDidSelectContact as it is; a group is wrapped in a ChatListRow for
    // objectDidSelect. An item whose pointer is null calls neither.
    if (const auto* contact = std::get_if<ContactPtr>(&item); contact && *contact) {
      // The slot is found at run time by its name and argument types as text, so renaming either
      // on the host's side still compiles but the call no longer arrives. The direct connection
      // runs the slot before the signal returns.
      QMetaObject::invokeMethod(weakHost, "objectDidSelectContact", Qt::DirectConnection, Q_ARG(ContactPtr, *contact));
    } else if (const auto* group = std::get_if<GroupInfoPtr>(&item); group && *group) {
      QMetaObject::invokeMethod(weakHost, "objectDidSelect", Qt::DirectConnection,
                                Q_ARG(chatlist::ChatListRow, chatlist::ChatListRow(*group)));
    }
  });
  connect(list, &ContactListViewController::openInNewWindow, host,
          [weakHost](const chatlist::ChatListRow& row, bool checkOpenNew) {
            if (weakHost)
              QMetaObject::invokeMethod(weakHost, "openInNewWindow", Qt::DirectConnection,
                                        Q_ARG(chatlist::ChatListRow, row), Q_ARG(bool, checkOpenNew));
          });
  connect(list, &ContactListViewController::onContactListSearchTextChange, host, [weakHost](const QString& text) {
    if (weakHost) QMetaObject::invokeMethod(weakHost, "onContactListSearchTextChange", Q_ARG(QString, text));
  });
  connect(list, &ContactListViewController::onContactListSearchCancelButton, host, [weakHost] {
    if (weakHost) QMetaObject::invokeMethod(weakHost, "onContactListSearchCancelButton");
  });
  // The signal's list and button are dropped here: the host's slot takes no arguments.
  connect(list, &ContactListViewController::onContactButtonPressed, host, [weakHost] {
    if (weakHost) QMetaObject::invokeMethod(weakHost, "contactListViewControllerOnContactButton");
  });
  connect(list, &ContactListViewController::onTagButtonPressed, host, [weakHost] {
    if (weakHost) QMetaObject::invokeMethod(weakHost, "contactListViewControllerOnTagButton");
  });
  return list;
}
