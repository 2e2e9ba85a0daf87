// The contact profile's actions on the emulator: chat, calls and the tag dialog through their
// hooks, posts and settings notices, the favourite, copying the ID, adding a stranger with the
// captcha's retry, the name editor with its limit and its failed save, the remark editor and the
// status viewer, and the common groups.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

#include "EditContactTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/contacts/profile/CommonGroupViewController.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/shell/ProgressIndicatorView.h"

namespace {

using editcontacttest::EditContactTest;

// The PUT path of both the name save and the remark save. A refusal queued on it with status 5
// therefore hits whichever of the two the test triggers next.
const QString kSettingPath = QStringLiteral("/brisvane/v2/user/contact/person/setting");
const QString kCommonPath = QStringLiteral("/api/v4/contact/common/chatroom");
// Invitations of people go here. The bot test below expects a different path, built from a user id
// and ending in "/friend".
const QString kInvitePath = QStringLiteral("/api/v4/contact/invite");

// Adds to the shared fixture direct access to the database, so that a test can compare what is
// stored with what the contact object and the widgets show.
class EditContactActionsTest : public EditContactTest {
 protected:
  // Reads one field of the contact's stored row, bypassing the object in memory. A missing row
  // gives an invalid QVariant, which reads as 0 or an empty string, so expect a value other than
  // those when the row itself must be proven.
  QVariant column(const ContactPtr& contact, const char* name) {
    QVariant value;
    // The block writes to a local by reference, so this relies on inDatabase having run it before
    // it returns.
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      // SQL cannot bind a column name, so it is pasted into the text and must be a literal from
      // the test. The account name is bound as a parameter.
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT %1 FROM Contact WHERE account_name = ?").arg(QLatin1String(name)),
                          {contact->accountName});
      if (rs.next()) value = rs.objectForColumn(0);
      rs.close();
    });
    return value;
  }
  // Finds the captcha inside the sheet over the profile. It returns null while there is no sheet
  // or the sheet holds something else, because qobject_cast passes null through, so it can be
  // polled in spinUntil.
  CaptchaVerifyViewController* upCaptcha() const {
    auto* up = qobject_cast<CustomTittleWindowController*>(profile->alertWindowController());
    return up ? qobject_cast<CaptchaVerifyViewController*>(up->contentViewController()) : nullptr;
  }
  // Writes the local row that makes a group count as joined. The common groups test rests on it:
  // ids 301 and 302 get a row and are listed, 303 gets none and is left out.
  void addJoinedGroup(qint64 id, bool favorite) {
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, relation, favorite, status) VALUES (?, ?, 1, ?, 1)"),
          {id, QStringLiteral("group-%1").arg(id), favorite ? 1 : 0}));
    });
  }
};

// Both halves use the same profile and the same recorder, so the counts at the end also cover the
// stranger's half.
TEST_F(EditContactActionsTest, ChatOpensTheFriendsChatAndClosesAndAStrangersChatDoesNothing) {
  const auto opened = record(foundation::kLocalNotificationProcessNotification);
  int closed = 0;
  profile->closeWindowCompletion = [&] { ++closed; };
  show(person(QStringLiteral("mia"), false));
  profile->chatBtnAction();
  // Lets the event loop turn before checking that nothing was posted; a queued notice would
  // otherwise turn up after the check.
  testsupport::spinFor(0);
  EXPECT_TRUE(opened->isEmpty());
  EXPECT_TRUE(window->isVisible());

  show(person(QStringLiteral("mia")));
  QTest::mouseClick(profile->chatBtn, Qt::LeftButton);
  testsupport::spinFor(0);
  // Exactly one notice over both halves: the friend's click posted it, and nothing from the
  // stranger's attempt came late.
  ASSERT_EQ(opened->size(), 1);
  EXPECT_EQ(opened->first().userInfo.value("chat").toString(), QStringLiteral("mia"));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(window->isVisible());
}

