// The privacy page against the service emulator: what a load shows, what each click sends,
// the group switch's unchanged-value short cut, refusals and a failed first load.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTest>

#include "../SettingsServiceTest.h"
#include "../SettingsUiTestSupport.h"
#include "NetworkDrain.h"
#include "ServiceEmulator.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/settings/privacy/PrivacyCheckBox.h"
#include "ui/settings/privacy/SecurityAndPrivacyViewModel.h"
#include "ui/settings/privacy/SettingSecurityViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// Runs the privacy page against an emulated service and compares three things: the boxes on the
// page, the values in its view model and the requests the emulator recorded. Loads and changes
// share one path and differ only in method, GET against PUT. A test queues the reply first, shows
// the page, which starts the load, and waits for the first box to appear before it clicks. Replies
// arrive through the event loop, so each check waits for a condition or drains what is pending.
constexpr const char* kPath = "/brisvane/userSetting";

// Adds the page's own vocabulary to the service fixture: queue a load reply, show a page, wait for
// its values, and look through the recorded changes.
class SettingSecurityPageTest : public settingsuitest::SettingsServiceTest {
 protected:
  // The service answers the next load with `data`.
  void loadReplies(const QJsonValue& data) {
    // Status 1 marks a successful reply and the settings travel under data. Queue it before the
    // page is shown, because showing the page sends the request.
    emulator->respond({{"method", "GET"}, {"path", kPath}, {"json", QJsonObject{{"status", 1}, {"data", data}}}});
  }
  // The caller owns the page. It comes back shown but not yet loaded, so wait with loaded() before
  // touching a switch.
  std::unique_ptr<SettingSecurityViewController> shownPage() {
    auto page = std::make_unique<SettingSecurityViewController>();
    page->resize(560, 480);
    page->show();
    return page;
  }
  bool loaded(SettingSecurityViewController& page) {
    // The first check box stays hidden until the settings have arrived, which makes it the sign of
    // a finished load. The result is false if that takes longer than 15 seconds.
    return testsupport::spinUntil([&] { return !page.blockCheckBox->isHidden(); }, 15000);
  }
  QJsonObject lastPut() {
    const QJsonArray all = emulator->requests(QString::fromLatin1(kPath));
    // Goes from the newest request back to the first PUT it meets, skipping loads on the same
    // path. The index is signed, so an empty list starts at -1 and the loop does not run.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
      if (all[i].toObject().value("method").toString() == QLatin1String("PUT"))
        return all[i].toObject().value("json").toObject();
    // Without any PUT the result is an empty object, which equals none of the bodies the tests
    // expect.
    return {};
  }
  // Counts every PUT recorded so far, so the number grows over a test: two search clicks and one
  // on the explanation make 3.
  int puts() {
    int count = 0;
    for (const QJsonValue& r : emulator->requests(QString::fromLatin1(kPath)))
      if (r.toObject().value("method").toString() == QLatin1String("PUT")) ++count;
    return count;
  }
  static QString alertText(SettingSecurityViewController& page) {
    // The cast yields null when no alert is up or the window is of another kind, and the text is
    // then empty. The tests read an empty text as no alert.
    auto* window = qobject_cast<PopupAlertWindowController*>(page.alertWindowController());
    return window && window->contentViewController() ? window->contentViewController()->alertLabel()->text()
                                                     : QString();
  }
};

}  // namespace

TEST_F(SettingSecurityPageTest, LoadShowsTheServiceValues) {
  struct Case {
    // The reply's data, followed by the state expected of the three boxes. The search box shows
    // the opposite of its value, so preventSearch 1 expects false.
    QJsonObject data;
    bool filter, search, groups;
  };
  const QList<Case> cases{
      {{{"filterMessage", 1}, {"preventSearch", 0}, {"preventInviteChatroom", 1}}, true, true, true},
      {{{"filterMessage", 0}, {"preventSearch", 1}, {"preventInviteChatroom", 0}}, false, false, false},
      // A missing or null value counts as false (the search box is its negation).
      {{{"filterMessage", 0}, {"preventSearch", QJsonValue::Null}}, false, true, false},
  };
  for (const Case& c : cases) {
    // The reply has to be waiting before the page is shown. The box is still hidden right after
    // that, because no reply can be handled until the event loop runs.
    loadReplies(c.data);
    const auto page = shownPage();
    EXPECT_TRUE(page->blockCheckBox->isHidden()) << "hidden until loaded";
    ASSERT_TRUE(loaded(*page));
    EXPECT_EQ(page->blockCheckBox->isChecked(), c.filter);
    EXPECT_EQ(page->canBeSearchCheckBox->isChecked(), c.search);
    EXPECT_EQ(page->allowInvitedGroupCheckBox->isChecked(), c.groups);
  }
  const QJsonObject request = emulator->lastRequest(QString::fromLatin1(kPath));
  // The load names the signed-in account in a request header.
  EXPECT_EQ(request.value("headers").toObject().value("user_name").toString(), accountName);
}

