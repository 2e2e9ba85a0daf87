// The chat list view controller driven offscreen on a real account database: its menus, the
// empty-list view, the search field, clicks and selection, the filter switch and the tag picker.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "ChatListViewTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/SelectTagView.h"
#include "ui/chatlist/SelectTagViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ShortcutKeyUtil.h"

namespace {

using chatlistviewtest::ChatListViewTest;

// The notifications of some names posted while it lives, in order.
class Posted {
 public:
  // One observer is registered for each name and all of them append to the same list, so all()
  // gives the posts in the order they came, across names, not grouped by name.
  explicit Posted(const QStringList& names) {
    for (const QString& name : names) {
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(name, {}, nullptr,
                                                                           [this](const platform::Notification& n) {
                                                                             // The list is shared between the observer callbacks
                                                                             // and all(), so both take the lock and a post from
                                                                             // another thread cannot meet a read halfway.
                                                                             std::lock_guard lock(mutex_);
                                                                             posts_.append(n);
                                                                           });
    }
  }
  // The callbacks capture this, so they are taken off in the destructor body, which runs before
  // the list and the mutex are destroyed.
  ~Posted() {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  }
  // The caller gets a copy made under the lock and can walk it without holding the lock while
  // further posts are appended.
  QList<platform::Notification> all() {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  QList<platform::NotificationCenter::ObserverToken> tokens_;
  std::mutex mutex_;
  QList<platform::Notification> posts_;
};

// The rows of a list view painted while it lives: every paint event's region, as rows.
class PaintedRows : public QObject {
 public:
  // An item view paints its rows on the viewport, so the filter has to sit there; on the view
  // itself it would miss them.
  explicit PaintedRows(QAbstractItemView* view) : view_(view) { view_->viewport()->installEventFilter(this); }
  // The guarded pointer turns null when the view is destroyed first, so the recorder may outlive
  // the view.
  ~PaintedRows() override {
    if (view_) view_->viewport()->removeEventFilter(this);
  }
  QSet<int> rows() const { return rows_; }
  int paints() const { return paints_; }
  void clear() {
    rows_.clear();
    paints_ = 0;
  }

 protected:
  // Notes the rows touched by a paint event and returns false, so the view still gets the event
  // and paints as usual. Rows add up over several events until clear() is called: one paint of row
  // 1 and another of row 3 give {1, 3}.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_->viewport() && event->type() == QEvent::Paint) {
      ++paints_;
      // The region is used, not its bounding rectangle: if rows 1 and 3 are updated in one event,
      // the bounding rectangle would also cover row 2 and count it wrongly.
      const QRegion region = static_cast<QPaintEvent*>(event)->region();
      for (int row = 0; row < view_->model()->rowCount(); ++row)
        if (region.intersects(view_->visualRect(view_->model()->index(row, 0)))) rows_.insert(row);
    }
    return false;
  }

 private:
  QPointer<QAbstractItemView> view_;
  QSet<int> rows_;
  int paints_ = 0;
};

QStringList titles(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions()) out << action->text();
  return out;
}

