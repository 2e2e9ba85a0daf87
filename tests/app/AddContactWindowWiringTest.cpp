// The main window's add-contact request as the program wires it: the window opens with the
// request's search text, is reused by the next request, and goes with the main window's other
// feature windows.
#include <QLineEdit>
#include <QPointer>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/ContactsWiring.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/main/MainViewController.h"

namespace {

class AddContactWindowWiringTest : public enginetest::EngineTest {
 protected:
  static AddContactViewController* shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* found = widget->findChild<AddContactViewController*>()) return found;
    }
    return nullptr;
  }
};

TEST_F(AddContactWindowWiringTest, TheAddContactRequestOpensOneWindowThatClosesWithTheOtherFeatureWindows) {
  int closedBefore = 0;
  MainViewController::FeatureWindows features;
  features.closeFeatureWindows = [&](MainViewController*) { ++closedBefore; };
  app::addContactWindows(features);
  ASSERT_TRUE(features.showAddContact);

  features.showAddContact(nullptr, {{QStringLiteral("searchText"), QStringLiteral("bob")}});
  QPointer<AddContactViewController> first = shown();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->emailTextField()->text(), QStringLiteral("bob"));
  features.showAddContact(nullptr, {});
  EXPECT_EQ(shown(), first.data()) << "a second request reuses the window";

  features.closeFeatureWindows(nullptr);
  EXPECT_EQ(closedBefore, 1) << "the windows closed before still close";
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown() == nullptr; }));
  features.showAddContact(nullptr, {});
  ASSERT_TRUE(shown());
  EXPECT_NE(shown(), first.data()) << "after closing, a new window";
  features.closeFeatureWindows(nullptr);
}

}  // namespace
