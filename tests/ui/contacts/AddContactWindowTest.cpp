// The add-contact window against the service emulator: searching by ID, business name and phone
// number, the three kinds of found account, the not-found texts, adding with an image captcha
// and an hCaptcha, refusals, the chat button, the keys and the main window's opener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "AddContactWindowTestSupport.h"
#include "core/contacts/AddContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"

namespace {

using addcontacttest::AddContactWindowTest;

// The tests use these constants both to script replies and to count or read requests, so each must
// equal the path the window really asks for. A wrong path would leave a scripted reply unused and
// a request count unchanged.
const QString kSearchPath = QStringLiteral("/api/v4/contact/search");
const QString kInvitePath = QStringLiteral("/api/v4/contact/invite");
const QString kPhoneCheckPath = QStringLiteral("/AccountSystem/dunmar/user_service/phone/valid");

// Looks the expected text up by its key, so the tests compare with the localized wording and not
// with the words of one language.
QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Builds the reply for one found account: status 1, with the account under data. A bio or custom
// ID that is not given is still sent, as an empty string, so the keys are present in every reply
// made here.
QJsonObject found(const QString& name, const QString& nickname, const QString& customId = QString(),
                  const QString& bio = QString()) {
  return {{"status", 1},
          {"data", QJsonObject{{"type", 1},
                               {"userName", name},
                               {"nickname", nickname},
                               {"userId", 4242},
                               {"customId", customId},
                               {"bio", bio},
                               {"photo", ""}}}};
}

// The window's picture with the captcha sheet drawn over its middle.
QImage composed(QWidget* under, QWidget* over) {
  // grab() renders one widget with its children, so the sheet, a window of its own, has to be
  // painted on by hand. It is centred by half the difference in size: a sheet 300 wide over a
  // window 500 wide starts at x 100. A sheet larger than the window gets a negative offset and is
  // cropped.
  QImage image = under->grab().toImage();
  QPainter painter(&image);
  // The dimming comes before the sheet is drawn, so only the window behind it darkens. Alpha 60 of
  // 255 is roughly a quarter black.
  painter.fillRect(image.rect(), QColor(0, 0, 0, 60));
  const QImage top = over->grab().toImage();
  painter.drawImage(QPoint((image.width() - top.width()) / 2, (image.height() - top.height()) / 2), top);
  return image;
}

// The three searches share one window, so an earlier result may still be on screen when the next
// search starts. Only the first can use waitForResult(), which returns as soon as either view is
// visible; the later two wait for their own ID text.
TEST_F(AddContactWindowTest, AnIdSearchShowsTheFoundAccountWithTheCodeOfHowItWasFound) {
  AddContactViewController* view = open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->tabIndex(), AddContactViewController::kTabId);

  // Capitals typed, the account name matches in lower case: found by ID.
  enter(view->emailTextField(), QStringLiteral("BOB"));
  ASSERT_TRUE(waitForResult(view));
  // Stops the test if the not-found view came up instead, and prints its text so that the log
  // tells which refusal it was.
  ASSERT_TRUE(view->infoContentView()->isVisible()) << view->notFoundLabel()->text().toStdString();
  EXPECT_TRUE(view->addButton()->isVisible());
  EXPECT_FALSE(view->chatButton()->isVisible());
  EXPECT_EQ(view->idLabel()->text(), QStringLiteral("ID: bob"));
  EXPECT_EQ(view->resultInfo().value(AddContactModel::kReason).toLongLong(), AddContactViewController::kReasonId);
  EXPECT_TRUE(view->nameAvatarContentView()->isVisible()) << "letters until a picture comes";
  // The search alone already writes a contact row, with isFriend false. The captcha test further
  // down waits for the same row to become a friend's.
  const ContactPtr stranger = Contact::readByAccountName(QStringLiteral("bob"));
  ASSERT_TRUE(stranger) << "the found account is recorded";
  EXPECT_FALSE(stranger->isFriend);
  snapshot(QStringLiteral("add_contact_id_found"));

