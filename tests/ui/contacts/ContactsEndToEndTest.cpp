// Two people become contacts end to end on the service emulator. alice finds bob by his account
// name in the add-contact window and adds him through the service's captcha; bob lists her in his
// contact tab once she is there; she writes to him from the chat her profile of him opens; bob's
// computer (a process of its own) gets the text from a stranger, accepts her with the chat's
// add-contact bar, finds her in his contact tab and answers; the answer reaches her.
#include <QBuffer>
#include <QJsonArray>
#include <QPainter>
#include <QTest>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "NetworkDrain.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/contacts/ContactChecks.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMAddContactView.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using conversationtest::Identity;

const char kShareVariable[] = "DNMR_CONTACTS_E2E_SHARE";
const QString kHello = QStringLiteral("Hi Bob, it is Alice from the climbing club");
const QString kAnswer = QStringLiteral("Hi Alice, good to have you here");

// Whether the contact tab lists the account (New added or Contacts).
bool listsAccount(const ContactListViewController& list, const QString& accountName) {
  const contactlist::Lists& lists = list.lists();
  for (const contactlist::Item& item : lists.recentAddContacts)
    if (const auto* contact = std::get_if<ContactPtr>(&item);
        contact && *contact && (*contact)->accountName == accountName)
      return true;
  for (const ContactPtr& contact : lists.contacts)
    if (contact && contact->accountName == accountName) return true;
  return false;
}

// The contact tab of the signed-in account, loaded.
std::unique_ptr<ContactListViewController> shownContactList() {
  auto list = std::make_unique<ContactListViewController>();
  list->resize(320, 720);
  list->show();
  EXPECT_TRUE(testsupport::spinUntil([&] { return list->appliedLoadGeneration() > 0; }, 15000));
  return list;
}

// The one-to-one chat view of the signed-in account with the peer, its first page in.
std::unique_ptr<IMViewController> shownChat(const QString& peer) {
  ChatRoomPtr room;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        room = ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson);
        return room != nullptr;
      },
      15000))
      << "no chat room with " << qPrintable(peer);
  if (!room) return nullptr;
  room->updateNewPropertyFromDB();
  auto view = std::make_unique<IMViewController>();
  view->roomInfo = room;
  view->resize(700, 600);
  view->show();
  view->activateWindow();
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }, 15000));
  return view;
}

void type(IMViewController& view, const QString& text) {
  view.textView->setFocus();
  QTest::keyClicks(view.textView, text);
  QTest::keyClick(view.textView, Qt::Key_Return);
}

// A captcha picture of the code, as the service sends it.
QString captchaPicture(const QString& code) {
  QImage picture(160, 50, QImage::Format_ARGB32);
  picture.fill(QColor("#EEF3FB"));
  {
    QPainter painter(&picture);
    painter.setPen(QColor("#3A8DFF"));
    painter.drawText(picture.rect(), Qt::AlignCenter, code);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QString::fromLatin1(png.toBase64());
}

class ContactsEndToEndTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 751, 1);
    const Identity bob = Identity::make(QStringLiteral("bob"), 752, 2);
    for (const Identity& person : {alice, bob}) conversationtest::seedOnService(*emulator, person);
    share = peertest::Share::write(emulator->deploymentFile(), {{"bob", bob.toJson()}}, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(
        alice, testsupport::freshDir(QStringLiteral("alice-keychain")) + QStringLiteral("/keychain.json")));
  }
  void TearDown() override {
    children.collect(HasFailure());
    opener.closeAll();
    chat.reset();
    list.reset();
    testsupport::drain();
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // alice's add-contact window finds bob and adds him, answering the captcha the service asks.
  void addBobThroughTheCaptcha() {
    opener.open({{QStringLiteral("searchText"), QStringLiteral("bob")}}, nullptr);
    AddContactViewController* window = opener.viewController();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->emailTextField()->text(), QStringLiteral("bob"));
    QTest::keyClick(window->emailTextField(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::spinUntil([&] { return window->addButton()->isVisible(); }, 15000)) << "bob was not found";
    emulator->respond({{"method", "GET"},
                       {"path", "/api/v4/captcha"},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1},
                                            {"data", QJsonObject{{"captchaId", "e2e-captcha"},
                                                                 {"image", captchaPicture("8 2 4 6")}}}}}});
    emulator->control("contacts.setCaptcha", {{"id", "e2e-captcha"}, {"code", "8246"}});
    window->addButton()->click();
    CaptchaVerifyViewController* sheet = nullptr;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          sheet = window->alertWindowController()
                      ? window->alertWindowController()->findChild<CaptchaVerifyViewController*>()
                      : nullptr;
          return sheet != nullptr;
        },
        15000))
        << "the service's captcha was not shown";
    QTest::keyClicks(sheet->inputTextField(), QStringLiteral("8246"));
    sheet->doneButton()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return window->chatButton()->isVisible(); }, 15000))
        << "the add did not go through";
    emulator->control("contacts.setCaptcha", {});
  }

  // The profile of the peer, opened over the contact tab, opens the chat with its chat button (the
  // main window's "chat" request, answered here as the main window does: the room is read or made).
  void chatFromTheProfile(const QString& peer) {
    const ContactPtr contact = Contact::readByAccountName(peer);
    ASSERT_TRUE(contact && contact->isFriend);
    CustomTittleWindowController* window = contactprofile::open(list.get(), contact, 0);
    ASSERT_TRUE(window);
    auto* profile = qobject_cast<EditContactViewController*>(window->contentViewController());
    ASSERT_TRUE(profile);
    ASSERT_TRUE(testsupport::spinUntil([&] { return profile->chatBtn->isVisible(); }));
    testsupport::saveSnapshot(window, QStringLiteral("ContactsEndToEnd-alice-profile-of-bob"));
    QVariantMap request;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kLocalNotificationProcessNotification, QVariant(), platform::DispatchQueue::main(),
        [&](const platform::Notification& n) { request = n.userInfo; });
    QPointer<CustomTittleWindowController> shown(window);
    profile->chatBtn->click();
    const bool asked = testsupport::spinUntil([&] { return !request.isEmpty(); });
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(asked) << "the profile's chat button asked for no chat";
    EXPECT_EQ(request.value(QStringLiteral("chat")).toString(), peer);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !shown || !shown->isVisible(); })) << "the profile stayed open";
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      if (!ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson, db)) {
        ASSERT_TRUE(ChatRoom::initWithAccount(peer, ChatRoom::kTypePerson, db));
      }
    });
  }

  Identity alice;
  peertest::Share share;
  QString sharePath;
  peertest::Children children;
  AddContactWindow opener;
  std::unique_ptr<ContactListViewController> list;
  std::unique_ptr<IMViewController> chat;
};