// Expected labels go through the same lookup as the labels on screen, so the tests do not depend
// on the language in use.
QString tr(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

TEST_F(ChatListViewTest, AddMenuOffersSecretChatsOnlyWhereTheEditionHasThem) {
  struct Case {
    bool disableSB;
    QStringList expected;
  };
  const Case cases[] = {
      {false,
       {tr("title_add_contact"), tr("title_create_group"), tr("Create Secret Chat"), tr("Create temporary group")}},
      {true, {tr("title_add_contact"), tr("title_create_group"), tr("Create temporary group")}},
  };
  for (const Case& c : cases) {
    chatlist::ChatListOptions options;
    options.disableSB = c.disableSB;
    makeController(&options);
    // The menu belongs to the caller here, and the smart pointer deletes it at the end of each
    // case.
    std::unique_ptr<QMenu> menu(controller->createAddMenu());
    EXPECT_EQ(titles(menu.get()), c.expected) << "disableSB " << c.disableSB;

    // The recorder starts after the menu is built and before an action is triggered, so what it
    // holds comes from the actions.
    Posted posted({foundation::kPopupAddContactNotification, foundation::kPopupCreateGroupNotification,
                   foundation::kPopupCreateAnonymousGroupNotification});
    // Actions are triggered in menu order, which lets the comparison below check which entry posts
    // what, not just the set of posts.
    for (QAction* action : menu->actions()) action->trigger();
    const QList<platform::Notification> posts = posted.all();
    QStringList seen;
    for (const platform::Notification& n : posts) {
      EXPECT_FALSE(n.object.isValid());
      // Name and type are joined by a blank. A post that carries no type gives an empty string, so
      // its text ends in the blank, as in "MainVCPopupAddContactVC " below.
      seen << n.name + QLatin1Char(' ') + n.userInfo.value(QStringLiteral("type")).toString();
    }
    QStringList expected{QStringLiteral("MainVCPopupAddContactVC "), QStringLiteral("MainVCPopupCreateGroupVC normal")};
    // The secret chat entry comes third in the menu, so its post belongs between the "normal" and
    // the "temp" group: four posts with disableSB false, three with it true.
    if (!c.disableSB) expected << QStringLiteral("MainVCPopupCreateAnonymousGroupVC ");
    expected << QStringLiteral("MainVCPopupCreateGroupVC temp");
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(ChatListViewTest, AnEmptyListShowsTheEmptyViewAndDisablesTheMoreMenu) {
  makeController();
  EXPECT_TRUE(controller->dataSource().isEmpty());
  EXPECT_TRUE(controller->welcomeView()->isVisible());
  EXPECT_EQ(controller->welcomeLabel1()->text(), tr("msg_empty_chat1"));
  std::unique_ptr<QMenu> menu(controller->createMoreMenu());
  // The count is asserted because the lines below index the actions directly.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(titles(menu.get()), (QStringList{tr("Edit chat list"), tr("Read chat list")}));
  EXPECT_FALSE(menu->actions().at(0)->isEnabled());
  EXPECT_FALSE(menu->actions().at(1)->isEnabled());
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_empty"));

  // Rows without unread messages: editing yes, marking read no; an unread row enables both.
  addChat(QStringLiteral("amy"), 1700000100);
  DataBaseManager::instance().setChatRoomDataUpdate(true);
  platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  // Rows are loaded away from the main thread, so the list has to settle before it is compared.
  settle();
  ASSERT_EQ(shownNames(), QStringList{QStringLiteral("amy")});
  EXPECT_FALSE(controller->welcomeView()->isVisible());
  // The menu is created anew after each change of the rows, so the enabled states checked are
  // those for the current list.
  menu.reset(controller->createMoreMenu());
  EXPECT_TRUE(menu->actions().at(0)->isEnabled());
  EXPECT_FALSE(menu->actions().at(1)->isEnabled());

  // The third argument gives ben two unread messages. His time is 100 later than amy's, so he is
  // listed above her.
  addChat(QStringLiteral("ben"), 1700000200, 2);
  platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  settle();
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("ben"), QStringLiteral("amy")}));
  menu.reset(controller->createMoreMenu());
  EXPECT_TRUE(menu->actions().at(1)->isEnabled());
}

TEST_F(ChatListViewTest, SearchFieldEscapeCancelsReturnDoesNothing) {
  addChat(QStringLiteral("amy"), 1700000100);
  makeController();
  QSignalSpy textChanges(controller.get(), &ChatListViewController::onChatListSearchTextChange);
  QSignalSpy cancels(controller.get(), &ChatListViewController::onChatListSearchCancelButton);
  QLineEdit* field = controller->searchTextField();
  // Esc belongs to the field (it cancels the search), not to the window.
  EXPECT_TRUE(ShortcutKeyUtil::fieldTakesEsc(field));
  // isHidden() tells the button's own state, while isVisible() would also depend on its parents
  // being shown.
  EXPECT_TRUE(controller->cancelSearchBtn()->isHidden());

  QTest::keyClicks(field, QStringLiteral("am"));
  // Each typed character gives one signal, so "am" gives two, the last one carrying the whole
  // text.
  ASSERT_EQ(textChanges.size(), 2);
  EXPECT_EQ(textChanges.last().at(0).toString(), QStringLiteral("am"));
  EXPECT_FALSE(controller->cancelSearchBtn()->isHidden());

  // Return must leave the text, both signal counts and the clear button as they were after typing.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), QStringLiteral("am"));
  EXPECT_EQ(textChanges.size(), 2);
  EXPECT_EQ(cancels.size(), 0);
  EXPECT_FALSE(controller->cancelSearchBtn()->isHidden());

  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(field->text(), QString());
  EXPECT_TRUE(controller->cancelSearchBtn()->isHidden());
  // One press of Escape must give exactly one cancel signal, although it also empties the field.
  EXPECT_EQ(cancels.size(), 1);
  EXPECT_FALSE(controller->searching());

  // Deleting the last character shows the clear button no more.
  QTest::keyClicks(field, QStringLiteral("x"));
  EXPECT_FALSE(controller->cancelSearchBtn()->isHidden());
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_TRUE(controller->cancelSearchBtn()->isHidden());
  EXPECT_EQ(textChanges.last().at(0).toString(), QString());
}