  // Found by a custom ID: another code, the custom ID in the ID line, the bio under it.
  emulator->respond({{"method", "GET"},
                     {"path", kSearchPath},
                     {"status", 200},
                     {"json", found("carol", "Carol", "c-77", "Hello there")}});
  enter(view->emailTextField(), QStringLiteral("c-77"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->idLabel()->text() == QStringLiteral("ID: c-77"); }));
  // The typed c-77 equals the custom ID and not the account name carol, so the code is kReasonMail
  // although the text came from the same field as bob's.
  EXPECT_EQ(view->resultInfo().value(AddContactModel::kReason).toLongLong(), AddContactViewController::kReasonMail);
  EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Carol"));
  EXPECT_TRUE(view->statusTextView()->isVisible());
  EXPECT_EQ(view->statusTextView()->text(), QStringLiteral("Hello there"));

  // A business account: its own search, no code, the "@" name as the ID.
  emulator->control("contacts.setBot",
                    {{"name", "shop"}, {"accountId", 77}, {"keyVer", 1}, {"displayName", "Shop Official"}});
  // Counted after the two ID searches and compared once the shop is on screen: an equal count
  // shows that the "@" name did not go to kSearchPath.
  const qsizetype searches = emulator->requests(kSearchPath).size();
  enter(view->emailTextField(), QStringLiteral("@shop"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->idLabel()->text() == QStringLiteral("ID: @shop"); }));
  // The key itself must be absent. Reading it with value() would give 0 for a missing code, which
  // looks the same as a stored 0.
  EXPECT_FALSE(view->resultInfo().contains(AddContactModel::kReason));
  EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Shop Official"));
  EXPECT_FALSE(view->statusTextView()->isVisible()) << "a business account has no bio";
  EXPECT_EQ(emulator->requests(kSearchPath).size(), searches);
}

TEST_F(AddContactWindowTest, AFriendShowsTheChatButtonTheUserNeitherAndChatOpensTheChatAndCloses) {
  // bob is a blocked friend the user renamed.
  auto bob = std::make_shared<Contact>();
  // The row has to be stored before the search: without it the same search for bob offers the add
  // button, as the other tests show. The two names differ so that the label can prove which one
  // wins, Bobby over bob, and the block flag shows that a blocked friend still gets the chat
  // button.
  bob->accountName = QStringLiteral("bob");
  bob->displayName = QStringLiteral("bob");
  bob->editDisplayName = QStringLiteral("Bobby");
  bob->isFriend = true;
  bob->isBlock = true;
  ASSERT_TRUE(bob->create());
  AddContactViewController* view = open();

  // alice is the account the fixture signs in, so this is the user finding herself: the panel
  // appears with neither button.
  enter(view->emailTextField(), QStringLiteral("alice"));
  ASSERT_TRUE(waitForResult(view));
  ASSERT_TRUE(view->infoContentView()->isVisible());
  EXPECT_FALSE(view->addButton()->isVisible());
  EXPECT_FALSE(view->chatButton()->isVisible());

  enter(view->emailTextField(), QStringLiteral("bob"));
  // waitForResult() could return at once on alice's panel, so the wait is for the button that only
  // bob's result brings.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->chatButton()->isVisible(); }));
  EXPECT_FALSE(view->addButton()->isVisible());
  EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Bobby"));

  QVariantMap posted;
  // Delivery goes through the main queue, so the notification may arrive after click() has
  // returned, hence the spin below. The handler writes to the local variable posted and must be
  // removed while that still exists.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kLocalNotificationProcessNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) { posted = n.userInfo; });
  view->chatButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.isEmpty(); }));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(posted.value(QStringLiteral("chat")).toString(), QStringLiteral("bob"));
  EXPECT_FALSE(opener.windowController()->isVisible());
}