TEST_F(ContactsEndToEndTest, AFoundAndAddedPersonAcceptsAndBothChat) {
  QProcess* peer = children.start(kShareVariable, sharePath, QStringLiteral("ContactsEndToEndPeer.Bob"));
  ASSERT_TRUE(peer);
  addBobThroughTheCaptcha();
  ASSERT_FALSE(HasFatalFailure());
  const QJsonObject invitation =
      emulator->lastRequest(QStringLiteral("/api/v4/contact/invite")).value("json").toObject();
  EXPECT_EQ(invitation.value("targetName").toString(), QStringLiteral("bob"));
  EXPECT_EQ(invitation.value("captchaCode").toString(), QStringLiteral("8246"));

  // bob is in alice's contact tab, among the new ones.
  list = shownContactList();
  ASSERT_TRUE(testsupport::spinUntil([&] { return listsAccount(*list, QStringLiteral("bob")); }, 15000))
      << "alice's contact tab does not list bob";
  testsupport::saveSnapshot(list.get(), QStringLiteral("ContactsEndToEnd-alice-contacts"));

  // The profile's chat opens the chat with bob; she writes to him.
  ASSERT_NO_FATAL_FAILURE(chatFromTheProfile(QStringLiteral("bob")));
  chat = shownChat(QStringLiteral("bob"));
  ASSERT_TRUE(chat);
  type(*chat, kHello);

  // bob accepts and answers; the answer reaches her.
  EXPECT_TRUE(conversationtest::waitForText(QStringLiteral("bob"), kAnswer, 90000)) << "no answer from bob";
  peertest::expectPassed(peertest::finishPeer(*peer, 60000));
  children.processes.clear();
  const QJsonObject lists =
      emulator->control(QStringLiteral("contacts.state")).toObject().value(QStringLiteral("lists")).toObject();
  for (const auto& [owner, other] : {std::pair{"alice", "bob"}, std::pair{"bob", "alice"}}) {
    bool listed = false;
    for (const QJsonValue& entry : lists.value(owner).toObject().value(QStringLiteral("contacts")).toArray())
      listed = listed || entry.toObject().value(QStringLiteral("name")).toString() == QLatin1String(other);
    EXPECT_TRUE(listed) << owner << " does not have " << other << " on the service";
  }
}

// bob's computer, run by the test above in a process of its own.
TEST(ContactsEndToEndPeer, Bob) {
  const peertest::Share share = peertest::Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the contacts end-to-end test";
  ASSERT_TRUE(peertest::childBringUp(share, QStringLiteral("bob")));
  ASSERT_TRUE(conversationtest::waitForText(QStringLiteral("alice"), kHello, 90000))
      << "bob's computer has no readable text from alice";
  {
    const ContactPtr stranger = Contact::readByAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(stranger->isFriend) << "alice is a stranger to bob until he accepts";
  }
  std::unique_ptr<IMViewController> chat = shownChat(QStringLiteral("alice"));
  ASSERT_TRUE(chat);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chat->addContactView->isHidden(); }, 15000))
      << "the chat with a stranger shows no add-contact bar";
  chat->addContactView->addButton()->click();
  ASSERT_TRUE(testsupport::spinUntil(
      [] {
        const ContactPtr row = Contact::readByAccountName(QStringLiteral("alice"));
        return row && row->isFriend;
      },
      15000))
      << "bob's add of alice did not go through";
  auto list = shownContactList();
  ASSERT_TRUE(testsupport::spinUntil([&] { return listsAccount(*list, QStringLiteral("alice")); }, 15000))
      << "bob's contact tab does not list alice";
  type(*chat, kAnswer);
  // The answer is on its way once the service has it.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return !chat->messages.isEmpty() && chat->messages.last()->tag && chat->messages.last()->text == kAnswer; },
      15000));
  // Its sending is finished on this computer before it goes down.
  EXPECT_TRUE(testsupport::drainWithNetwork());
  list.reset();
  chat.reset();
  conversationtest::bringDown();
}

}  // namespace