TEST_F(SettingSecurityPageTest, EachClickSendsOnlyItsValue) {
  loadReplies(QJsonObject{{"filterMessage", 0}, {"preventSearch", 0}, {"preventInviteChatroom", 0}});
  const auto page = shownPage();
  ASSERT_TRUE(loaded(*page));

  QTest::mouseClick(page->canBeSearchCheckBox, Qt::LeftButton);  // off: prevent
  ASSERT_TRUE(testsupport::spinUntil([&] { return puts() == 1; }, 15000));
  EXPECT_EQ(lastPut(), (QJsonObject{{"preventSearch", 1}}));
  // A recorded PUT only proves that the request went out. The model takes the new value when the
  // service accepts it, so the next click waits for that.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->securityAndPrivacyViewModel()->preventSearch == 1; }, 15000));
  QTest::mouseClick(page->canBeSearchCheckBox, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->securityAndPrivacyViewModel()->preventSearch == 0; }, 15000));
  EXPECT_EQ(lastPut(), (QJsonObject{{"preventSearch", 0}}));

  // The explanation flips its box and sends.
  QTest::mouseClick(page->blockeCheckBoxLabel, Qt::LeftButton);
  // The total is 3 because the two search clicks have already sent one PUT each.
  ASSERT_TRUE(testsupport::spinUntil([&] { return puts() == 3; }, 15000));
  EXPECT_EQ(lastPut(), (QJsonObject{{"filterMessage", 1}}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->securityAndPrivacyViewModel()->filterMessage == 1; }, 15000));
  EXPECT_TRUE(page->blockCheckBox->isChecked());
  // The group title does nothing.
  QTest::mouseClick(page->allowInvitedGroupLabel, Qt::LeftButton);
  // The title was clicked just before. Had it flipped the box, this click would flip it back, and
  // the body would carry 0 where 1 is expected.
  QTest::mouseClick(page->allowInvitedGroupCheckBox, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return puts() == 4; }, 15000));
  EXPECT_EQ(lastPut(), (QJsonObject{{"preventInviteChatroom", 1}}));
  // The last click's traffic has to settle before the emulator is asked for its state.
  ASSERT_TRUE(testsupport::drain());
  // Each PUT carried a single value and the emulator merged them, so the account ends up with the
  // last value sent for each of the three settings.
  EXPECT_EQ(emulator->control("tags.state").toObject().value("settings").toObject().value(accountName).toObject(),
            (QJsonObject{{"filterMessage", 1}, {"preventSearch", 0}, {"preventInviteChatroom", 1}}));
}

TEST_F(SettingSecurityPageTest, RefusedChangeShowsTheStatusAndTheGroupBoxThenSendsNothingToGoBack) {
  // The group value is left out of the reply, so its box starts unticked and the model holds no
  // value for it.
  loadReplies(QJsonObject{{"filterMessage", 0}, {"preventSearch", 0}});
  const auto page = shownPage();
  ASSERT_TRUE(loaded(*page));
  // Queued only after the load, this answers the next PUT with status 2, a refusal.
  emulator->respond({{"method", "PUT"}, {"path", kPath}, {"json", QJsonObject{{"status", 2}}}});
  QTest::mouseClick(page->allowInvitedGroupCheckBox, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alertText(*page).isEmpty(); }, 15000));
  // The status number appears in brackets after the general error text.
  EXPECT_EQ(alertText(*page), QStringLiteral("%1 (2)").arg(foundation::localized(QStringLiteral("msg_unknown_error"))));
  EXPECT_TRUE(page->allowInvitedGroupCheckBox->isChecked()) << "the box stays as clicked";
  // The refused value never reaches the model, so box and model now disagree: ticked against no
  // value.
  EXPECT_FALSE(page->securityAndPrivacyViewModel()->preventInviteChatroom.has_value());
  // Unticking the box stands for false, and a missing value counts as false too. The switch
  // therefore finds nothing to change, and the number of PUTs must stay the same.
  const int before = puts();
  QTest::mouseClick(page->allowInvitedGroupCheckBox, Qt::LeftButton);  // back off: equals the model
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(puts(), before);
}

