// The notification, chat, language and shortcut pages of the settings window: what each shows
// from the stored preferences and what a click stores.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../../groupsettings/GroupSettingsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/UserDefaults.h"
#include "ui/settings/pages/HotKeyTable.h"
#include "ui/settings/pages/HotKeyViewController.h"
#include "ui/settings/pages/LanguageRelaunch.h"
#include "ui/settings/pages/SettingChatViewController.h"
#include "ui/settings/pages/SettingLanguageViewController.h"
#include "ui/settings/pages/SettingNotificationViewController.h"
#include "ui/settings/pages/SettingPageStyle.h"

namespace {

using settingspages::kRadioOff;
using settingspages::kRadioOn;

// Drives the notification, chat, language and shortcut pages with synthetic clicks and checks the
// result in the stored preferences as well as in the widgets. A page reads its state while it is
// built, so the tests store values first, build the page, click, and often build another page to
// prove that the value outlived the first. The interface language, the stored language list and
// the relaunch function belong to the whole process, so teardown resets them for the next test.
// The language tests put a counter in place of the relaunch, while the restart itself is tried in
// a forked child.
class SimplePagesTest : public roomtest::ChatRoomTest {
 protected:
  // The relaunch function goes first: the one LanguagePageTest installs captures the fixture and
  // must not outlive it. The base teardown runs last, once the language is back to English.
  void TearDown() override {
    settingspages::setRelaunchFunction({});
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kAppleLanguages));
    BundleEx::setLanguage(QStringLiteral("en"));
    roomtest::ChatRoomTest::TearDown();
  }
  AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }
  QString stored(const char* key) {
    return prefs().getAccountPreferenceByKey(QString::fromLatin1(key), accountName).toString();
  }
};

// ---- Notification page ----

TEST_F(SimplePagesTest, NotificationPageShowsAndStoresTheAccountsSwitches) {
  {
    // The inner scope destroys this page before the second one is built, so the checks at the end
    // can only be met from stored values.
    SettingNotificationViewController page;
    // A fresh account: alerts and sound on, previews off.
    EXPECT_TRUE(page.notificationCheckButton->isChecked());
    EXPECT_TRUE(page.soundCheckButton->isChecked());
    EXPECT_FALSE(page.previewCheckButton->isChecked());
    EXPECT_EQ(page.previewCheckButton->imageName(), kRadioOff);
    EXPECT_EQ(page.notificationCheckButton->imageName(), kRadioOn);

    // Ticking the box stores mode 3 and unticking it stores mode 1, so two clicks return to the
    // starting value.
    QTest::mouseClick(page.previewCheckButton, Qt::LeftButton);
    EXPECT_EQ(prefs().getNotificationPreviewMode(accountName), 3);
    QTest::mouseClick(page.previewCheckButton, Qt::LeftButton);
    EXPECT_EQ(prefs().getNotificationPreviewMode(accountName), 1);

    // Alerts off keeps the other two stored as they are.
    QTest::mouseClick(page.previewCheckButton, Qt::LeftButton);
    // The preview box has just been ticked again, so mode 3 is the value that must survive
    // switching the alerts off.
    QTest::mouseClick(page.notificationCheckButton, Qt::LeftButton);
    EXPECT_FALSE(prefs().getNotificationEnable(accountName));
    EXPECT_TRUE(prefs().getInAppNotificationSoundEnable(accountName));
    EXPECT_EQ(prefs().getNotificationPreviewMode(accountName), 3);
    // With the alerts off the sound switch still takes clicks and stores them.
    QTest::mouseClick(page.soundCheckButton, Qt::LeftButton);
    EXPECT_FALSE(prefs().getInAppNotificationSoundEnable(accountName));
  }
  // A page made anew reads what was stored.
  SettingNotificationViewController again;
  EXPECT_FALSE(again.notificationCheckButton->isChecked());
  EXPECT_FALSE(again.soundCheckButton->isChecked());
  EXPECT_TRUE(again.previewCheckButton->isChecked());
}