TEST_F(ChatListViewTest, SearchFilterMatchesTheShownNameWhateverTheCase) {
  addChat(QStringLiteral("amy"), 1700000100);
  addChat(QStringLiteral("ben"), 1700000200);
  addChat(QStringLiteral("Tammy"), 1700000300);
  addGroup(801, QStringLiteral("Amazing group"), 1700000050);
  makeController();
  ASSERT_EQ(shownNames().size(), 4);
  // Rows run from newest to oldest: Tammy, ben, amy, #801. Row 1 is ben, whose name does not hold
  // "am", so a chat that the search filters out is the one selected beforehand.
  clickRow(1);
  ASSERT_FALSE(chatlist::rowIsNull(controller->selectRoom()));

  // The contacts' shown names are their display names ("<name>-display"); typing filters at once.
  QTest::keyClicks(controller->searchTextField(), QStringLiteral("AM"));
  EXPECT_TRUE(controller->searching());
  // "AM" is found in "Tammy-display", "amy-display" and "Amazing group" but not in "ben-display".
  // The matches keep the time order: 300, 100, 50.
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Tammy"), QStringLiteral("amy"), QStringLiteral("#801")}));
  EXPECT_TRUE(chatlist::rowIsNull(controller->selectRoom())) << "searching forgets the shown chat";
  EXPECT_TRUE(controller->noResultLabel()->isHidden());
  // Pending events are worked off first, so the picture shows the filtered list and not a
  // half-updated one.
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_searching"));

  // A command on an emptied field brings every row back.
  controller->searchTextField()->selectAll();
  QTest::keyClick(controller->searchTextField(), Qt::Key_Backspace);
  EXPECT_FALSE(controller->searching());
  EXPECT_EQ(shownNames().size(), 4);
}

// A row shows the contact's remark, else its display name, else its account name, and the search
// matches exactly that name; a search that finds nothing says so.
TEST_F(ChatListViewTest, SearchFindsTheNameTheRowShowsAndSaysWhenNothingMatches) {
  addChat(QStringLiteral("bob"), 1700000100);
  addChat(QStringLiteral("carol"), 1700000200);
  addChat(QStringLiteral("dave"), 1700000300);
  // The names are changed before the controller is made, so its first load already reads them. An
  // assertion failing inside the lambda leaves just the lambda; the test is marked failed but runs
  // on.
  inDB([](database::Connection& db) {
    // bob has no name of his own; carol carries a remark; dave's display name holds "bob".
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = NULL WHERE account_name = 'bob'")));
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("UPDATE Contact SET edit_display_name = 'The Boss' WHERE account_name = 'carol'")));
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = 'Bobby D' WHERE account_name = 'dave'")));
  });
  addGroup(802, QStringLiteral("Bobsleigh team"), 1700000050);
  makeController();
  ASSERT_EQ(shownNames().size(), 4);
  QLineEdit* field = controller->searchTextField();

  struct Case {
    QString typed;
    QStringList rows;
  };
  // The shown names are "Bobby D" for dave, "The Boss" for carol, "bob" for bob and "Bobsleigh
  // team" for the group. So "bob" finds three rows, newest first, and skips carol, since "Boss"
  // has no "bob" in it.
  const std::vector<Case> cases = {
      {QStringLiteral("bob"), {QStringLiteral("dave"), QStringLiteral("bob"), QStringLiteral("#802")}},
      {QStringLiteral("BOSS"), {QStringLiteral("carol")}},
      // The account name is not searched when the row shows another name.
      {QStringLiteral("carol"), {}},
      {QStringLiteral("dave"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Each case starts from an empty field, otherwise the new text would be added to that of the
    // case before. For the first case the field is already empty and Backspace changes nothing.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(shownNames(), c.rows);
    // The label must be hidden exactly when there are rows, so both directions are checked by one
    // comparison.
    EXPECT_EQ(controller->noResultLabel()->isHidden(), !c.rows.isEmpty());
  }

  // The rows show the names the search matched.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, QStringLiteral("o"));
  QStringList painted;
  for (const chatlist::ChatListRow& row : controller->model()->rows()) {
    // All four names hold an "o", but a group's row has no room and is skipped, which is why three
    // names are expected below.
    if (!chatlist::rowRoom(row)) continue;
    ChatTableCellView cell;
    // The cell is filled from the model's own row data, so this compares the name the cell would
    // show with the name the search matched, without painting the list.
    cell.setData(row, false);
    painted << cell.nameText();
  }
  EXPECT_EQ(painted, (QStringList{QStringLiteral("Bobby D"), QStringLiteral("The Boss"), QStringLiteral("bob")}));

  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, QStringLiteral("zzz"));
  ASSERT_TRUE(shownNames().isEmpty());
  EXPECT_FALSE(controller->noResultLabel()->isHidden());
  EXPECT_EQ(controller->noResultLabel()->text(), foundation::localized(QStringLiteral("No Search Results")));
  // A search without results is not an empty chat list: the account still has four rows, so the
  // empty-list view must stay hidden.
  EXPECT_TRUE(controller->welcomeView()->isHidden());
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_search_no_results"));

  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(controller->noResultLabel()->isHidden());
  EXPECT_EQ(shownNames().size(), 4);
}