TEST_F(AddContactWindowTest, EveryFailedSearchShowsItsTextInTheNotFoundView) {
  AddContactViewController* view = open();
  // Return in an empty field sends nothing.
  const qsizetype before = emulator->requests(kSearchPath).size();
  QTest::keyClick(view->emailTextField(), Qt::Key_Return);
  // The condition is never true, so this spins for its whole time limit. It gives a request sent
  // by mistake time to reach the emulator before the counts are compared; without it the check
  // could pass too early.
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_EQ(emulator->requests(kSearchPath).size(), before);
  EXPECT_FALSE(view->notFoundLabel()->isVisible());

  // One refused search: the name printed when a check fails, the JSON body the service answers
  // with and the text the label must then show.
  struct Case {
    const char* what;
    QJsonObject reply;
    QString text;
  };
  // Every reply here is HTTP 200; the refusal is in the status of the body. The ttl counts in
  // thousandths of what the converter takes: 90000 in the reply becomes 90 in the expected text,
  // which then replaces the %@ of the localized string.
  const std::vector<Case> cases = {
      {"nobody", {{"status", 4}}, L("msg_not_found")},
      {"the daily limit", {{"status", 406}}, L("Maximum search limit exceeded. Please try again later.")},
      {"a wait",
       {{"status", 411}, {"ttl", 90000}},
       L("Attempts too often, please try again after %@.")
           .replace("%@", AddContactModel::convertTimerStringByTimeInterval(90))},
  };
  for (const Case& c : cases) {
    // The previous result goes first: the not-found view is shown afresh each time.
    view->clearResult();
    emulator->respond({{"method", "GET"}, {"path", kSearchPath}, {"status", 200}, {"json", c.reply}});
    enter(view->emailTextField(), QStringLiteral("somebody"));
    // Without clearResult() above, the second case could pass this wait on the view left by the
    // first and then compare the wrong text.
    ASSERT_TRUE(waitForResult(view)) << c.what;
    EXPECT_TRUE(view->notFoundLabel()->isVisible()) << c.what;
    EXPECT_TRUE(view->notFoundImageView()->isVisible()) << c.what;
    EXPECT_FALSE(view->infoContentView()->isVisible()) << c.what;
    EXPECT_EQ(view->notFoundLabel()->text(), c.text) << c.what;
    // A failed search must leave no result behind, because the add action works on the result that
    // is held.
    EXPECT_FALSE(view->hasResultInfo()) << c.what;
  }
  snapshot(QStringLiteral("add_contact_not_found"));
}

TEST_F(AddContactWindowTest, ThePhoneTabKeepsDigitsSearchesTheCheckedNumberAndOffersTheCountries) {
  AddContactViewController* view = open();
  view->phoneTabButton()->click();
  EXPECT_EQ(view->tabIndex(), AddContactViewController::kTabPhone);
  EXPECT_TRUE(view->phoneContentView()->isVisible());
  EXPECT_FALSE(view->emailContentView()->isVisible());

  // The keys arrive one by one; the letter and the hyphen are dropped and the digits around them
  // stay. The 123 left here is the number expected behind the dial code further down.
  QTest::keyClicks(view->phoneTextfield(), QStringLiteral("12a-3"));
  EXPECT_EQ(view->phoneTextfield()->text(), QStringLiteral("123"));
  EXPECT_TRUE(view->clearPhoneButton()->isVisible());

  // The country menu: the major countries, a separator, every country; the selection checked.
  view->onCountryButton();
  QMenu* menu = view->countryMenu();
  ASSERT_TRUE(menu);
  const QList<QAction*> items = menu->actions();
  const qsizetype majors = Country::listMajorCountry().size();
  ASSERT_EQ(items.size(), majors + 1 + Country::listAllCountry().size());
  EXPECT_TRUE(items.at(majors)->isSeparator());
  const CountryPtr second = Country::listAllCountry().at(1);
  // The full list starts right after the separator, so its entry 1 is at majors + 2. With 3 major
  // countries, items 0 to 2 are those, 3 is the separator, 4 the first of all countries and 5 the
  // second.
  QAction* choice = items.at(majors + 2);
  EXPECT_EQ(choice->text(), AddContactViewController::countryTitle(*second));
  choice->trigger();
  menu->close();
  EXPECT_EQ(view->countryLabel()->text(), AddContactViewController::countryTitle(*second));
  view->onCountryButton();
  // A major country is also in the full list and then has two checked items, so the test asks for
  // at least one and compares the title of each. The menu is fetched again after the second
  // opening and the earlier pointer is not reused.
  int checked = 0;
  for (QAction* item : view->countryMenu()->actions()) {
    if (item->isChecked()) {
      ++checked;
      EXPECT_EQ(item->text(), AddContactViewController::countryTitle(*second));
    }
  }
  EXPECT_GE(checked, 1);
  view->countryMenu()->close();

  // The number is checked with the dial code before it; the search sends the checked number.
  emulator->respond({{"method", "POST"},
                     {"path", kPhoneCheckPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"message", "+15550123"}}}});
  // Both replies are set before Return because that one key press leads to two requests: the check
  // of the number and, when its status is 1, the search.
  emulator->respond({{"method", "GET"}, {"path", kSearchPath}, {"status", 200}, {"json", found("bob", "Bob")}});
  QTest::keyClick(view->phoneTextfield(), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(view));
  ASSERT_TRUE(view->infoContentView()->isVisible()) << view->notFoundLabel()->text().toStdString();
  EXPECT_EQ(view->resultInfo().value(AddContactModel::kReason).toLongLong(), AddContactViewController::kReasonPhone);
  // The check gets a plus sign, the dial code and the typed digits: with a dial code of 44 that
  // would be +44123.
  EXPECT_EQ(emulator->lastRequest(kPhoneCheckPath).value("json").toObject().value("phone").toString(),
            QStringLiteral("+") + second->phoneExtension + QStringLiteral("123"));
  const QJsonObject query = emulator->lastRequest(kSearchPath).value("query").toObject();
  EXPECT_EQ(query.value("type").toString(), QStringLiteral("phone"));
  // The check's reply names a number unlike the typed one, so finding +15550123 here proves that
  // the search uses the service's form of it and not the field's text.
  EXPECT_EQ(query.value("key").toString(), QStringLiteral("+15550123"));
  snapshot(QStringLiteral("add_contact_phone"));

  // A refused number: its text, nothing searched.
  const qsizetype searches = emulator->requests(kSearchPath).size();
  emulator->respond(
      {{"method", "POST"}, {"path", kPhoneCheckPath}, {"status", 200}, {"json", QJsonObject{{"status", 701}}}});
  QTest::keyClick(view->phoneTextfield(), Qt::Key_Return);
  // bob's panel may still be visible from the search before, so waitForResult() could return too
  // soon; the wait is for the label itself.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->notFoundLabel()->isVisible(); }));
  EXPECT_EQ(view->notFoundLabel()->text(), L("msg_phone_number_format_error"));
  EXPECT_EQ(emulator->requests(kSearchPath).size(), searches);
}

