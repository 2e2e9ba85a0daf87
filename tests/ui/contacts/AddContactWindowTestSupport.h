#pragma once
// Fixture of the add-contact window tests: the engine tests' signed-in account (alice, with bob
// on the service), the window as the main window opens it, and helpers that type, press Return
// and wait for what the window shows.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/contacts/ContactChecks.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/contacts/add/OfficeAccountRecommendCell.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace addcontacttest {

class AddContactWindowTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    addcontactlater::setLater({});
    contacthcaptcha::setRunner({});
  }
  void TearDown() override {
    opener.closeAll();
    testsupport::spinUntil([] { return false; }, 50);
    addcontactlater::setLater({});
    contacthcaptcha::setRunner({});
    OfficeAccountRecommendCell::setAvatarImageProvider({});
    enginetest::EngineTest::TearDown();
  }

  AddContactViewController* open(const QVariantMap& userInfo = {}) {
    opener.open(userInfo, nullptr);
    return opener.viewController();
  }
  static void enter(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Waits for the result panel or the not-found view.
  static bool waitForResult(AddContactViewController* view) {
    return testsupport::spinUntil(
        [view] { return view->infoContentView()->isVisible() || view->notFoundLabel()->isVisible(); });
  }

  // The window once its layout has settled.
  void snapshot(const QString& name) {
    testsupport::spinUntil([] { return false; }, 50);
    testsupport::saveSnapshot(opener.windowController(), name);
  }

  AddContactWindow opener;
};

}  // namespace addcontacttest
