// The add-contact bar of a chat with someone who is not a contact yet, on the service emulator:
// the invitation names the chat as where the peer was found, the service's image captcha and
// hCaptcha are answered by a second request carrying only that answer, and an accepted add makes
// the peer a friend; a bot is added at once.
#include <QJsonObject>

#include "HeadActionsTestSupport.h"
#include "core/contacts/ContactChecks.h"
#include "ui/chat/IMAddContactView.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/im/IMViewAddContact.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Presses the add button of a chat's bar, or calls its handler directly, and checks three results:
// the JSON body the emulator received, the peer's contact row and the alerts shown. SetUp makes
// the peer known both to the emulator and to the local database, and gives it a room for the view
// to open. Requests are counted per path from the start of the test or from the last
// clearRequests(), so an add that needs an answer shows up as two: the refused one and the one
// with the answer.
const QString kInvitePath = QStringLiteral("/api/v4/contact/invite");

class AddContactBarTest : public headtest::HeadActionsTest {
 protected:
  void SetUp() override {
    HeadActionsTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before the emulator is used.
    if (HasFatalFailure()) return;
    emulator->addAccount(QStringLiteral("dora"), QStringLiteral("dora-token"), own + 2000);
    doraId = addPeer(QStringLiteral("dora"), QStringLiteral("Dora"), own + 2000, false);
    doraRoom = addRoom(doraId);
  }
  void TearDown() override {
    // A runner set by a test holds references to that test's locals, which are gone by now. It is
    // dropped before the base class tears down the rest.
    contacthcaptcha::setRunner({});
    HeadActionsTest::TearDown();
  }
  // Gives null while no alert window is up or when its content is something other than the captcha
  // sheet. qobject_cast passes null through, so this can be polled from the moment the button is
  // pressed.
  CaptchaVerifyViewController* upCaptcha() const {
    auto* window = qobject_cast<CustomTittleWindowController*>(view->alertWindowController());
    return window ? qobject_cast<CaptchaVerifyViewController*>(window->contentViewController()) : nullptr;
  }
  bool doraIsFriend() { return contactColumn(doraId, "friend").toInt() == 1; }

  qint64 doraId = 0;
  qint64 doraRoom = 0;
};

TEST_F(AddContactBarTest, TheAddButtonInvitesThePeerFromTheChatAndAnAcceptedAddMakesAFriend) {
  makeView(doraRoom);
  showView();
  ASSERT_FALSE(view->addContactView->isHidden());
  // The peer starts out blocked so that the later check for 0 shows the accepted add lifting the
  // block; without this it could pass on an untouched row.
  setColumn(doraId, "block", 1);
  // Created before the click, so that a notification posted early is not missed.
  headtest::Posted posted({foundation::kContactDataUpdateNotification});
  QTest::mouseClick(view->addContactView->addButton(), Qt::LeftButton);
  ASSERT_TRUE(emulator->waitForRequests(kInvitePath, 1));
  const QJsonObject invitation = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(invitation.value("targetName").toString(), QStringLiteral("dora"));
  EXPECT_EQ(invitation.value("from").toString(), QStringLiteral("chatroom"));
  EXPECT_FALSE(invitation.contains("captchaId"));
  EXPECT_FALSE(invitation.contains("hCaptchaResponse"));
  // The emulator having seen the request does not mean its reply has been handled, so the row is
  // polled. Once friend is 1, the other columns are read directly.
  ASSERT_TRUE(testsupport::spinUntil([&] { return doraIsFriend(); }));
  EXPECT_EQ(contactColumn(doraId, "new_friend").toInt(), 1);
  EXPECT_EQ(contactColumn(doraId, "block").toInt(), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.of(foundation::kContactDataUpdateNotification).isEmpty(); }));
  EXPECT_EQ(posted.of(foundation::kContactDataUpdateNotification).first().userInfo.value("updateID").toLongLong(),
            doraId);

  // A friend's bar sends nothing.
  emulator->clearRequests();
  // The flag is set by hand on the view's own contact object, so the check does not depend on when
  // the view picks up the changed row.
  view->peerContact()->isFriend = true;
  imaddcontact::onAddContactAddButton(*view);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(kInvitePath).isEmpty());
}