TEST_F(AddContactWindowTest, AnAddAskedForACaptchaTakesTheTypedAnswerAndShowsTheNewFriend) {
  AddContactViewController* view = open();
  enter(view->emailTextField(), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->addButton()->isVisible(); }));

  // A captcha picture the user can read.
  QImage picture(160, 50, QImage::Format_ARGB32);
  picture.fill(QColor("#EEF3FB"));
  {
    // The inner block ends the painter's life, so drawing on the picture is finished before save()
    // reads it.
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor("#3A8DFF"));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("4 3 2 1"));
  }
  QByteArray png;
  // The picture is encoded in memory: the buffer writes into png. JSON cannot carry raw bytes, so
  // the reply holds them as base64 text.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  emulator->respond({{"method", "GET"},
                     {"path", "/api/v4/captcha"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1},
                                          {"data", QJsonObject{{"captchaId", "cap-1"},
                                                               {"image", QString::fromLatin1(png.toBase64())}}}}}});
  // From here on the emulator asks for a captcha, with the same ID as the scripted picture. It is
  // set only after bob was found, since a search would be asked for one too.
  emulator->control("contacts.setCaptcha", {{"id", "cap-1"}, {"code", "4321"}});

  view->addButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }));
  // The same accessor serves for the captcha sheet and for plain alerts. findChild() tells them
  // apart: it returns null when the window holds no sheet, which the next test relies on.
  auto* sheet = view->alertWindowController()->findChild<CaptchaVerifyViewController*>();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(view->progressMaskView()->isVisible()) << "the mask is down while the sheet waits";
  QTest::keyClicks(sheet->inputTextField(), QStringLiteral("4321"));
  // saveSnapshot() is given a widget, so the composed picture is put on a label first.
  QLabel rendering;
  rendering.setPixmap(QPixmap::fromImage(composed(opener.windowController(), view->alertWindowController())));
  testsupport::saveSnapshot(&rendering, QStringLiteral("add_contact_captcha"));

  sheet->doneButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->chatButton()->isVisible(); }));
  EXPECT_FALSE(view->addButton()->isVisible());
  EXPECT_FALSE(view->progressMaskView()->isVisible());
  // The last invitation has to carry the picture's ID together with the typed answer, and the word
  // for an account found by its ID.
  const QJsonObject invitation = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(invitation.value("captchaId").toString(), QStringLiteral("cap-1"));
  EXPECT_EQ(invitation.value("captchaCode").toString(), QStringLiteral("4321"));
  EXPECT_EQ(invitation.value("from").toString(), QStringLiteral("searchid"));
  // The button may change before the stored row does, so the row is read afresh on each turn until
  // it says friend.
  ASSERT_TRUE(testsupport::spinUntil([] {
    const ContactPtr row = Contact::readByAccountName(QStringLiteral("bob"));
    return row && row->isFriend;
  }));
}