TEST_F(ChatListViewTest, ClicksSelectAndTellTheMainWindowKeysDoNothing) {
  addChat(QStringLiteral("amy"), 1700000100);
  addChat(QStringLiteral("ben"), 1700000200);
  addChat(QStringLiteral("cat"), 1700000300);
  makeController();
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("cat"), QStringLiteral("ben"), QStringLiteral("amy")}));
  QSignalSpy selects(controller.get(), &ChatListViewController::chatroomOrGroupDidSelect);
  QSignalSpy opens(controller.get(), &ChatListViewController::openInNewWindow);

  clickRow(1);
  ASSERT_EQ(selects.size(), 1);
  // The first index picks the emission, the second its argument; the row travels inside a
  // QVariant.
  EXPECT_EQ(nameOf(selects.at(0).at(0).value<chatlist::ChatListRow>()), QStringLiteral("ben"));
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_EQ(nameOf(controller->selectRoom()), QStringLiteral("ben"));

  // The chat already shown is told again.
  clickRow(1);
  ASSERT_EQ(selects.size(), 2);
  EXPECT_EQ(nameOf(selects.at(1).at(0).value<chatlist::ChatListRow>()), QStringLiteral("ben"));

  // Empty space below the rows does nothing.
  const QRect last = controller->tableView()->visualRect(controller->model()->index(2));
  // The point is 40 pixels below the last row but still in the viewport's column of rows, so it
  // meets no index.
  QTest::mouseClick(controller->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(last.center().x(), last.bottom() + 40));
  EXPECT_EQ(selects.size(), 2);
  EXPECT_EQ(selectedRow(), 1);

  // Keys never move the selection.
  controller->tableView()->setFocus();
  // A standard item view moves its current row on the arrow, Home, End and paging keys, and jumps
  // to a matching row on a letter. Starting from row 1 of three, there is room to move both up and
  // down, so a move would be noticed.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_A}) {
    QTest::keyClick(controller->tableView(), key);
    EXPECT_EQ(selectedRow(), 1) << key;
  }
  EXPECT_EQ(selects.size(), 2);

  // A double click opens the chat in a window of its own.
  QTest::mouseDClick(controller->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCenter(2));
  ASSERT_EQ(opens.size(), 1);
  EXPECT_EQ(nameOf(opens.at(0).at(0).value<chatlist::ChatListRow>()), QStringLiteral("amy"));
  EXPECT_TRUE(opens.at(0).at(1).toBool());

  // The main window deselects without being told back.
  const int told = static_cast<int>(selects.size());
  controller->deselectAllItem();
  EXPECT_EQ(selectedRow(), -1);
  EXPECT_TRUE(chatlist::rowIsNull(controller->selectRoom()));
  EXPECT_EQ(selects.size(), told);
}