// Calls and the tag dialog leave the profile through replaceable hooks, while posts and settings
// leave it as notifications. The test covers the hooks first unset, then set.
TEST_F(EditContactActionsTest, CallsPostsSettingsAndTheTagDialogReachTheirHooksAndNotices) {
  QList<std::pair<QString, int>> calls;
  ContactPtr tagged;
  editcontactlater::Later later;
  // The hooks capture locals of this test by reference, so they must not be called after it
  // returns.
  later.callFreeCallWithAccountName = [&](const QString& name, int type) { calls.append({name, type}); };
  // A bare widget is enough here: the profile puts it in a window and the title checked below is
  // the profile's own tag title.
  later.contactTagSelectViewController = [&](const ContactPtr& contact) -> QWidget* {
    tagged = contact;
    return new QWidget;
  };
  ContactPtr nora = person(QStringLiteral("nora"));
  show(nora);
  // Unset hooks do nothing.
  profile->onCallBtn();
  profile->showContactTagSelectVC();
  // With no hook there is no content to show, so no window may be created either.
  EXPECT_EQ(profile->tempWindowController(), nullptr);

  // The hooks are set after the profile is already shown. The clicks below still reach them, so
  // the profile must look them up when an action runs and not keep a copy from when it was opened.
  editcontactlater::setLater(later);
  QTest::mouseClick(profile->phoneCallBtn, Qt::LeftButton);
  QTest::mouseClick(profile->videoCallBtn, Qt::LeftButton);
  // The second value tells the two buttons apart: 0 from the phone button, 1 from the video
  // button.
  EXPECT_EQ(calls, (QList<std::pair<QString, int>>{{QStringLiteral("nora"), 0}, {QStringLiteral("nora"), 1}}));
  profile->showContactTagSelectVC();
  EXPECT_EQ(tagged, nora);
  ASSERT_NE(profile->tempWindowController(), nullptr);
  EXPECT_EQ(profile->tempWindowController()->titleStr(), foundation::localized(editcontact::kTagsTitleKey));

  const auto moments = record(editcontact::kShowPersonalMomentNotification);
  const auto settings = record(foundation::kPopupAnonymousGroupAdminSettingNotification);
  profile->onMomentBtn();
  profile->onSettingButton();
  testsupport::spinFor(0);
  ASSERT_EQ(moments->size(), 1);
  // This notice carries its data in the notification's object, as a map, while the settings notice
  // below uses userInfo. Receivers depend on that difference.
  EXPECT_EQ(moments->first().object.toMap().value("momentTargetID").toLongLong(), *nora->userId);
  ASSERT_EQ(settings->size(), 1);
  EXPECT_EQ(settings->first().userInfo.value("roomInfo").value<ContactPtr>(), nora);
  EXPECT_EQ(settings->first().userInfo.value("preIndex").toUInt(), 1u);
  EXPECT_TRUE(window->isVisible()) << "the profile stays open";
}

// The first click is refused and the second is confirmed. The queued reply serves one request, so
// the second click gets the emulator's normal answer without any reset.
TEST_F(EditContactActionsTest, TheFavouriteChangesOnlyOnceTheServiceConfirmed) {
  ContactPtr olga = person(QStringLiteral("olga"), true, true);
  show(olga);
  const auto changed = record(foundation::kContactDataUpdateNotification);
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 5}}}});
  QTest::mouseClick(profile->favoriteButton, Qt::LeftButton);
  // The alert marks the moment the refusal has been handled. Checking the unchanged favourite
  // earlier would prove nothing, as the reply might still be on its way.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::openAlerts().isEmpty(); }));
  EXPECT_FALSE(olga->favorite);
  // A checkable Qt button flips by itself when clicked, so its state has to be checked as well as
  // the contact's field.
  EXPECT_FALSE(profile->favoriteButton->isChecked());
  testsupport::closeAlerts();

  QTest::mouseClick(profile->favoriteButton, Qt::LeftButton);
  // Waits for the object and the notice together, then settles, before the button and the stored
  // row are read.
  ASSERT_TRUE(testsupport::spinUntil([&] { return olga->favorite && !changed->isEmpty(); }));
  settle();
  EXPECT_TRUE(profile->favoriteButton->isChecked());
  EXPECT_EQ(column(olga, "favorite").toInt(), 1);
  const QJsonArray targets =
      emulator->lastRequest(QStringLiteral("/brisvane/v1/user/")).value("json").toObject().value("targets").toArray();
  // The request takes a list of targets, but one click must send just this contact, named by its
  // type and numeric user id.
  ASSERT_EQ(targets.size(), 1);
  EXPECT_EQ(targets.first().toObject().value("contactType").toString(), QStringLiteral("person"));
  EXPECT_EQ(targets.first().toObject().value("targetId").toInteger(), *olga->userId);
}