TEST_F(SettingSecurityPageTest, FailedFirstLoadKeepsTheFirstRowsHiddenAndIsSilent) {
  emulator->respond({{"method", "GET"}, {"path", kPath}, {"json", QJsonObject{{"status", 0}}}});
  const auto page = shownPage();
  ASSERT_TRUE(emulator->waitForRequests(QString::fromLatin1(kPath), 1));
  // The request has been seen, but its failure still has to reach the page. Without this the
  // hidden rows would prove nothing, since they are hidden before any reply as well.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(page->blockCheckBox->isHidden());
  EXPECT_TRUE(page->canBeSearchLabel->isHidden());
  // The group box and the explanation are shown from the start, so a failed load leaves them in
  // view while the rows checked above stay hidden.
  EXPECT_FALSE(page->allowInvitedGroupCheckBox->isHidden());
  EXPECT_FALSE(page->blockeCheckBoxLabel->isHidden());
  EXPECT_TRUE(alertText(*page).isEmpty());
}

// Until the settings have arrived no switch can be touched: a value sent then would be computed
// from a state nobody knows. Once a later showing loads them, the same touches send.
TEST_F(SettingSecurityPageTest, SwitchesWaitForTheSettings) {
  // Status 0 makes the first load fail, which leaves the page shown without any settings.
  emulator->respond({{"method", "GET"}, {"path", kPath}, {"json", QJsonObject{{"status", 0}}}});
  const auto page = shownPage();
  ASSERT_TRUE(emulator->waitForRequests(QString::fromLatin1(kPath), 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(page->allowInvitedGroupCheckBox->isEnabled());
  // The group box is disabled, and the two explanation lines must refuse clicks as well, since
  // they would flip their boxes.
  QTest::mouseClick(page->allowInvitedGroupCheckBox, Qt::LeftButton);
  QTest::mouseClick(page->blockeCheckBoxLabel, Qt::LeftButton);
  QTest::mouseClick(page->canBeSearchCheckBoxLabel, Qt::LeftButton);
  // Called directly too, as a keyboard or another caller would.
  page->securityAndPrivacyViewModel()->setUserFilterMessage(true);
  page->securityAndPrivacyViewModel()->setUserpreventInviteChatroom(true);
  // Nothing sent can only be claimed after the network has been drained; a PUT still on its way
  // would otherwise be missed.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(puts(), 0);
  EXPECT_FALSE(page->allowInvitedGroupCheckBox->isChecked());
  EXPECT_FALSE(page->blockCheckBox->isChecked());

  loadReplies(QJsonObject{{"filterMessage", 0}, {"preventSearch", 0}, {"preventInviteChatroom", 1}});
  // Hiding and showing the page starts a second load, and the good reply is already queued for it.
  page->hide();
  page->show();
  ASSERT_TRUE(loaded(*page));
  EXPECT_TRUE(page->allowInvitedGroupCheckBox->isEnabled());
  QTest::mouseClick(page->allowInvitedGroupCheckBox, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return puts() == 1; }, 15000));
  // The load ticked this box with the value 1, so the first click turns it off and sends 0.
  EXPECT_EQ(lastPut(), (QJsonObject{{"preventInviteChatroom", 0}}));
  QTest::mouseClick(page->blockeCheckBoxLabel, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return puts() == 2; }, 15000));
  EXPECT_EQ(lastPut(), (QJsonObject{{"filterMessage", 1}}));
}

TEST_F(SettingSecurityPageTest, RenderedInTwoLanguages) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my")}) {
    // Declared before the page, so the texts are made in this language and, with destruction in
    // reverse order, the page is gone before the scope ends.
    const settingsuitest::LanguageScope language(code);
    loadReplies(QJsonObject{{"filterMessage", 1}, {"preventSearch", 0}, {"preventInviteChatroom", 0}});
    const auto page = shownPage();
    ASSERT_TRUE(loaded(*page));
    testsupport::saveSnapshot(page.get(), QStringLiteral("settings-privacy-") + code);
  }
}
