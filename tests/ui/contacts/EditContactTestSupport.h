#pragma once
// Fixture of the contact profile tests: the engine tests' account "alice" signed in on the
// emulator, a profile in its own window, and helpers that make the contacts it shows and record
// the notices it posts.
#include <gtest/gtest.h>

#include <QTest>

#include "EngineTestSupport.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace editcontacttest {

class EditContactTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    editcontactlater::setLater({});
    window = new CustomTittleWindowController(QStringLiteral("Profile"));
    profile = new EditContactViewController;
    window->setContentViewController(profile);
  }
  void TearDown() override {
    for (const auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    testsupport::closeAlerts();
    delete window.data();
    editcontactlater::setLater({});
    testsupport::drain();
    enginetest::EngineTest::TearDown();
  }

  // A contact as the list would hand it over; `row` also writes it to alice's database.
  ContactPtr person(const QString& name, bool isFriend = true, bool row = false) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = name + QStringLiteral("-display");
    contact->isFriend = isFriend;
    contact->userId = 9000 + (nextUser_++);
    if (row) {
      DataBaseManager::instance().getDBQueue()->inDatabase(
          [&](database::Connection& db) { EXPECT_TRUE(contact->createWithDB(db)); });
    }
    return contact;
  }

  void show(const ContactPtr& contact) {
    profile->setSelectContact(contact);
    window->show();
    settle();
  }

  // Waits out the profile's reads and writes.
  void settle() {
    ASSERT_TRUE(testsupport::spinUntil([&] { return !profile || profile->pendingWork() == 0; }));
    testsupport::spinFor(0);
  }

  // Records the notices of that name: their objects and user infos, in order.
  struct Posted {
    QVariant object;
    QVariantMap userInfo;
  };
  std::shared_ptr<QList<Posted>> record(const QString& name) {
    auto posted = std::make_shared<QList<Posted>>();
    tokens_.append(platform::NotificationCenter::defaultCenter().addObserver(name, {}, platform::DispatchQueue::main(),
                                                                             [posted](const platform::Notification& n) {
                                                                               posted->append({n.object, n.userInfo});
                                                                             }));
    return posted;
  }

  QPointer<CustomTittleWindowController> window;
  QPointer<EditContactViewController> profile;

 private:
  QList<platform::NotificationCenter::ObserverToken> tokens_;
  int nextUser_ = 1;
};

}  // namespace editcontacttest