TEST_F(ChatListViewTest, TheShownChatIsSelectedAgainAfterAReloadWithoutTellingAgain) {
  addChat(QStringLiteral("amy"), 1700000100);
  addChat(QStringLiteral("ben"), 1700000200);
  makeController();
  QSignalSpy selects(controller.get(), &ChatListViewController::chatroomOrGroupDidSelect);
  // ben is newer and stands in row 0, so row 1 is amy.
  clickRow(1);
  ASSERT_EQ(nameOf(controller->selectRoom()), QStringLiteral("amy"));
  ASSERT_EQ(selects.size(), 1);

  // A newer chat arrives on top: amy moves down and stays selected.
  addChat(QStringLiteral("cat"), 1700000300, 1);
  platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  settle();
  ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("cat"), QStringLiteral("ben"), QStringLiteral("amy")}));
  // The selection follows the chat and not the row number: with cat above, amy has moved from row
  // 1 to row 2. Keeping the number would have selected ben.
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(nameOf(controller->selectRoom()), QStringLiteral("amy"));
  EXPECT_EQ(selects.size(), 1) << "the reselection tells nobody";

  // Hidden and shown again (the main window switching tabs): still selected, still silent.
  controller->hide();
  controller->show();
  settle();
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(selects.size(), 1);

  // The main window's scroll request reaches the first unread row.
  controller->scrollToUnread();
  // cat, with one unread message, is the first unread row and stands at index 0. It is enough that
  // a part of it lies within the viewport.
  EXPECT_TRUE(controller->tableView()->viewport()->rect().intersects(
      controller->tableView()->visualRect(controller->model()->index(0))));
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_rows_with_badges"));
}

TEST_F(ChatListViewTest, AChangedSelectionRepaintsOnlyTheRowsItChanged) {
  // The times rise by 100 from peer0 to peer5 and the newest comes first, so row 0 is peer5 and
  // row 5 is peer0.
  for (int i = 0; i < 6; ++i) addChat(QStringLiteral("peer%1").arg(i), 1700000100 + i * 100);
  makeController();
  ASSERT_EQ(controller->model()->rowCount(), 6);
  auto* table = controller->tableView();
  // Nothing under the pointer: a click's hover repaints only the clicked row, as its selection does.
  QTest::mouseMove(table->viewport(), QPoint(1, table->viewport()->height() - 1));
  ASSERT_TRUE(testsupport::drain());
  // Recording begins after the events are drained, so the paints of the first showing do not
  // count.
  PaintedRows painted(table);
  // Index 4 counts from zero, so this is peer1, in the fifth row. The row is kept as a value
  // because the step below asks for a chat and not for a position.
  const chatlist::ChatListRow fourth = controller->model()->rows().at(4);

  struct Step {
    const char* what;
    std::function<void()> act;
    int selected;
    QSet<int> repainted;
  };
  // The steps build on each other and cannot be reordered: each starts from the selection the one
  // before left. Going from row 1 to row 3 repaints 1, which loses the highlight, and 3, which
  // gains it; the first click has no old row to repaint.
  const std::vector<Step> steps = {
      {"the first click", [&] { clickRow(1); }, 1, {1}},
      {"a click on another row", [&] { clickRow(3); }, 3, {1, 3}},
      {"the main window showing another chat", [&] { controller->showSelectionOf(fourth); }, 4, {3, 4}},
      {"the main window deselecting", [&] { controller->deselectAllItem(); }, -1, {4}},
  };
  for (const Step& step : steps) {
    painted.clear();
    step.act();
    // A change of selection schedules a paint for later, so the test waits for the first one. The
    // drain after it collects paints that are still to come and would show a row too many.
    ASSERT_TRUE(testsupport::spinUntil([&] { return painted.paints() > 0; })) << step.what;
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(selectedRow(), step.selected) << step.what;
    // The sets must be equal: a repaint of the whole table would give all six rows and fail, even
    // though the selection is right.
    EXPECT_EQ(painted.rows(), step.repainted) << step.what;
  }
}