TEST_F(EditContactActionsTest, TheIdMenuCopiesTheAccountNameEvenWhenTheCustomIdIsShown) {
  ContactPtr paul = person(QStringLiteral("paul"));
  // The custom ID differs from the account name, so the clipboard check can tell which of the two
  // was copied.
  paul->customID = QStringLiteral("paul.public");
  show(paul);
  profile->userRightClickLabel(profile->accountIdLabel);
  ASSERT_NE(profile->copyIdMenu(), nullptr);
  profile->copyIdMenu()->close();
  // Known text goes in first, so that a copy that does nothing cannot pass on what the clipboard
  // held before.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  profile->onIdCopy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("paul"));
}

// Follows the add through a captcha: a first invitation that brings up the sheet, a second one
// with the typed code, then the change from stranger to friend in the object, the stored row and
// the buttons.
TEST_F(EditContactActionsTest, AddingAStrangerAnswersTheCaptchaAndShowsTheFriendView) {
  ContactPtr quinn = person(QStringLiteral("bob"), false, true);
  profile->reason = 4;
  show(quinn);
  const auto badges = record(foundation::kUpdateTabbarAppIconBadgeNotification);
  // Makes the emulator ask for a captcha, so the first invitation ends in the sheet instead of a
  // new friend.
  emulator->control("contacts.setCaptcha", {{"id", "needed"}, {"code", "1"}});
  QTest::mouseClick(profile->addFriendBtn, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return upCaptcha() != nullptr; }));
  const QJsonObject first = emulator->lastRequest(kInvitePath).value("json").toObject();
  EXPECT_EQ(first.value("targetName").toString(), QStringLiteral("bob"));
  CaptchaVerifyViewController* captcha = upCaptcha();
  QTest::keyClicks(captcha->inputTextField(), QStringLiteral("4321"));
  // Lifts the captcha demand before the code is submitted. The typed 4321 does not match the code
  // set above, and the test is about the code being sent along, not about the service comparing
  // it.
  emulator->control("contacts.setCaptcha", QJsonObject());
  QTest::keyClick(captcha->inputTextField(), Qt::Key_Return);
  // The count includes the first invitation, so 2 means the retry has gone out and lastRequest
  // returns that one.
  ASSERT_TRUE(emulator->waitForRequests(kInvitePath, 2));
  EXPECT_EQ(emulator->lastRequest(kInvitePath).value("json").toObject().value("captchaCode").toString(),
            QStringLiteral("4321"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return quinn->isFriend && !badges->isEmpty(); }));
  settle();
  EXPECT_TRUE(quinn->isNewFriend);
  EXPECT_EQ(column(quinn, "friend").toInt(), 1);
  // Besides the stored row, the add must leave the database manager's contact-changed flag set.
  EXPECT_TRUE(DataBaseManager::instance().contactDataUpdate());
  EXPECT_FALSE(profile->addFriendBtn->isVisible());
  EXPECT_TRUE(profile->chatBtn->isVisible());
}

