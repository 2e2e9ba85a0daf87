// The contact list in the main window's contacts tab, made through the window's list hook: the
// window creates it once, hides its table while the global search has text, lays the tag list
// over it on the tag button, opens the chat of a contact chosen in it, and opens it in a window of
// its own from the row menu.
#include <QLineEdit>
#include <QTest>

#include "ContactListTestSupport.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/main/MainViewController.h"

namespace {

using contactlisttest::Person;

class ContactListWiringTest : public contactlisttest::ContactListTest {
 protected:
  void SetUp() override {
    contactlisttest::ContactListTest::SetUp();
    MainViewController::resetHooksForTesting();
  }
  void TearDown() override {
    if (host) host->workQueue()->sync([] {});
    delete host.data();
    MainViewController::resetHooksForTesting();
    ASSERT_TRUE(testsupport::drain());
    contactlisttest::ContactListTest::TearDown();
  }
  QPointer<MainViewController> host;
};

TEST_F(ContactListWiringTest, TheMainWindowMakesTheListOnceAndHearsItsReports) {
  addPerson({QStringLiteral("wired")});
  int made = 0;
  MainViewController::setContactListFactory([&made](MainViewController* main) -> QWidget* {
    ++made;
    return ContactListViewController::makeForHost(main);
  });
  auto* tags = new QWidget;
  MainViewController::setTagListFactory([tags](MainViewController*) -> QWidget* { return tags; });
  DataBaseManager::instance().setContactDataUpdate(true);
  host = new MainViewController;
  host->resize(1000, 700);
  host->show();
  host->tabbarButtonDidSelectIndex(1);
  auto* list = qobject_cast<ContactListViewController*>(host->contactListViewController());
  ASSERT_TRUE(list);
  host->tabbarButtonDidSelectIndex(0);
  host->tabbarButtonDidSelectIndex(1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(host->contactListViewController(), list);
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->appliedLoadGeneration() > 0; }));

  // Search text: the window hides the list's table, and shows it again on Esc.
  QTest::keyClicks(list->searchTextField(), QStringLiteral("w"));
  EXPECT_TRUE(list->tableView()->isHidden());
  QTest::keyClick(list->searchTextField(), Qt::Key_Escape);
  EXPECT_FALSE(list->tableView()->isHidden());

  // The tab buttons switch the tag list over the list.
  QTest::mouseClick(list->tagButton(), Qt::LeftButton);
  EXPECT_TRUE(tags->isVisible());
  QTest::mouseClick(list->contactButton(), Qt::LeftButton);
  EXPECT_FALSE(tags->isVisible());

  // A contact chosen in the list opens its one-to-one room in the right pane.
  ContactPtr wired;
  for (const ContactPtr& c : list->lists().contacts)
    if (c->accountName == QStringLiteral("wired")) wired = c;
  ASSERT_TRUE(wired);
  list->setSelectOjbect(contactlist::Item(wired));
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ChatRoomPtr room = ChatRoom::readByAccountName(QStringLiteral("wired"), 0);
    return room && host->isRightViewController(chatlist::ChatListRow(room));
  }));

  // "Open in seperate window" from the row menu: the window opens the chat in a window of its own.
  list->actions().openInWindow(contactlist::Item(wired));
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->windowsArray().size() == 1; }));
}

}  // namespace
