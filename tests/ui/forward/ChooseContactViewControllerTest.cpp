/*
 * Runs the chooser's view controller on rows written to an account database and reads back its
 * lists, rows, selection and callbacks. A test first stores contacts, groups and chats, then sets
 * the chooser's options and lets it load. Loading finishes later, so rows may only be read once
 * loadCount() has gone up. Where mouse clicks or snapshots are needed, the chooser is placed in a
 * shown window, since row positions come from the laid-out view. Elsewhere the tests call the
 * controller's methods directly. The state of the option strip is stored per account and carries
 * over from one chooser to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ChooserTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace choose;
using choosertest::names;

namespace {

class ChooseContactViewControllerTest : public choosertest::ChooserDatabaseTest {
 protected:
  // Alice and Bob are friends (Alice a favourite), "@helper" a bot, "gone" deleted; groups 11
  // (favourite) and 12 are ordinary, 13 anonymous; Bob and group 12 have the latest chats.
  void addAccountData() {
    // The flags after the name are favourite and then deleted.
    aliceId = addPerson("alice", "Alice Liddell", true);
    bobId = addPerson("bob", "Bob Marley");
    addPerson("@helper", "Helper Bot");
    const qint64 goneId = addPerson("gone", QString(), false, true);
    addGroupRow(11, "Book Club", 0, true, 1600000100);
    addGroupRow(12, "Chess", 0, false, 1700000300);
    addGroupRow(13, "Whispers", 1, false, 1600000000);
    // The deleted contact has the newest chat of all, yet must not be listed. Group 12 at
    // 1700000300 then comes before Bob at 1700000200. Groups 11 and 13 have times too but no chat,
    // and stay out of the recent list.
    addChat(bobId, 1700000200);
    addChat(goneId, 1700000400);
    addGroupChat(12);
  }

  // Clicks the middle of a row (or the point given relative to the row).
  static void clickRow(ChooseContactViewController& chooser, int row, std::optional<QPoint> at = std::nullopt) {
    QListView* view = chooser.tableView();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // An item view takes mouse events on its viewport, and visualRect() is in viewport
    // coordinates, so the click must go there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at ? rect.topLeft() + *at : rect.center());
  }
  // The ASSERT ends only this helper, and the calling test carries on after it.
  static void showInWindow(ChooseContactViewController* chooser, CustomTittleWindowController& window) {
    window.setContentViewController(chooser);
    window.resize(400, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Both ids stay 0 until addAccountData() has run.
  qint64 aliceId = 0;
  qint64 bobId = 0;
};

TEST_F(ChooseContactViewControllerTest, FullChooserListsEverySectionWithTheHideoutFirst) {
  addAccountData();
  auto chooser = loadedChooser(kChooseTypeAll, [](ChooseContactViewController& c) { c.showSBcontact = true; });

  const Lists& lists = chooser->lists();
  ASSERT_TRUE(lists.sbContact);
  EXPECT_EQ(lists.sbContact->accountName, secretBaseAccountName(accountName));
  // The hideout was stored, with its room.
  EXPECT_TRUE(Contact::readByAccountName(secretBaseAccountName(accountName)));
  EXPECT_TRUE(ChatRoom::readByAccountName(secretBaseAccountName(accountName), 0));
  EXPECT_EQ(names(lists.favorites), (QStringList{"alice", "g11"}));
  EXPECT_EQ(names(lists.recentContacts), (QStringList{"g12", "bob"}));  // the deleted contact is skipped
  EXPECT_EQ(names(lists.groups), (QStringList{"g11", "g12"}));
  EXPECT_EQ(names(lists.anonymousGroups), (QStringList{"g13"}));
  EXPECT_EQ(names(*lists.contacts), (QStringList{"alice", "bob", "@helper"}));

  EXPECT_EQ(chooser->getSectionByRow(0), kSectionSecretBase);
  // The hideout row carries an entry. A header row such as row 1 has a section but no entry, and
  // is 30 high instead of 64.
  EXPECT_TRUE(chooser->getObjectByRow(0).has_value());
  EXPECT_EQ(chooser->getSectionByRow(1), kSectionFavorite);
  EXPECT_FALSE(chooser->getObjectByRow(1).has_value());
  EXPECT_EQ(chooser->rowHeight(1), 30);
  EXPECT_EQ(chooser->rowHeight(0), 64);
  // One hideout row, then favourites, recent chats, groups, anonymous groups and contacts, each
  // counted with its header: 16 rows.
  EXPECT_EQ(chooser->rows().size(), 1 + 3 + 3 + 3 + 2 + 4);
  EXPECT_EQ(chooser->headerText(kSectionFavorite), QStringLiteral("Favorites (2)"));
  EXPECT_EQ(chooser->headerText(kSectionRecent), QStringLiteral("Recent Chats (2)"));
  EXPECT_EQ(chooser->headerText(kSectionGroup), QStringLiteral("Groups (2)"));
  EXPECT_EQ(chooser->headerText(kSectionContact), QStringLiteral("Contacts (3)"));

  // While searching the hideout row is gone.
  chooser->searchField()->setText("bo");
  EXPECT_TRUE(chooser->searching());
  EXPECT_NE(chooser->getSectionByRow(0), kSectionSecretBase);
  // Bob matches by his name, and the bot through "Bot" in "Helper Bot".
  EXPECT_EQ(names(chooser->searchResults().contacts), (QStringList{"bob", "@helper"}));
}

TEST_F(ChooseContactViewControllerTest, OptionsLeaveOutBotsGroupsAndSecretGroups) {
  addAccountData();
  auto noBots = loadedChooser(kChooseTypeAll, [](ChooseContactViewController& c) {
    c.hideBot = true;
    c.hideSecretGroup = true;
  });
  EXPECT_EQ(names(*noBots->lists().contacts), (QStringList{"alice", "bob"}));
  EXPECT_TRUE(noBots->lists().anonymousGroups.isEmpty());

  // The owner chooser's settings: the caller's members only.
  auto owner = loadedChooser(kChooseTypeAll, [](ChooseContactViewController& c) {
    // With these four switched off, only the contact section is left to fill.
    c.hideBot = c.hideGroup = c.hideRecent = c.hideFavorite = true;
    // A list set by the caller takes the place of the account's contacts, so Alice and Bob do not
    // appear.
    c.contacts = QList<Entry>{choosertest::person("carol"), choosertest::person("dave")};
  });
  EXPECT_TRUE(owner->lists().favorites.isEmpty());
  EXPECT_TRUE(owner->lists().recentContacts.isEmpty());
  EXPECT_TRUE(owner->lists().groups.isEmpty());
  EXPECT_EQ(names(*owner->lists().contacts), (QStringList{"carol", "dave"}));
  // The contact header and the two members.
  EXPECT_EQ(owner->rows().size(), 3);

  // Contacts only: no other list is read and headers are flat.
  auto contactsOnly = loadedChooser(kChooseTypeContactsOnly);
  EXPECT_TRUE(contactsOnly->lists().groups.isEmpty());
  EXPECT_TRUE(contactsOnly->lists().favorites.isEmpty());
  EXPECT_EQ(contactsOnly->getSectionByRow(0), kSectionContact);
  // The header row still exists but has no height, so entries start at row 1 in this mode too.
  EXPECT_EQ(contactsOnly->rowHeight(0), 0);
}

TEST_F(ChooseContactViewControllerTest, ClicksToggleOneEntryPerContactAcrossSections) {
  addAccountData();
  CustomTittleWindowController window(QStringLiteral("choose"));
  auto* chooser = new ChooseContactViewController;
  chooser->chooseType = kChooseTypeAll;
  showInWindow(chooser, window);
  chooser->reloadDataSource();
  // The rows are empty or incomplete until the load has finished, so nothing is clicked before
  // that.
  ASSERT_TRUE(testsupport::spinUntil([chooser] { return chooser->loadCount() > 0; }));

  // Row 1 is Alice among the favourites; the contact section lists her again.
  ASSERT_EQ(names({*chooser->getObjectByRow(1)}), (QStringList{"alice"}));
  // Her second row is looked up, not fixed, because it depends on the sections above. With this
  // data favourites take rows 0 to 2, recent chats 3 to 5, groups 6 to 8 and anonymous groups 9
  // and 10, so she is at 12, below the contact header. Headers have no entry, hence the test
  // before it is dereferenced.
  int aliceInContacts = -1;
  for (int row = 0; row < chooser->rows().size(); ++row) {
    if (chooser->getSectionByRow(row) == kSectionContact && chooser->getObjectByRow(row) &&
        names({*chooser->getObjectByRow(row)}) == QStringList{"alice"}) {
      aliceInContacts = row;
    }
  }
  ASSERT_GT(aliceInContacts, 0);
  clickRow(*chooser, 1);
  EXPECT_EQ(names(chooser->selectedContacts), (QStringList{"alice"}));
  clickRow(*chooser, 2);  // group 11
  EXPECT_EQ(names(chooser->selectedContacts), (QStringList{"alice", "g11"}));
  // Clicking the row that is already the list's selection changes nothing.
  clickRow(*chooser, 2);
  EXPECT_EQ(names(chooser->selectedContacts), (QStringList{"alice", "g11"}));
  // Alice through the contact section is the same entry: she goes.
  clickRow(*chooser, aliceInContacts);
  EXPECT_EQ(names(chooser->selectedContacts), (QStringList{"g11"}));
  // The check box drops the selected row's entry in place, without moving the list's selection.
  const int current = chooser->tableView()->currentIndex().row();
  const QRect rect = chooser->tableView()->visualRect(chooser->tableView()->model()->index(2, 0));
  // The check box's place is worked out for a cell at (0, 0), which gives a point relative to the
  // row. clickRow() then adds the row's own corner.
  clickRow(*chooser, 2, ContactChooseCellView::checkBoxRect(QRect(QPoint(0, 0), rect.size())).center());
  EXPECT_TRUE(chooser->selectedContacts.isEmpty());
  EXPECT_EQ(chooser->tableView()->currentIndex().row(), current);
  testsupport::saveSnapshot(&window, QStringLiteral("chooser_sections"));
}

// A list view can change its current row through focus or the keyboard. Only a click may change
// the selected contacts, or entries would be ticked without the user noticing.
TEST_F(ChooseContactViewControllerTest, ActivatingTheWindowOrPressingKeysTicksNothing) {
  addAccountData();
  CustomTittleWindowController window(QStringLiteral("choose"));
  auto* chooser = new ChooseContactViewController;
  chooser->chooseType = kChooseTypeAll;
  showInWindow(chooser, window);
  chooser->reloadDataSource();
  ASSERT_TRUE(testsupport::spinUntil([chooser] { return chooser->loadCount() > 0; }));
  // The window becomes the active one again, as a window manager's click on it does.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  chooser->tableView()->setFocus(Qt::ActiveWindowFocusReason);
  QTest::keyClick(chooser->tableView(), Qt::Key_Down);
  // Anything queued by the key press runs before the selection is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(chooser->selectedContacts.isEmpty()) << names(chooser->selectedContacts).join(',').toStdString();
  // A click still ticks its row (group 11, below where the keys moved).
  clickRow(*chooser, 2);
  EXPECT_EQ(names(chooser->selectedContacts), (QStringList{"g11"}));
}

TEST_F(ChooseContactViewControllerTest, HeadersCollapseTheirSectionPerModeAndKeepTheirCount) {
  addAccountData();
  auto chooser = loadedChooser(kChooseTypeAll);
  // Finds the header by its section, or gives -1, which the ASSERT below turns into a failure.
  const int groupHeader = [&] {
    for (int row = 0; row < chooser->rows().size(); ++row)
      if (chooser->rows()[row].header && chooser->rows()[row].section == kSectionGroup) return row;
    return -1;
  }();
  ASSERT_GE(groupHeader, 0);
  const qsizetype before = chooser->rows().size();
  // Called with a header's row, this folds or unfolds the section instead of selecting an entry.
  chooser->tableViewSelectionDidChange(groupHeader);
  EXPECT_TRUE(chooser->collapsedSections().contains(kSectionGroup));
  // Groups 11 and 12 disappear and the header stays. Its text still counts both, so the number
  // cannot come from the visible rows.
  EXPECT_EQ(chooser->rows().size(), before - 2);
  EXPECT_EQ(chooser->headerText(kSectionGroup), QStringLiteral("Groups (2)"));

  // The search list has its own set; the normal one is kept across the switch.
  chooser->searchField()->setText("c");
  EXPECT_FALSE(chooser->searchCollapsedSections().contains(kSectionGroup));
  chooser->searchField()->clear();
  EXPECT_TRUE(chooser->collapsedSections().contains(kSectionGroup));

  // With contacts only a header click does nothing.
  auto flat = loadedChooser(kChooseTypeContactsOnly);
  // The header has no height here, so a folded section would leave nothing to click to open it
  // again.
  flat->tableViewSelectionDidChange(0);
  EXPECT_TRUE(flat->collapsedSections().isEmpty());
  EXPECT_TRUE(flat->selectedContacts.isEmpty());
}

TEST_F(ChooseContactViewControllerTest, ConfirmRefusesAnEmptySelectionAndCallsOneCallback) {
  addAccountData();
  struct Case {
    const char* name;
    bool showOption;
    bool setShare;
    bool expectShare;
  };
  // The share callback is used only when the strip is shown and the callback is set. In the other
  // two cases the send callback gets the selection.
  const Case cases[] = {{"strip shown, share set", true, true, true},
                        {"strip hidden, share set", false, true, false},
                        {"strip shown, no share", true, false, false}};
  for (const Case& c : cases) {
    auto chooser =
        loadedChooser(kChooseTypeAll, [&](ChooseContactViewController& v) { v.showOptionView = c.showOption; });
    QStringList calls;
    // The calls are recorded in order, which shows that the window closes before the selection is
    // handed over.
    chooser->closeWindowCompletion = [&] { calls << "closed"; };
    chooser->onSendButton = [&](const QList<Entry>& selected) { calls << "send:" + names(selected).join(','); };
    if (c.setShare) {
      chooser->onShareKanbanButton = [&](const QList<Entry>& selected, bool checked) {
        calls << QStringLiteral("share:%1:%2").arg(names(selected).join(',')).arg(checked);
      };
    }
    // Nothing is selected yet, so OK raises an alert and neither closes the window nor calls back.
    chooser->okBtnAction();
    EXPECT_TRUE(calls.isEmpty()) << c.name;
    EXPECT_NE(chooser->alertWindowController(), nullptr) << c.name;

    chooser->selectedContactsAddObj(choosertest::person("bob"));
    chooser->selectedContactsAddObj(choosertest::group(12, "Chess"));
    // The same chooser is confirmed again after the refusal, so the alert must not block a later
    // OK.
    chooser->okBtnAction();
    // The final 1 is the state of the option strip, which is on because this account has stored
    // nothing yet.
    const QString expected = c.expectShare ? QStringLiteral("share:bob,g12:1") : QStringLiteral("send:bob,g12");
    EXPECT_EQ(calls, (QStringList{"closed", expected})) << c.name;
  }

  auto empty =
      loadedChooser(kChooseTypeContactsOnly, [](ChooseContactViewController& v) { v.allowEmptySelection = true; });
  bool sent = false;
  empty->onSendButton = [&](const QList<Entry>& selected) { sent = selected.isEmpty(); };
  // No close callback is set on this chooser, so confirming has to work without one.
  empty->okBtnAction();
  EXPECT_TRUE(sent);
}

TEST_F(ChooseContactViewControllerTest, SearchFieldKeysAndReloadsDuringSearch) {
  addAccountData();
  auto chooser = loadedChooser(kChooseTypeAll);
  QLineEdit* field = chooser->searchField();
  field->setText("Whis");
  EXPECT_FALSE(chooser->cancelSearchButton()->isHidden());
  // A picture, not a character standing in for one.
  EXPECT_TRUE(chooser->cancelSearchButton()->text().isEmpty());
  EXPECT_FALSE(chooser->cancelSearchButton()->icon().isNull());
  EXPECT_EQ(names(chooser->searchResults().anonymousGroups), (QStringList{"g13"}));
  // Return neither ends the search nor changes its text.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(chooser->searching());
  EXPECT_EQ(field->text(), QStringLiteral("Whis"));

  // A reload during the search refreshes every result list and leaves the whole lists whole.
  addGroupRow(14, "Whistle Stop", 1);
  chooser->loadData();
  // The first load has already been counted, so the reload is done only when the count passes one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chooser->loadCount() > 1; }));
  EXPECT_EQ(names(chooser->searchResults().anonymousGroups), (QStringList{"g13", "g14"}));
  // Groups 11 and 12 do not match "Whis". They are still here because the results are kept apart
  // from the full lists.
  EXPECT_EQ(chooser->lists().groups.size(), 2);

  // Escape does the whole reset: it empties the field, hides the cancel button and drops the
  // results.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(chooser->searching());
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(chooser->cancelSearchButton()->isHidden());
  EXPECT_TRUE(chooser->searchResults().anonymousGroups.isEmpty());
}

TEST_F(ChooseContactViewControllerTest, OptionStripShowsItsTitleAndStoresItsState) {
  auto chooser = loadedChooser(kChooseTypeAll, [](ChooseContactViewController& c) {
    c.showOptionView = true;
    c.customOptionViewTitle = QStringLiteral("Show message source");
  });
  EXPECT_EQ(chooser->optionView()->height(), 52);
  EXPECT_EQ(chooser->optionLabel()->text(), QStringLiteral("Show message source"));
  EXPECT_TRUE(chooser->optionChecked());  // on when never stored
  chooser->optionCheckBox()->click();
  EXPECT_FALSE(chooser->optionChecked());
  // The new state is stored at the click itself, without OK being pressed, and under the account's
  // name.
  EXPECT_EQ(AccountPreferenceManager::instance().getShowForwardResourceByAccountName(accountName), 0);
  // A new chooser starts from the stored state.
  auto next = loadedChooser(kChooseTypeAll);
  EXPECT_FALSE(next->optionChecked());
  // The strip is hidden in this chooser, yet its state was still read from the store.
  EXPECT_TRUE(next->optionView()->isHidden());
}

TEST_F(ChooseContactViewControllerTest, SharedGroupsListOpensTheClickedGroupWithoutSelecting) {
  auto chooser = loadedChooser(kChooseTypeSharedGroups, [](ChooseContactViewController& c) {
    // The caller's list may mix groups and contacts, and in this mode only a group reacts to a
    // click.
    c.contacts = QList<Entry>{choosertest::group(21, "Shared"), choosertest::person("erin")};
  });
  QVariantMap posted;
  // The observer writes to a local variable by reference, so it has to be removed before the test
  // ends.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kLocalNotificationProcessNotification, {}, {},
      [&](const platform::Notification& n) { posted = n.userInfo; });
  // Rows: the flat header, the group, the contact.
  EXPECT_EQ(chooser->rowHeight(0), 0);
  // The contact comes first, while nothing has been posted yet, so an empty map proves that its
  // click sent nothing.
  chooser->tableViewSelectionDidChange(2);  // a contact: nothing
  EXPECT_TRUE(posted.isEmpty());
  chooser->tableViewSelectionDidChange(1);
  // Read straight after the call, so the notification must have been delivered before the call
  // returned.
  EXPECT_EQ(posted.value("group").toLongLong(), 21);
  EXPECT_TRUE(chooser->selectedContacts.isEmpty());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace

namespace {

class ChooseContactSnapshotTest : public choosertest::ChooserDatabaseTest {};

TEST_F(ChooseContactSnapshotTest, RendersSelectionsTheOptionStripFilteringAndLongNames) {
  // The names cover what is hard to draw: text wider than a row, right-to-left scripts, emoji, and
  // several scripts in one name.
  addPerson("long", QStringLiteral("Maximiliana Alexandrovna Konstantinopolskaya-Wolkenstein the Third"), true);
  addPerson("rtl", QStringLiteral("مريم عبد الرحمن"));
  addPerson("hebrew", QStringLiteral("דוד כהן"));
  addPerson("emoji", QStringLiteral("🎉🎈"));
  addPerson("mixed", QStringLiteral("Léa 李 سارة"));
  addPerson("@helper", QStringLiteral("Helper Bot"));
  addGroupRow(31, QStringLiteral("A group whose name is far too long to fit in one row of the chooser"), 0, true);
  addGroupRow(32, QStringLiteral("מועדון"), 1);

  CustomTittleWindowController window(QStringLiteral("Forward To"));
  auto* chooser = new ChooseContactViewController;
  chooser->chooseType = kChooseTypeAll;
  chooser->showSBcontact = true;
  chooser->showOptionView = true;
  chooser->customOptionViewTitle = QStringLiteral("Show message source");
  window.setContentViewController(chooser);
  window.resize(400, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  chooser->reloadDataSource();
  ASSERT_TRUE(testsupport::spinUntil([chooser] { return chooser->loadCount() > 0; }));
  for (int row = 0; row < chooser->rows().size(); ++row) {
    const auto entry = chooser->getObjectByRow(row);
    // Takes every third row, so ticked and plain rows appear side by side. Headers have no entry
    // and are passed over. Rows 0 and 3 are the hideout and group 31, which is listed again under
    // the groups.
    if (entry && row % 3 == 0) chooser->selectedContactsAddObj(*entry);
  }
  // The entries were added in code and not by a click, so the table is refreshed before the
  // snapshot.
  chooser->reloadAllTable();
  testsupport::saveSnapshot(&window, QStringLiteral("chooser_forward_selected"));

  // A single Arabic letter, found in the name of the contact "rtl", so the filtered list is not
  // empty.
  chooser->searchField()->setText(QStringLiteral("م"));
  testsupport::saveSnapshot(&window, QStringLiteral("chooser_forward_filtered"));
  EXPECT_FALSE(chooser->searchResults().contacts.isEmpty());
}

}  // namespace