// The rule under test: an edit may not grow the text past 60, but a text that is already longer is
// shown whole and may be shortened.
TEST_F(EditContactActionsTest, TheNameFieldStopsAtSixtyAndNeverCutsALongerName) {
  ContactPtr rita = person(QStringLiteral("rita"));
  show(rita);
  QTest::mouseClick(profile->editDisplayNameBtn, Qt::LeftButton);
  ASSERT_TRUE(profile->editDisplayNameView->isVisible());
  EXPECT_FALSE(profile->displayNameLabel->isVisible());
  EXPECT_FALSE(profile->stackView->isVisible());
  EXPECT_EQ(profile->displayNameTextField->text(), QStringLiteral("rita-display"));
  // "rita-display" has 12 characters, hence 12/60.
  EXPECT_EQ(profile->wordCountTipLabel->text(), QStringLiteral("12/60"));
  // With everything selected, the first key replaces the old name. The count then ends at 59 and
  // not at 12 + 59 = 71.
  profile->displayNameTextField->selectAll();
  QTest::keyClicks(profile->displayNameTextField, QString(59, QLatin1Char('a')));
  EXPECT_EQ(profile->wordCountTipLabel->text(), QStringLiteral("59/60"));
  EXPECT_EQ(profile->findChildren<ToastTipView*>().size(), 0);
  QTest::keyClicks(profile->displayNameTextField, QStringLiteral("b"));
  EXPECT_EQ(profile->wordCountTipLabel->text(), QStringLiteral("60/60"));
  // The toast comes on reaching 60, one key before anything is refused.
  EXPECT_EQ(profile->findChildren<ToastTipView*>().size(), 1);
  QTest::keyClicks(profile->displayNameTextField, QStringLiteral("c"));
  EXPECT_EQ(profile->displayNameTextField->text().size(), 60) << "the 61st unit is refused";

  // Cancel restores the header at once; a name given longer elsewhere is shown whole.
  profile->editDisplayNameCancelAction();
  EXPECT_TRUE(profile->displayNameLabel->isVisible());
  EXPECT_FALSE(profile->editDisplayNameView->isVisible());
  rita->editDisplayName = QString(70, QLatin1Char('x'));
  profile->showEditNameUI();
  // Loading a name of 70 must not truncate it: opening the editor and confirming would otherwise
  // shorten a name the user never touched.
  EXPECT_EQ(profile->displayNameTextField->text().size(), 70);
  QTest::keyClick(profile->displayNameTextField, Qt::Key_Backspace);
  EXPECT_EQ(profile->displayNameTextField->text().size(), 69) << "shortening is allowed";
  QTest::keyClicks(profile->displayNameTextField, QStringLiteral("y"));
  // Going from 69 to 70 is refused even though 70 was shown a moment ago; above the limit the text
  // can shrink but not grow again.
  EXPECT_EQ(profile->displayNameTextField->text().size(), 69) << "growing past the limit is not";
}