TEST_F(SimplePagesTest, NotificationPreviewBoxIsTickedForEveryModeButOne) {
  // A click stores only 1 or 3, but the box must also cope with other stored numbers: 0 and 7
  // count as ticked, because mode 1 alone means unticked.
  for (const qint64 mode : {0, 3, 7}) {
    prefs().setNotificationPreviewMode(mode, accountName);
    SettingNotificationViewController page;
    EXPECT_TRUE(page.previewCheckButton->isChecked()) << mode;
  }
  prefs().setNotificationPreviewMode(1, accountName);
  SettingNotificationViewController page;
  EXPECT_FALSE(page.previewCheckButton->isChecked());
}

TEST_F(SimplePagesTest, NotificationPageReadsTheSignedInAccountOnly) {
  // Another account's value is stored first. If the page mixed accounts, its alerts box would come
  // up unticked here, and the sound click below would switch off the sound of that other account.
  prefs().setNotificationEnable(false, QStringLiteral("someone-else"));
  SettingNotificationViewController page;
  EXPECT_TRUE(page.notificationCheckButton->isChecked());
  QTest::mouseClick(page.soundCheckButton, Qt::LeftButton);
  EXPECT_TRUE(prefs().getInAppNotificationSoundEnable(QStringLiteral("someone-else")));
}

// ---- Chat page ----

TEST_F(SimplePagesTest, ChatPageMarksTheSendKeyAndStoresEachClick) {
  SettingChatViewController page;
  EXPECT_TRUE(page.bSendByEnter);
  EXPECT_EQ(page.enterButton->imageName(), kRadioOn);
  EXPECT_EQ(page.commandEnterButton->imageName(), kRadioOff);
  // The link preview setting is read without an account name and has no fixed starting value here,
  // so the box is compared with whatever is stored.
  EXPECT_EQ(page.previewLinkCheckButton->isChecked(), InAppSettingManager::getShowLinkPreview());

  // The label beside a send key acts like its button: one click moves the mark and stores the
  // choice.
  QTest::mouseClick(page.commandEnterLabel, Qt::LeftButton);
  EXPECT_FALSE(InAppSettingManager::getEnterToSend());
  EXPECT_EQ(page.enterButton->imageName(), kRadioOff);
  EXPECT_EQ(page.commandEnterButton->imageName(), kRadioOn);
  QTest::mouseClick(page.commandEnterButton, Qt::LeftButton);  // already marked: no change
  EXPECT_FALSE(InAppSettingManager::getEnterToSend());
  EXPECT_EQ(page.commandEnterButton->imageName(), kRadioOn);
  QTest::mouseClick(page.enterButton, Qt::LeftButton);
  EXPECT_TRUE(InAppSettingManager::getEnterToSend());
  EXPECT_EQ(page.enterButton->imageName(), kRadioOn);

  // The last click chose Enter, so a second page, built while the first still exists, must find
  // that choice in the store.
  SettingChatViewController reopened;
  EXPECT_TRUE(reopened.bSendByEnter);
}

TEST_F(SimplePagesTest, ChatPagePreviewSwitchFollowsTheButtonAndTheExplanationLine) {
  // Stored before the page is built, so the clicks below start from a known state: off, then on by
  // the button, off and on again by the explanation.
  InAppSettingManager::setShowLinkPreview(false);
  SettingChatViewController page;
  EXPECT_FALSE(page.previewLinkCheckButton->isChecked());
  QTest::mouseClick(page.previewLinkCheckButton, Qt::LeftButton);
  EXPECT_TRUE(InAppSettingManager::getShowLinkPreview());
  EXPECT_EQ(page.previewLinkCheckButton->imageName(), kRadioOn);

  // Two clicks on the explanation come back where they started; the title does nothing.
  QTest::mouseClick(page.previewLinkSubLabel, Qt::LeftButton);
  EXPECT_FALSE(InAppSettingManager::getShowLinkPreview());
  EXPECT_FALSE(page.previewLinkCheckButton->isChecked());
  QTest::mouseClick(page.previewLinkSubLabel, Qt::LeftButton);
  EXPECT_TRUE(InAppSettingManager::getShowLinkPreview());
  // The setting is on at this point, so a title that reacted to clicks would turn it off.
  QTest::mouseClick(page.previewLinkLabel, Qt::LeftButton);
  EXPECT_TRUE(InAppSettingManager::getShowLinkPreview());
}