TEST_F(AddContactWindowTest, ACancelledSheetLeavesTheWindowAsItWasAndAFailedCaptchaFetchIsAnAlert) {
  AddContactViewController* view = open();
  enter(view->emailTextField(), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->addButton()->isVisible(); }));
  emulator->control("contacts.setCaptcha", {{"id", "cap-9"}, {"code", "1111"}});

  view->addButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }));
  auto* sheet = view->alertWindowController()->findChild<CaptchaVerifyViewController*>();
  ASSERT_TRUE(sheet);
  // Counted while the sheet is open, so requests made on the way to it are already included. After
  // the cancel the test spins a while longer, and any difference would be an invitation sent
  // without an answer.
  const qsizetype invitations = emulator->requests(kInvitePath).size();
  sheet->cancelButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() == nullptr; }));
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_EQ(emulator->requests(kInvitePath).size(), invitations) << "no answer, no new request";
  EXPECT_TRUE(view->addButton()->isVisible());
  EXPECT_FALSE(view->notFoundLabel()->isVisible());
  EXPECT_FALSE(view->progressMaskView()->isVisible());

  // The search now needs a captcha too, and its picture cannot be had: an alert tells why.
  emulator->respond(
      {{"method", "GET"}, {"path", "/api/v4/captcha"}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  // The captcha demand set above still holds, so this search runs into it. The accessor was null
  // after the cancel, so a window seen now belongs to this search and not to the old sheet.
  enter(view->emailTextField(), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }));
  EXPECT_FALSE(view->alertWindowController()->findChild<CaptchaVerifyViewController*>()) << "an alert, no sheet";
  EXPECT_FALSE(view->progressMaskView()->isVisible());
  view->alertWindowController()->close();
}

TEST_F(AddContactWindowTest, ARefusedAddShowsItsTextAndAnHCaptchaKeepsThePanelUntilSolved) {
  AddContactViewController* view = open();
  enter(view->emailTextField(), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->addButton()->isVisible(); }));

  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 800}}}});
  view->addButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->notFoundLabel()->isVisible(); }));
  EXPECT_EQ(view->notFoundLabel()->text(), LoginManager::getErrorMsgFromState(800));
  EXPECT_FALSE(view->hasResultInfo());
  EXPECT_FALSE(view->progressMaskView()->isVisible());
  // The refusal dropped the result, so this call finds nothing to add and must leave before the
  // mask goes up; with no request under way, nothing would take it down again.
  view->onAddButtonAction();
  EXPECT_FALSE(view->progressMaskView()->isVisible()) << "nothing to add until the next search";

  std::function<void(const QString&)> solve;
  // The runner takes the place of the hCaptcha page. It keeps the callback instead of answering,
  // so the test can look at the window while the page would be open; an empty solve means the page
  // was not asked for yet. TearDown() puts an empty runner back, because this one refers to a
  // local variable.
  contacthcaptcha::setRunner([&](contacthcaptcha::Solved solved) { solve = std::move(solved); });
  enter(view->emailTextField(), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->addButton()->isVisible(); }));
  emulator->respond(
      {{"method", "POST"}, {"path", kInvitePath}, {"status", 200}, {"json", QJsonObject{{"status", 16}}}});
  view->addButton()->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return static_cast<bool>(solve); }));
  // The runner may be called before the mask comes down, so this gives it time; the next line does
  // the checking.
  testsupport::spinUntil([&] { return !view->progressMaskView()->isVisible(); });
  EXPECT_FALSE(view->progressMaskView()->isVisible());
  EXPECT_TRUE(view->addButton()->isVisible()) << "the page took over: no text, the panel stays";
  EXPECT_FALSE(view->notFoundLabel()->isVisible());
  // The scripted status 16 was used up by the first invitation. The answer sends a second one with
  // the token, which the emulator accepts, and bob becomes a friend.
  solve(QStringLiteral("solved-token"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->chatButton()->isVisible(); }));
  EXPECT_EQ(emulator->lastRequest(kInvitePath).value("json").toObject().value("hCaptchaResponse").toString(),
            QStringLiteral("solved-token"));
}