// Three saves in a row on one contact: a new name, an empty one and a refused one. Each starts
// from the state the one before left, so their order matters.
TEST_F(EditContactActionsTest, SavingTheNameStoresItAnEmptyNameClearsItAndAFailureGivesBackTheControls) {
  ContactPtr sara = person(QStringLiteral("sara"), true, true);
  show(sara);
  const auto changed = record(foundation::kContactDataUpdateNotification);
  profile->showEditNameUI();
  profile->displayNameTextField->setText(QStringLiteral("Sunny"));
  QTest::mouseClick(profile->editDisplayNameConfirmBtn, Qt::LeftButton);
  EXPECT_TRUE(profile->displayNameLabel->isVisible()) << "the header is back before the reply";
  // There is no wait since the click, so this is the state while the request is out: the actions
  // and the window's close button are locked until the reply.
  EXPECT_FALSE(profile->chatBtn->isEnabled());
  EXPECT_FALSE(window->closeButton()->isEnabled());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !changed->isEmpty(); }));
  settle();
  EXPECT_EQ(sara->editDisplayName, QStringLiteral("Sunny"));
  EXPECT_EQ(profile->displayNameLabel->text(), QStringLiteral("Sunny"));
  // The notice names the contact by its contact id, not by the user id that the service requests
  // carry.
  EXPECT_EQ(changed->last().userInfo.value("updateID").toLongLong(), *sara->contactId());
  EXPECT_EQ(column(sara, "edit_display_name").toString(), QStringLiteral("Sunny"));
  EXPECT_TRUE(profile->chatBtn->isEnabled());
  EXPECT_FALSE(profile->editDisplayNameProgress->isVisible());

  // An empty field clears the user's name: the contact's own shows.
  profile->showEditNameUI();
  profile->displayNameTextField->clear();
  profile->editDisplayNameConfirmAction();
  // The recorder keeps counting from the first save, so the second notice belongs to the clearing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed->size() == 2; }));
  settle();
  EXPECT_TRUE(sara->editDisplayName.isEmpty());
  // With no name given by the user, the label falls back to the contact's own display name.
  EXPECT_EQ(profile->displayNameLabel->text(), QStringLiteral("sara-display"));
  EXPECT_EQ(emulator->lastRequest(kSettingPath).value("form").toObject().value("displayName").toString(), QString());

  // Refused: the alert shows, the controls come back so that the window can close.
  emulator->respond({{"method", "PUT"}, {"path", kSettingPath}, {"json", QJsonObject{{"status", 5}}}});
  profile->showEditNameUI();
  profile->displayNameTextField->setText(QStringLiteral("Nope"));
  profile->editDisplayNameConfirmAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::openAlerts().isEmpty(); }));
  EXPECT_TRUE(profile->chatBtn->isEnabled());
  // A refusal must unlock the close button too, or the profile could not be closed after a failed
  // save.
  EXPECT_TRUE(window->closeButton()->isEnabled());
  EXPECT_FALSE(profile->editDisplayNameProgress->isVisible());
  // The name was cleared by the save before, so an empty field shows that the refused "Nope" never
  // reached the contact.
  EXPECT_TRUE(sara->editDisplayName.isEmpty());
}