// ---- Language page ----

class LanguagePageTest : public SimplePagesTest {
 protected:
  // The counter is installed after the base setup and stands in for the relaunch that a confirmed
  // choice asks for, so the tests can count requests and go on running.
  void SetUp() override {
    SimplePagesTest::SetUp();
    settingspages::setRelaunchFunction([this] { ++relaunches; });
  }
  // Writes the preference without going through a page, as a list with a single code, which is the
  // same shape a confirmed choice leaves behind. A page built earlier is not told, so call this
  // before building one.
  void setLanguage(const QString& code) {
    platform::UserDefaults::standard().setObject(QVariantList{code},
                                                 QString::fromLatin1(InAppSettingManager::kAppleLanguages));
  }
  // Returns the raw stored value, so a test can check the whole list and not just the code in use.
  static QVariant storedLanguages() {
    return platform::UserDefaults::standard().objectForKey(QString::fromLatin1(InAppSettingManager::kAppleLanguages));
  }
  // Presses the option and waits for its confirmation.
  void press(SettingLanguageViewController& page, int index) {
    // The click only asks for the change. The confirmation may come up later, so the wait keeps
    // the event loop running for up to two seconds until the page has an alert.
    QTest::mouseClick(page.languageButtons().at(index), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingstest::upAlert(page) != nullptr; }, 2000));
  }
  int relaunches = 0;
};

TEST_F(LanguagePageTest, EverySevenLanguagesOptionIsMarkedWhenItIsInUse) {
  const QVariantList& table = InAppSettingManager::languageTable();
  // The tests below address languages by their position in this table, for example 2 for zh-Hans
  // and 6 for my, so a change in its order or length affects them too.
  ASSERT_EQ(table.size(), 7);
  for (int i = 0; i < table.size(); ++i) {
    // Each pass stores one code and then builds a page, which must mark the same position: the
    // code at index 4 gives a marked index of 4.
    setLanguage(table.at(i).toMap().value("code").toString());
    SettingLanguageViewController page;
    EXPECT_EQ(page.markedIndex(), i) << i;
    EXPECT_EQ(page.iOriginalLanguageCode(), i);
    EXPECT_EQ(page.alertWindowController(), nullptr) << "opening asks nothing";
  }
  // A language not offered runs the interface in English, and English is marked.
  setLanguage(QStringLiteral("de-DE"));
  // de-DE is not in the table, so the mark falls back to index 0, the English entry.
  SettingLanguageViewController german;
  EXPECT_EQ(german.markedIndex(), 0);
}

TEST_F(LanguagePageTest, AnsweringNoLeavesTheLanguageAndMarksTheOneInUse) {
  // zh-Hans sits at index 2. The test presses index 6, answers no, and expects the mark to come
  // back to 2.
  setLanguage(QStringLiteral("zh-Hans"));
  SettingLanguageViewController page;
  press(page, 6);
  // The mark moves with the press, before the question is answered, which is why a refusal has to
  // move it back.
  EXPECT_EQ(page.markedIndex(), 6);
  EXPECT_EQ(settingstest::upAlert(page)->alertMsg(), foundation::localized("setting_lanugage_confirm"));
  // A second press while the question is up is dropped.
  QTest::mouseClick(page.languageButtons().at(0), Qt::LeftButton);
  // Gives a wrongly accepted second press time to take effect before the question is answered.
  QTest::qWait(150);
  // Answer 1 is the refusal and answer 0, used in the next test, the consent.
  settingstest::answer(page, 1);
  // Index 2 is the language in use. A result of 6 would mean the mark was not moved back, and 0
  // that the second press had counted.
  EXPECT_EQ(page.markedIndex(), 2);
  EXPECT_EQ(storedLanguages().toList(), QVariantList{"zh-Hans"});
  EXPECT_EQ(relaunches, 0);
}

