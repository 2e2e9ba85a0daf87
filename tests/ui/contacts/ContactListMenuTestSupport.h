#pragma once
// Fixture of the contact list's menu tests: the chat-list action tests' signed-in account "alice"
// on the emulator, a shown contact list loaded from its rows, what the list asks of the main
// window, and helpers that run a row's menu item and answer the alert that is up.
#include <QAction>
#include <QMenu>

#include "ChatRoomActionsTestSupport.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactListMenu.h"
#include "ui/contacts/ContactListViewController.h"

namespace menutest {

inline QString text(const QString& key) {
  return foundation::localized(key);
}

// The titles of a menu.
inline QStringList titles(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions()) out << action->text();
  return out;
}

// Records the notifications of a name while it lives.
class Posted {
 public:
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, QVariant(), nullptr, [this](const platform::Notification& n) { userInfos.append(n.userInfo); });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<QVariantMap> userInfos;

 private:
  platform::NotificationCenter::ObserverToken token_;
};

class ContactListMenuTest : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    contactlistlater::setLater({});
  }
  void TearDown() override {
    testsupport::closeAlerts();
    list.reset();
    testsupport::spinFor(0);
    contactlistlater::setLater({});
    ChatListActionsTest::TearDown();
  }

  // Shows the list and waits for its first load.
  void open() {
    DataBaseManager::instance().setContactDataUpdate(true);
    list = std::make_unique<ContactListViewController>();
    QObject::connect(list.get(), &ContactListViewController::openInNewWindow, list.get(),
                     [this](const chatlist::ChatListRow& row, bool checkOpenNew) {
                       opened.append(row);
                       openedCheck.append(checkOpenNew);
                     });
    list->resize(320, 720);
    list->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return list->appliedLoadGeneration() > 0; }));
  }
  // Waits for a load after the one installed now.
  bool reloaded(quint64 after) {
    return testsupport::spinUntil([&] { return list->appliedLoadGeneration() > after; }, 15000);
  }

  ContactPtr contactNamed(const QString& name) const {
    for (const QList<ContactPtr>* section : {&list->lists().contacts, &list->lists().officeContacts}) {
      for (const ContactPtr& c : *section)
        if (c->accountName == name) return c;
    }
    return nullptr;
  }
  GroupInfoPtr groupWithId(qint64 id) const {
    for (const GroupInfoPtr& g : list->lists().groups)
      if (g->groupId == id) return g;
    for (const GroupInfoPtr& g : list->lists().anonymousGroups)
      if (g->groupId == id) return g;
    return nullptr;
  }

  // Runs the item with that key of the object's menu; false when the menu has no such item.
  bool trigger(const contactlist::Item& item, const QString& key) {
    std::unique_ptr<QMenu> menu(contactlistmenu::createMenu(*list, item));
    if (!menu) return false;
    for (QAction* action : menu->actions()) {
      if (action->text() == text(key)) {
        action->trigger();
        return true;
      }
    }
    return false;
  }
  // The text of the alert that is up, after pressing button `index` of it (0 yes, 1 no).
  QString answer(int index) {
    const QString shown = testsupport::confirmText(list.get());
    EXPECT_TRUE(testsupport::answerConfirm(list.get(), index));
    return shown;
  }
  bool alertUp() const { return testsupport::upConfirm(list.get()) != nullptr; }
  // Waits until an alert is up; its text.
  QString waitForAlert() {
    EXPECT_TRUE(testsupport::spinUntil([&] { return alertUp(); }, 15000));
    return testsupport::confirmText(list.get());
  }

  qint64 addBot(const QString& name, qint64 businessId) {
    const qint64 id = addContact(name, name.mid(1));
    insert(QStringLiteral("UPDATE Contact SET server_business_account_id = ? WHERE id = ?"), {businessId, id});
    return id;
  }
  QVariant contactColumn(qint64 id, const char* column) {
    return value(QStringLiteral("SELECT %1 FROM Contact WHERE id = ?").arg(QLatin1String(column)), {id});
  }

  std::unique_ptr<ContactListViewController> list;
  QList<chatlist::ChatListRow> opened;
  QList<bool> openedCheck;
};

}  // namespace menutest