TEST_F(EditContactActionsTest, OneRemarkEditorAtATimeAndItsSaveShowsTheRemark) {
  ContactPtr tom = person(QStringLiteral("tom"), true, true);
  tom->status_message = QString(50, QLatin1Char('s'));
  show(tom);
  // While the contact has no remark, this button opens the editor.
  QTest::mouseClick(profile->remarkClearButton, Qt::LeftButton);
  // A QPointer turns null when its window is destroyed, which lets the test see that the first
  // editor is really gone and not just hidden.
  QPointer<ResizableCustomTittleWindowController> first = profile->editRemarkWindowController();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleStr(), foundation::localized(editcontact::kRemarkTitleKey));
  ASSERT_TRUE(profile->editRemarkViewController()->isEditMode());
  EXPECT_EQ(profile->editRemarkViewController()->maxLimitCount(), EditRemarkViewController::kRemarkLimit);
  EXPECT_TRUE(profile->editRemarkViewController()->textView->toPlainText().isEmpty()) << "no remark: empty";
  profile->onEditRemark();
  // The old window is checked after a turn of the event loop, which gives a deferred deletion the
  // chance to run.
  testsupport::spinFor(0);
  EXPECT_FALSE(first) << "the first editor went";
  ASSERT_TRUE(profile->editRemarkWindowController());

  // "More" closes the editor and opens the read-only viewer with the status.
  QPointer<ResizableCustomTittleWindowController> editor = profile->editRemarkWindowController();
  profile->showContactStatus();
  testsupport::spinFor(0);
  EXPECT_FALSE(editor);
  ASSERT_TRUE(profile->editRemarkViewController());
  // Viewer and editor share one view controller and one window slot. The edit mode and the title
  // tell them apart: the contact's display name here, the remark title for the editor.
  EXPECT_FALSE(profile->editRemarkViewController()->isEditMode());
  EXPECT_EQ(profile->editRemarkViewController()->textView->toPlainText(), tom->status_message);
  EXPECT_EQ(profile->editRemarkWindowController()->titleStr(), tom->displayName);
  profile->editRemarkWindowController()->closeWindow();

  profile->onEditRemark();
  // The blanks and the line break around the text are there to be trimmed: "coffee friend" is what
  // must reach the contact, the label and the stored row.
  profile->editRemarkViewController()->textView->setPlainText(QStringLiteral("  coffee friend \n"));
  profile->editRemarkViewController()->onSaveButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return tom->remark == QStringLiteral("coffee friend"); }));
  settle();
  // A successful save closes the editor; the refused one below must leave it open.
  EXPECT_EQ(profile->editRemarkWindowController(), nullptr);
  EXPECT_EQ(profile->remarkLabel->text(), QStringLiteral("coffee friend"));
  EXPECT_EQ(column(tom, "remark").toString(), QStringLiteral("coffee friend"));

  // A failed save keeps the editor with its text.
  emulator->respond({{"method", "PUT"}, {"path", kSettingPath}, {"json", QJsonObject{{"status", 5}}}});
  profile->onEditRemark();
  profile->editRemarkViewController()->textView->setPlainText(QStringLiteral("lost?"));
  profile->editRemarkViewController()->onSaveButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::openAlerts().isEmpty(); }));
  // The alert alone is not enough: the editor must still hold the typed text so the user can try
  // again, while the contact keeps its old remark.
  ASSERT_TRUE(profile->editRemarkViewController());
  EXPECT_EQ(profile->editRemarkViewController()->textView->toPlainText(), QStringLiteral("lost?"));
  EXPECT_EQ(tom->remark, QStringLiteral("coffee friend"));
}