TEST_F(AddContactWindowTest, EscClearsWhatWasTypedThenClosesAndEachOpeningKeepsTheTabAndFillsTheId) {
  AddContactViewController* view = open();
  CustomTittleWindowController* window = opener.windowController();
  // Activation may take effect only after events have run, so the test waits for it before it
  // sends any hot key.
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window; }));
  // Posts a key press as the application's shortcut notification instead of sending it to a
  // widget. The notification carries a pointer to an event on the stack, which is valid only until
  // post() returns, so no observer may keep it.
  const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                       QVariant::fromValue(static_cast<QEvent*>(&event)));
  };

  // Esc in a field empties both fields.
  QTest::keyClicks(view->emailTextField(), QStringLiteral("someone"));
  // Filled without changing the tab, to show that Esc in the ID field empties the other tab's
  // field as well.
  view->phoneTextfield()->setText(QStringLiteral("555"));
  EXPECT_TRUE(view->isTyping());
  QTest::keyClick(view->emailTextField(), Qt::Key_Escape);
  EXPECT_TRUE(view->emailTextField()->text().isEmpty());
  EXPECT_TRUE(view->phoneTextfield()->text().isEmpty());
  EXPECT_FALSE(view->isTyping());

  // The hot key: first it clears what was typed, then it closes; Command-Esc does neither.
  QTest::keyClicks(view->emailTextField(), QStringLiteral("x"));
  // Qt reports the Command key as ControlModifier on macOS.
  press(Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_EQ(view->emailTextField()->text(), QStringLiteral("x"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(view->emailTextField()->text().isEmpty());
  EXPECT_TRUE(window->isVisible());
  press(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());

  // Reopened: the same window, the tab kept, the ID field filled, the phone number kept, the
  // earlier result gone, nothing searched.
  open();
  view->phoneTabButton()->click();
  QTest::keyClicks(view->phoneTextfield(), QStringLiteral("555"));
  // Puts a not-found text up without asking the service, so that the reopening has an old result
  // to clear.
  view->showResult({}, QStringLiteral("earlier"), false);
  QTest::keyClicks(view->emailTextField(), QStringLiteral("typed"));
  window->closeWindow();
  EXPECT_TRUE(view->emailTextField()->text().isEmpty()) << "closing empties the ID field";
  const qsizetype searches = emulator->requests(kSearchPath).size();
  // The text goes into the ID field even though the phone tab stays in front. Getting the same
  // view back is what keeps the tab and the 555.
  EXPECT_EQ(open({{"searchText", "dora"}}), view);
  EXPECT_EQ(opener.windowController(), window);
  EXPECT_EQ(view->tabIndex(), AddContactViewController::kTabPhone);
  EXPECT_EQ(view->emailTextField()->text(), QStringLiteral("dora"));
  EXPECT_EQ(view->phoneTextfield()->text(), QStringLiteral("555"));
  EXPECT_FALSE(view->notFoundLabel()->isVisible());
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_EQ(emulator->requests(kSearchPath).size(), searches);

  // After the main window closed its pop-ups, the next opening makes new ones.
  QPointer<AddContactViewController> old(view);
  opener.closeAll();
  // Objects given to deleteLater() die only when their deferred delete event is handled, so those
  // events are sent now. The QPointer then turns null; view and window point to destroyed objects
  // from here on and must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
  AddContactViewController* fresh = open();
  EXPECT_TRUE(fresh);
  // The chosen tab lives in the view, so a new view starts on the ID tab again.
  EXPECT_EQ(fresh->tabIndex(), AddContactViewController::kTabId);
}

}  // namespace