TEST_F(LanguagePageTest, AnsweringYesStoresOneCodeAndRelaunches) {
  for (const int index : {0, 4, 6}) {
    // A new page for each pass starts from the language confirmed in the pass before.
    SettingLanguageViewController page;
    press(page, index);
    settingstest::answer(page, 0);
    const QString code = InAppSettingManager::languageTable().at(index).toMap().value("code").toString();
    // The new code replaces the list and is not added to it: after the second pass the list holds
    // the code at index 4 and no longer the one at index 0.
    EXPECT_EQ(storedLanguages().toList(), QVariantList{code});
  }
  // One relaunch for each of the three confirmed choices. The last was index 6, so the language in
  // use is now my.
  EXPECT_EQ(relaunches, 3);
  EXPECT_EQ(InAppSettingManager::getUseSetCurrentLanguage().value("code"), "my");
}

TEST_F(LanguagePageTest, TheRestartRunsTheProgramFromAPathWithQuotesAndSpacesInTheSameProcess) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The quotes, the semicolon, the spaces and the $(x) would all be changed or run if the path
  // ever passed through a shell command line unquoted.
  const QString folder = dir.filePath(QStringLiteral("it's a \"dir\"; $(x)"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + QStringLiteral("/run me");
  // The marker lies beside the awkward folder and not in it, so its path can stand between single
  // quotes in the script below.
  const QString marker = dir.filePath(QStringLiteral("started"));
  // The restarted program writes its own path, its process id and whether descriptor 5, open
  // before the restart, survived it.
  QFile script(program);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The braces gather the output of all three commands into the marker file, one line each. The
  // last echo succeeds either way, so the script ends with status 0.
  script.write(QStringLiteral("#!/bin/sh\n{ echo \"$0\"; echo $$; [ -e /proc/$$/fd/5 ] && echo open || echo closed; } "
                              "> '%1'\n")
                   .arg(marker)
                   .toUtf8());
  // Closing flushes the text and also matters for the start: Linux refuses to execute a file that
  // is still open for writing, and the forked child would inherit the open descriptor.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = QFile::encodeName(program);
  // A successful restart replaces the calling process, which would end the test run, so it happens
  // in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int held = ::open("/dev/null", O_RDONLY);
    // Puts the open file at number 5, where the script looks. If open returned 9, dup2 copies it
    // to 5; if it returned 5, nothing is left to do. Neither way sets close-on-exec, so a plain
    // exec would hand the descriptor on.
    if (held >= 0 && held != 5) ::dup2(held, 5);
    // Control comes back from this call only if the program could not be started. The child then
    // leaves with 99 by _exit, which skips the exit handlers and buffers it shares with the test
    // process.
    settingspages::restartInPlace(path);
    ::_exit(99);
  }
  int status = 0;
  // Waiting for the child also makes sure that the script has finished writing before the marker
  // is read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has a meaning only after a normal exit, not after death by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the program did not replace the process";
  QFile written(marker);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The program's path contains spaces but no line break, so splitting at line breaks keeps it in
  // one piece.
  const QStringList lines = QString::fromUtf8(written.readAll()).trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(0), program);
  // exec keeps the process id, while a helper process started for the restart would report a
  // different one.
  EXPECT_EQ(lines.at(1).toLongLong(), child) << "a restart keeps the process";
  EXPECT_EQ(lines.at(2), QStringLiteral("closed")) << "a descriptor of the old run lived on";
}

TEST_F(SimplePagesTest, ARelaunchEndsTheEventLoopWithARestartOfThisExecutableRequested) {
  // The request is state of the whole process, so this holds only if nothing has called
  // relaunchProgram earlier in the same run.
  EXPECT_FALSE(settingspages::requestedRestart().has_value());
  QEventLoop loop;
  // A zero timer fires once the loop below is running. An exit asked for before exec would not end
  // it.
  QTimer::singleShot(0, [] { settingspages::relaunchProgram(); });
  // The fallback leaves with 7, so a loop that was never ended shows up as a wrong result and not
  // as a hang. With the loop as its context, the timer cannot fire after the loop is gone.
  QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });
  EXPECT_EQ(loop.exec(), 0) << "the event loop did not end";
  ASSERT_TRUE(settingspages::requestedRestart().has_value());
  EXPECT_EQ(*settingspages::requestedRestart(), QFile::encodeName(QCoreApplication::applicationFilePath()));
}

// ---- Shortcut page ----

