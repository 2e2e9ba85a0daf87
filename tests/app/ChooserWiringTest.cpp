// The chooser as the chat list's owner hand-over and the one-to-one view's contact-card button
// meet it once the application has wired it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ChooserWiring.h"
#include "core/rooms/Contact.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewHeadServices.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Drives the installed chooser services from both ends. One test calls the owner chooser directly
// with two candidates and confirms a row; the other takes the contact-card service out of the
// one-to-one view's head services and calls it as the view would. Both read the answer straight
// after okBtnAction, so they rely on the callback having run by the time it returns. The services
// are static hooks shared by the tests, so the fixture installs them in SetUp and clears them in
// TearDown.
ContactPtr person(const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = name;
  return contact;
}

// Looks only below `parent`, so the chooser's window must be its descendant. Hidden windows are
// skipped and the first visible one decides: if its content is another kind of controller the
// result is null.
ChooseContactViewController* openChooser(QWidget* parent) {
  for (auto* window : parent->findChildren<CustomTittleWindowController*>()) {
    if (window->isVisible()) return qobject_cast<ChooseContactViewController*>(window->contentViewController());
  }
  return nullptr;
}

class ChooserWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { app::installChooserServices(); }
  void TearDown() override {
    // The services are copied, one entry is cleared and the copy is written back, so the other
    // head services stay as they were.
    imhead::Services head = IMViewController::headServices();
    head.showContactChooseViewController = nullptr;
    IMViewController::setHeadServices(head);
    ChatListContextMenu::setOwnerChooser({});
    ContactChooseCellView::setAvatarImageProvider({});
    testsupport::drain();
  }
};

TEST_F(ChooserWiringTest, OwnerChooserListsTheCandidatesAndHandsOverTheChosenMember) {
  QWidget parent;
  QList<ContactPtr> chosen;
  app::showOwnerChooser(&parent, QStringLiteral("Designate an Owner"), QStringLiteral("OK"),
                        {person("ann"), person("ben")}, [&](const QList<ContactPtr>& members) { chosen = members; });
  ChooseContactViewController* chooser = openChooser(&parent);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->window()->windowTitle(), QStringLiteral("Designate an Owner"));
  EXPECT_EQ(chooser->chooseType, choose::kChooseTypeAll);
  EXPECT_TRUE(chooser->hideBot && chooser->hideGroup && chooser->hideRecent && chooser->hideFavorite);
  EXPECT_FALSE(chooser->showSBcontact);
  EXPECT_EQ(chooser->confirmButtonStr(), QStringLiteral("OK"));
  // The rows arrive after the window opens; indexing them before a load has finished would find no
  // candidate.
  ASSERT_TRUE(testsupport::spinUntil([chooser] { return chooser->loadCount() > 0; }));
  // A header and the two candidates, nothing else.
  ASSERT_EQ(chooser->rows().size(), 3);
  // The index counts the header: row 0 is the header, row 1 is ann, row 2 is ben.
  chooser->tableViewSelectionDidChange(2);
  chooser->okBtnAction();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0]->accountName, QStringLiteral("ben"));
}

TEST_F(ChooserWiringTest, ContactCardButtonOpensTheChatBaseContactChooser) {
  ASSERT_TRUE(IMViewController::headServices().showContactChooseViewController);
  IMViewController vc;
  // The optional stays empty until the chooser hands over a list, so an unanswered call differs
  // from an empty choice.
  std::optional<QList<ContactPtr>> answer;
  IMViewController::headServices().showContactChooseViewController(
      vc, [&](const std::optional<QList<ContactPtr>>& chosen) { answer = chosen; });
  ChooseContactViewController* chooser = vc.chooseContactViewController;
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(vc.chooseContactWindowController->isVisible());
  EXPECT_EQ(chooser->chooseType, choose::kChooseTypeContactsOnly);
  chooser->selectedContactsAddObj(person("cleo"));
  chooser->okBtnAction();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->size(), 1);
  EXPECT_EQ(answer->first()->accountName, QStringLiteral("cleo"));
}

}  // namespace