// Three replies in turn: groups the user has not joined, a mix of joined and unjoined ones, and an
// error status.
TEST_F(EditContactActionsTest, CommonGroupsListOnlyJoinedGroupsAndErrorsGoToTheMainWindow) {
  addJoinedGroup(301, true);
  addJoinedGroup(302, false);
  show(person(QStringLiteral("uma")));
  const auto alerts = record(foundation::kPopupNormalAlertNotification);

  // None of the reply's groups is joined: no window, no message.
  emulator->respond(
      {{"method", "GET"},
       {"path", kCommonPath},
       {"json", QJsonObject{{"status", 1}, {"chatrooms", QJsonArray{QJsonObject{{"chatroomId", 999}}}}}}});
  QTest::mouseClick(profile->commonGroupButton, Qt::LeftButton);
  ASSERT_TRUE(emulator->waitForRequests(kCommonPath, 1));
  settle();
  // Nothing is expected to happen, so there is no condition to wait for. The pause between the two
  // settles gives a late window or alert time to appear.
  testsupport::spinFor(50);
  settle();
  EXPECT_EQ(profile->chooseContactWindowController(), nullptr);
  EXPECT_TRUE(alerts->isEmpty());

  // The joined ones in the reply's order, "id" and "key" read as well, the favourite marked.
  emulator->respond(
      {{"method", "GET"},
       {"path", kCommonPath},
       {"json",
        QJsonObject{
            {"status", 1},
            {"chatrooms",
             QJsonArray{QJsonObject{{"id", 302}, {"title", "B"}, {"key", "k2"}},
                        QJsonObject{{"chatroomId", 303}, {"title", "left"}},
                        QJsonObject{{"chatroomId", 301}, {"title", "A"}, {"photoKey", "k1"}, {"memberCount", 4}}}}}}});
  profile->onCommonGroupAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return profile->chooseContactWindowController() != nullptr; }));
  ChooseContactViewController* chooser = profile->chooseContactViewController();
  ASSERT_TRUE(chooser && chooser->contacts);
  EXPECT_NE(qobject_cast<CommonGroupViewController*>(chooser), nullptr) << "the groups list has no bottom bar";
  // The reply holds three groups; 303 has no local row and is dropped, which leaves 302 and then
  // 301.
  ASSERT_EQ(chooser->contacts->size(), 2);
  const GroupInfoPtr b = choose::groupOf(chooser->contacts->at(0));
  const GroupInfoPtr a = choose::groupOf(chooser->contacts->at(1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->groupId, 302);
  // The photo key came under "key" for this group and under "photoKey" for the other; both names
  // must be read.
  EXPECT_EQ(b->photoKey, QStringLiteral("k2"));
  EXPECT_FALSE(b->favorite);
  EXPECT_EQ(b->disbandTimestamp, 0);
  EXPECT_EQ(a->groupId, 301);
  EXPECT_EQ(a->photoKey, QStringLiteral("k1"));
  // The reply says nothing of favourites, so this value comes from the local row added at the top.
  EXPECT_TRUE(a->favorite);
  EXPECT_EQ(a->memberCount, 4);
  EXPECT_EQ(chooser->chooseType, choose::kChooseTypeSharedGroups);

  // Another status: "unknown error (5)" in the main window's alert.
  emulator->respond({{"method", "GET"}, {"path", kCommonPath}, {"json", QJsonObject{{"status", 5}}}});
  profile->onCommonGroupAction();
  // The list was still empty after the first reply, so the first entry being the error also shows
  // that the successful list raised no alert.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts->isEmpty(); }));
  EXPECT_EQ(alerts->first().userInfo.value("msg").toString(),
            QStringLiteral("%1 (5)").arg(foundation::localized(editcontact::kUnknownErrorKey)));
}

// A name starting with "@" is a bot here. Its add skips the invitation and posts to a path under
// the user's id, with a type of 0 in the body.
TEST_F(EditContactActionsTest, AddingABotSendsTargetTypeZero) {
  ContactPtr bot = person(QStringLiteral("@weather"), false, true);
  show(bot);
  profile->onAddFriendBtn();
  // A bot is added by the account's user id.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/user/"), 1));
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/user/"));
  EXPECT_TRUE(request.value("path").toString().endsWith(QStringLiteral("/friend")));
  const QJsonObject body = request.value("json").toObject();
  EXPECT_EQ(body.value("type").toInt(), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bot->isFriend; }));
  settle();
  EXPECT_TRUE(profile->chatBtn->isVisible());
}

TEST_F(EditContactActionsTest, TheAvatarClickShowsThePictureAndABotsDoesNothing) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  editcontactlater::Later later;
  // The picture is returned straight away and the callback argument is ignored, so the window can
  // open within the click.
  later.loadAvatarImage = [&](const QString&, editcontactlater::Later::AvatarArrived) { return picture; };
  editcontactlater::setLater(later);
  ContactPtr withPhoto = person(QStringLiteral("vic"));
  // The photo key is set before the profile is shown, so the contact has a picture to open.
  withPhoto->photoKey = QStringLiteral("p1");
  show(withPhoto);
  QTest::mouseClick(profile->avatarImageView, Qt::LeftButton);
  ASSERT_NE(profile->tempWindowController(), nullptr);
  profile->tempWindowController()->closeWindow();
  testsupport::spinFor(0);

  show(person(QStringLiteral("@bot")));
  // Compared with the value before the click instead of null, so the check holds whether or not
  // the slot still points to the window closed above.
  QPointer<CustomTittleWindowController> before = profile->tempWindowController();
  QTest::mouseClick(profile->avatarImageView, Qt::LeftButton);
  EXPECT_EQ(profile->tempWindowController(), before.data());
}

}  // namespace