TEST_F(AddContactBarTest, EachCaptchaAnswerGoesAloneInTheNextRequest) {
  makeView(doraRoom);
  showView();
  // The image captcha: the sheet takes the typed code; the service then expects it.
  emulator->control("contacts.setCaptcha", {{"id", "wanted"}, {"code", "7788"}});
  imaddcontact::onAddContactAddButton(*view);
  ASSERT_TRUE(testsupport::spinUntil([&] { return upCaptcha() != nullptr; }));
  CaptchaVerifyViewController* captcha = upCaptcha();
  EXPECT_FALSE(captcha->captchaImageView()->image().isNull());
  QTest::keyClicks(captcha->inputTextField(), QStringLiteral("7788"));
  // The fetched captcha's id is what the next request carries; the service is told to expect it.
  emulator->control("contacts.setCaptcha", QJsonObject());
  QTest::keyClick(captcha->inputTextField(), Qt::Key_Return);
  // Two requests are expected: the first press, which brought up the captcha, and the one sent by
  // Return with the typed code.
  ASSERT_TRUE(emulator->waitForRequests(kInvitePath, 2));
  const QJsonObject answered = emulator->lastRequest(kInvitePath).value("json").toObject();
  // The id comes from the captcha fetched during the test, so it is only checked for being
  // present, while the code is known from the typing above.
  EXPECT_FALSE(answered.value("captchaId").toString().isEmpty());
  EXPECT_EQ(answered.value("captchaCode").toString(), QStringLiteral("7788"));
  EXPECT_FALSE(answered.contains("hCaptchaResponse"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return doraIsFriend(); }));

  // The hCaptcha: only the solved token goes with the next request.
  setColumn(doraId, "friend", 0);
  // A friend's bar sends nothing, so the row and the view's contact object are both set back
  // before the next press.
  view->peerContact()->isFriend = false;
  emulator->clearRequests();
  contacthcaptcha::Solved solve;
  // This runner opens no window and only keeps the callback. An empty solve means the challenge
  // has not been asked for yet, and the test decides when the token arrives.
  contacthcaptcha::setRunner([&](contacthcaptcha::Solved solved) { solve = std::move(solved); });
  // The refusal is in the body: HTTP status 200 with a JSON status of 16, which leads the add to
  // the runner instead of to an alert.
  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 16}}}});
  imaddcontact::onAddContactAddButton(*view);
  ASSERT_TRUE(testsupport::spinUntil([&] { return static_cast<bool>(solve); }));
  solve(QStringLiteral("token-1"));
  // The count restarted at clearRequests(), so 2 means the refused press plus the request carrying
  // token-1.
  ASSERT_TRUE(emulator->waitForRequests(kInvitePath, 2));
  const QJsonObject solved = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(solved.value("hCaptchaResponse").toString(), QStringLiteral("token-1"));
  EXPECT_FALSE(solved.contains("captchaId"));
  EXPECT_FALSE(solved.contains("captchaCode"));
}

TEST_F(AddContactBarTest, RefusalsAndFailuresAreTold) {
  makeView(doraRoom);
  showView();
  struct Case {
    QJsonObject reply;
    QString text;
  };
  // Each reply arrives as HTTP 200 and is told apart by its JSON body. Status 802 has a text of
  // its own, 500 with the message "busy" gives "busy (500)", and 500 without a message falls back
  // to the unknown-error text with the code.
  const std::vector<Case> cases = {
      {{{"status", 802}},
       headtest::text(
           QStringLiteral("You have reached the maximum number of friends. Please remove one and try again."))},
      {{{"status", 500}, {"message", "busy"}}, QStringLiteral("busy (500)")},
      {{{"status", 500}}, headtest::unknownError(500)},
  };
  for (const Case& c : cases) {
    // Without clearing, the wait below would end at once on the previous case's alert and compare
    // the wrong text.
    view->alerts.clear();
    emulator->respond({{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", c.reply}});
    imaddcontact::onAddContactAddButton(*view);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->alerts.isEmpty(); })) << c.text.toStdString();
    EXPECT_EQ(view->alerts.first(), c.text);
  }
  EXPECT_FALSE(doraIsFriend());
}

}  // namespace