TEST_F(ChatListViewTest, SwitchingTheFilterSetsLabelOffsetsAndBackButton) {
  addChat(QStringLiteral("amy"), 1700000100);
  addGroup(801, QStringLiteral("Family"), 1700000200);
  // The last argument makes this group a secret chat: it is expected under "Secret Chat" and "All"
  // but not under "title_group".
  addGroup(802, QStringLiteral("Hidden ones"), 1700000300, 1);
  addTag(31, QStringLiteral("Work"), {QStringLiteral("amy")}, {801});
  makeController();
  // Four built-in entries come first (All, Friend, title_group, Secret Chat) and the one tag added
  // above follows at position 4.
  ASSERT_EQ(controller->arrTags().size(), 5);
  EXPECT_EQ(controller->tagButtonLabel()->text(), tr("All"));
  EXPECT_EQ(controller->tagButtonTitleViewLeadingConstrains(), 16);
  EXPECT_TRUE(controller->tagButtonViewBackButton()->isHidden());

  struct Case {
    int position;  // of the entry in arrTags
    QString label;
    int tagIndex;
    int leading;
    bool backShown;
    QStringList rows;
  };
  // "All" comes last because the controller starts there: the label, the offset of 16 and the
  // hidden back button then have to be restored after a real change, not merely left alone.
  const Case cases[] = {
      {1, tr("Friend"), 1, 40, true, {QStringLiteral("amy")}},
      {2, tr("title_group"), 2, 40, true, {QStringLiteral("#801")}},
      {3, tr("Secret Chat"), 3, 40, true, {QStringLiteral("#802")}},
      {4, QStringLiteral("Work"), 4, 40, true, {QStringLiteral("#801"), QStringLiteral("amy")}},
      {0, tr("All"), 0, 16, false, {QStringLiteral("#802"), QStringLiteral("#801"), QStringLiteral("amy")}},
  };
  for (const Case& c : cases) {
    controller->setSelectTagMode(true);
    // The choice is passed as a copied entry, while the checks below read the controller's own
    // arrTags, so the selected mark has to arrive there.
    controller->didSelectTag(chatlist::copyTagModels(controller->arrTags()).at(c.position));
    settle();
    EXPECT_EQ(controller->tagButtonLabel()->text(), c.label);
    EXPECT_EQ(controller->tagIndex(), c.tagIndex);
    EXPECT_EQ(controller->tagButtonTitleViewLeadingConstrains(), c.leading);
    EXPECT_EQ(controller->selectTagButtonLeadingConstraints(), c.leading);
    // The two values above are what the controller reports; this one checks that the view was
    // really moved there.
    EXPECT_EQ(controller->tagButtonTitleView()->x(), c.leading);
    EXPECT_EQ(!controller->tagButtonViewBackButton()->isHidden(), c.backShown);
    EXPECT_FALSE(controller->selectTagMode()) << "choosing closes the picker";
    EXPECT_EQ(shownNames(), c.rows) << c.label.toStdString();
    // The marks are counted as well as located, so an entry left marked from the filter before
    // fails the test.
    int selected = 0;
    for (int i = 0; i < controller->arrTags().size(); ++i) {
      if (controller->arrTags().at(i)->isSelected) {
        ++selected;
        EXPECT_EQ(i, c.tagIndex);
      }
    }
    EXPECT_EQ(selected, 1);
  }

  // The back button returns to "All" from any filter.
  controller->didSelectTag(chatlist::copyTagModels(controller->arrTags()).at(2));
  settle();
  ASSERT_FALSE(controller->tagButtonViewBackButton()->isHidden());
  QTest::mouseClick(controller->tagButtonViewBackButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(controller->tagButtonLabel()->text(), tr("All"));
  EXPECT_EQ(controller->tagIndex(), 0);
  EXPECT_EQ(controller->tagButtonTitleViewLeadingConstrains(), 16);
  EXPECT_TRUE(controller->tagButtonViewBackButton()->isHidden());
  EXPECT_EQ(shownNames().size(), 3);
  // The picker has a list of entries too, which must follow when the filter is changed by the back
  // button and not in the picker.
  EXPECT_TRUE(controller->selectTagViewController()->arrTags().at(0)->isSelected);
}

TEST_F(ChatListViewTest, TheTagPickerOpensFromTheTagButtonAndSwitchesTheFilter) {
  addChat(QStringLiteral("amy"), 1700000100);
  addGroup(801, QStringLiteral("Family"), 1700000200);
  addTag(31, QStringLiteral("Work"), {QStringLiteral("amy")});
  makeController();
  EXPECT_FALSE(controller->selectTagContainer()->isVisible());
  EXPECT_EQ(controller->tagButtonArrowImageName(), QStringLiteral("icon_chatlist_arrowdown"));

  QTest::mouseClick(controller->selectTagButton(), Qt::LeftButton);
  EXPECT_TRUE(controller->selectTagMode());
  EXPECT_TRUE(controller->selectTagContainer()->isVisible());
  EXPECT_EQ(controller->tagButtonArrowImageName(), QStringLiteral("icon_chatlist_arrowup"));
  SelectTagViewController* picker = controller->selectTagViewController();
  ASSERT_TRUE(picker->isVisible());
  EXPECT_TRUE(picker->observesTagChanges());
  QListView* list = picker->myView()->tableView();
  // Four built-in entries and the tag "Work"; the picker lists them in the same order as arrTags,
  // so index 2 below is the groups entry.
  ASSERT_EQ(list->model()->rowCount(), 5);
  testsupport::saveSnapshot(controller.get(), QStringLiteral("ChatList_tag_picker_open"));

  // Choosing "groups" in the picker.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(list->model()->index(2, 0)).center());
  settle();
  EXPECT_FALSE(controller->selectTagMode());
  EXPECT_FALSE(controller->selectTagContainer()->isVisible());
  EXPECT_FALSE(picker->observesTagChanges()) << "the picker listens only while it shows";
  EXPECT_EQ(controller->tagButtonLabel()->text(), tr("title_group"));
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("#801")});

  // Tags changed elsewhere: the entries are rebuilt and the chosen filter stays.
  controller->reloadTagList();
  settle();
  // The rebuilt entries are fetched again from the controller, since entries read before the
  // reload may no longer be the ones in use.
  EXPECT_EQ(controller->tagIndex(), 2);
  EXPECT_TRUE(controller->arrTags().at(2)->isSelected);
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("#801")});

  // Pressing the tag button twice opens and closes the picker.
  QTest::mouseClick(controller->selectTagButton(), Qt::LeftButton);
  EXPECT_TRUE(controller->selectTagMode());
  QTest::mouseClick(controller->selectTagButton(), Qt::LeftButton);
  EXPECT_FALSE(controller->selectTagMode());
  EXPECT_EQ(controller->tagButtonArrowImageName(), QStringLiteral("icon_chatlist_arrowdown"));
}