TEST_F(SimplePagesTest, ShortcutPageListsTheTableUnderThreeHeadings) {
  HotKeyViewController page;
  QTableWidget* table = page.tableView();
  ASSERT_EQ(table->rowCount(), 29);
  for (int row = 0; row < 29; ++row) EXPECT_EQ(table->rowHeight(row), HotKeyViewController::kRowHeight);
  // The empty rows 13 and 21 part the three groups, and each is followed by a heading, at rows 14
  // and 22.
  for (const int spacer : {13, 21}) {
    EXPECT_TRUE(table->item(spacer, 0)->text().isEmpty());
    EXPECT_TRUE(table->item(spacer, 1)->text().isEmpty());
  }
  for (int row = 0; row < 29; ++row) {
    const bool heading = row == 0 || row == 14 || row == 22;
    EXPECT_EQ(table->item(row, 0)->foreground().color(), QColor(heading ? "#5C6073" : "#03071A")) << row;
  }
  EXPECT_EQ(table->item(0, 0)->text(), foundation::localized("Basic"));
  EXPECT_EQ(table->item(4, 0)->text(), foundation::localized("btn_search"));
  // A sample of rows covering a single modifier, two modifiers, a function key, an arrow and a
  // modifier standing alone.
  const QList<std::pair<int, QString>> combos{
      {1, "Ctrl + W"},  {4, "Ctrl + Shift + F"}, {6, "Shift + Enter"},     {8, "F1"},
      {18, "Ctrl + 2"}, {19, "\u2191"},          {25, "Ctrl + Shift + Z"}, {28, "Shift"}};
  for (const auto& [row, text] : combos) EXPECT_EQ(table->item(row, 1)->text(), text) << row;
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(SimplePagesTest, ShortcutEntriesMatchTheKeysTheHandlersAccept) {
  const QList<hotkeys::HotKey>& table = hotkeys::hotKeyTable();
  // Builds key events that are handed straight to the matcher and never delivered to a widget, so
  // focus plays no part.
  const auto key = [](int k, Qt::KeyboardModifiers m, const QString& text = QString(), quint32 scan = 0) {
    return QKeyEvent(QEvent::KeyPress, k, m, scan, 0, 0, text);
  };
  QKeyEvent ctrlF = key(Qt::Key_F, Qt::ControlModifier);
  QKeyEvent ctrlShiftF = key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(hotkeys::matches(table.at(17), &ctrlF));
  // Modifiers have to agree exactly: entry 17 takes Ctrl and F but not the same key with Shift
  // added, which belongs to entry 4.
  EXPECT_FALSE(hotkeys::matches(table.at(17), &ctrlShiftF));
  EXPECT_TRUE(hotkeys::matches(table.at(4), &ctrlShiftF));
  // Member search: Ctrl and the 2 key.
  QKeyEvent ctrl2 = key(Qt::Key_2, Qt::ControlModifier);
  QKeyEvent ctrlW = key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(hotkeys::matches(table.at(18), &ctrl2));
  EXPECT_FALSE(hotkeys::matches(table.at(18), &ctrlW));
  EXPECT_TRUE(hotkeys::matches(table.at(1), &ctrlW));
  // Headings and spacers match nothing.
  EXPECT_FALSE(hotkeys::matches(table.at(0), &ctrlF));
  EXPECT_FALSE(hotkeys::matches(table.at(13), &ctrlF));
}

TEST_F(SimplePagesTest, PagesRenderInEnglishAndBurmese) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("my")}) {
    // The language is set before the pages are built, since they take their texts then. Teardown
    // goes back to English.
    BundleEx::setLanguage(language);
    SettingNotificationViewController notification;
    notification.resize(560, 520);
    testsupport::saveSnapshot(&notification, "settings_notification_" + language);
    SettingChatViewController chat;
    chat.resize(560, 520);
    testsupport::saveSnapshot(&chat, "settings_chat_" + language);
    SettingLanguageViewController languages;
    languages.resize(560, 520);
    testsupport::saveSnapshot(&languages, "settings_language_" + language);
    HotKeyViewController hotKeys;
    // The shortcut page is given more height than the others because it has 29 rows to draw.
    hotKeys.resize(560, 960);
    testsupport::saveSnapshot(&hotKeys, "settings_hotkeys_" + language);
  }
}

}  // namespace