TEST_F(ChatListViewTest, MainWindowRequestsHideTheTableAndFocusTheSearch) {
  addChat(QStringLiteral("amy"), 1700000100);
  makeController();
  controller->hideTableViewForToolTip(true);
  EXPECT_FALSE(controller->tableView()->isVisible());
  controller->hideTableViewForToolTip(false);
  EXPECT_TRUE(controller->tableView()->isVisible());
  // A widget has the keyboard focus only in the active window, so the window is activated first.
  // Activation can take a while, hence the wait below instead of a direct check.
  controller->activateWindow();
  controller->focusSearchBar();
  EXPECT_TRUE(testsupport::spinUntil([&] { return controller->searchTextField()->hasFocus(); }));
}

// An open menu is a window of its own, so it is looked for among the top-level widgets. Returns
// the first visible one or null; the caller does not own it.
QMenu* visibleMenu() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (menu && menu->isVisible()) return menu;
  }
  return nullptr;
}

TEST_F(ChatListViewTest, ARightClickOnARowShowsItsMenuBelowTheRowsNothing) {
  addChat(QStringLiteral("amy"), 1700000100);
  makeController();
  const QRect row = controller->tableView()->visualRect(controller->model()->index(0));
  QTest::mouseClick(controller->tableView()->viewport(), Qt::RightButton, Qt::NoModifier,
                    QPoint(row.center().x(), row.bottom() + 60));
  // The events are worked off before looking, so a menu that opens with a delay would still be
  // found and fail the check.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(visibleMenu());

  QTest::mouseClick(controller->tableView()->viewport(), Qt::RightButton, Qt::NoModifier, row.center());
  ASSERT_TRUE(testsupport::spinUntil([] { return visibleMenu() != nullptr; }));
  EXPECT_FALSE(visibleMenu()->actions().isEmpty());
  // The menu is closed before the test ends, because an open popup would keep taking the mouse and
  // key input.
  visibleMenu()->close();
  EXPECT_TRUE(chatlist::rowIsNull(controller->selectRoom())) << "a right click selects nothing";
}

}  // namespace

namespace {

// Holds the loader inside the first load newer than the current one, once it built its rows,
// until released; the main thread stays free meanwhile. The hook is taken off before the loader
// goes (forget()) or when the gate goes.
struct LoadGate {
  // The gate has to be made before the load it is to hold is started. With a current generation of
  // 5, a callback for 5 passes through and 6 is the first that can be held.
  explicit LoadGate(chatlist::ChatListLoader& loader) : loader_(&loader) {
    after_ = loader.loadGeneration();
    loader.setAfterLoadForTesting([this](quint64 generation) {
      // The generation is tested first, so an older load does not use up the one hold. The
      // exchange lets a single load through to the waiting part; later ones return at once, so the
      // loader is not stopped again.
      if (generation <= after_ || held_.exchange(true)) return;
      entered_.release();
      released_.acquire();
      // This is the callback's last use of the gate, and the destructor waits for it.
      left_.release();
    });
  }
  // The order matters. The hook goes first, so no further load is caught; then the held one is let
  // go; then its callback is waited for, as it still uses the semaphores. Waiting before releasing
  // would block forever, and so would waiting when no load was held.
  ~LoadGate() {
    forget();
    release();
    if (held_.load()) left_.acquire();
  }
  // Gives up after ten seconds and returns false, so a load that never starts fails the test
  // instead of hanging it.
  bool waitEntered() { return entered_.tryAcquire(1, 10000); }
  void release() {
    // The flag makes repeated calls harmless: a test releases the gate itself and the destructor
    // calls this once more.
    if (!freed_.exchange(true)) released_.release();
  }
  // Once the pointer is null, a second call does nothing, so the destructor does not touch a
  // loader that has been destroyed in the meantime.
  void forget() {
    if (loader_) loader_->setAfterLoadForTesting({});
    loader_ = nullptr;
  }

  chatlist::ChatListLoader* loader_;
  quint64 after_ = 0;
  std::atomic<bool> held_{false};
  std::atomic<bool> freed_{false};
  QSemaphore entered_;
  QSemaphore released_;
  QSemaphore left_;
};

}  // namespace

TEST_F(ChatListViewTest, OnlyTheNewestLoadIsShownWhenFiltersChangeDuringALoad) {
  addChat(QStringLiteral("amy"), 1700000100);
  addGroup(801, QStringLiteral("Family"), 1700000200);
  makeController();
  ASSERT_EQ(controller->arrTags().size(), 4);
  QList<QStringList> shown;
  // The names are noted at every reset of the model, so an outdated list is caught even if the
  // right one replaces it a moment later.
  QObject::connect(controller->model(), &QAbstractItemModel::modelReset, [&] { shown << shownNames(); });

  {
    // The block ends this gate, and with it the hook, before the second gate below installs its
    // own on the same loader.
    LoadGate gate(controller->loader());
    // The groups load has its rows and waits to hand them over; meanwhile Friend is chosen.
    controller->didSelectTag(chatlist::copyTagModels(controller->arrTags()).at(2));
    ASSERT_TRUE(gate.waitEntered());
    // This second choice is made while the groups load is still held, so by the time that load
    // hands over its rows a newer one has been asked for.
    controller->didSelectTag(chatlist::copyTagModels(controller->arrTags()).at(1));
    gate.release();
    settle();
  }
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("amy")});
  EXPECT_EQ(controller->tagButtonLabel()->text(), tr("Friend"));
  for (const QStringList& names : shown)
    EXPECT_NE(names, QStringList{QStringLiteral("#801")}) << "an older list showed";

  // A result that arrives after the controller is gone is dropped.
  {
    LoadGate gate(controller->loader());
    controller->getChatRoomData();
    ASSERT_TRUE(gate.waitEntered());
    // The hook has to come off while the loader still exists; after the reset below, the gate's
    // destructor could no longer reach it.
    gate.forget();
    controller.reset();
    gate.release();
    // A result passed to the main thread after the release is delivered here, with the controller
    // already destroyed, so a delivery that still used it would show up at this point.
    ASSERT_TRUE(testsupport::drain());
  }
}
