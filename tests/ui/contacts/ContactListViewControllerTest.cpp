// The contact list driven offscreen on a real account database: its first load and sections,
// header clicks, item clicks, the hideout entry, the search field, the plus menu, the reload
// triggers, and a rendering of the tab.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ContactListTestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using contactlisttest::Group;
using contactlisttest::Person;
using namespace contactlist;

// Drives a real list through its widgets. Loads finish asynchronously, so each test waits on the
// load generation instead of reading rows straight after a trigger.
class ContactListViewTest : public contactlisttest::ContactListTest {
 protected:
  void TearDown() override {
    // The list goes before the base fixture takes down the account environment it was built on.
    list.reset();
    contactlisttest::ContactListTest::TearDown();
  }

  // Shows the list (its first appearance loads) and waits for the load.
  void open() {
    // Showing the list loads only when this flag is up, as ReloadTriggers checks, so a first load
    // has to be asked for here.
    DataBaseManager::instance().setContactDataUpdate(true);
    list = std::make_unique<ContactListViewController>();
    // The list is also the context object of the connection, so the connection ends with it.
    QObject::connect(list.get(), &ContactListViewController::objectDidSelect, list.get(),
                     [this](const Item& item) { selected << item; });
    list->resize(320, 720);
    list->show();
    // A new list stands at generation 0, so any applied load ends the wait.
    waitForLoad(0);
  }
  // Waits for a load newer than the generation passed in. A caller must read that generation
  // before it triggers the reload, or the load may already be counted and the wait runs out. On a
  // timeout the assertion marks the test failed but leaves only this helper.
  void waitForLoad(quint64 after) {
    ASSERT_TRUE(testsupport::spinUntil([&] { return list->appliedLoadGeneration() > after; }));
  }
  void clickRow(int row) {
    QWidget* viewport = list->tableView()->viewport();
    // visualRect answers in viewport coordinates, which is why the click is sent to the viewport
    // and not to the table itself.
    const QRect rect = list->tableView()->visualRect(list->tableView()->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid()) << row;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
  }
  // Finds the header row of a section, or -1 when the section has no header. Opening or closing a
  // section shifts the rows below it, so callers look the row up again before each click.
  int rowOfHeader(int key) {
    for (int i = 0; i < list->rows().size(); ++i)
      if (list->rows()[i].header && list->rows()[i].sectionKey == key) return i;
    return -1;
  }

  std::unique_ptr<ContactListViewController> list;
  QList<Item> selected;
};

// Only the contact confirmed a minute ago falls under New added; the other two have no confirm
// date. That section is open and gives a header and one row, while the closed official groups and
// contacts give a header each: 2 + 1 + 1 = 4 rows.
TEST_F(ContactListViewTest, FirstLoadOpensOnlyNewAddedAndHeadersCountClosedSections) {
  const double t = contactlisttest::now();
  addPerson({QStringLiteral("old1")});
  addPerson({QStringLiteral("old2")});
  addPerson({QStringLiteral("fresh"), true, false, false, t - 60});
  addGroup({QStringLiteral("O1"), 1, 0, 1});
  addGroup({QStringLiteral("O2"), 1, 0, 1});
  addGroup({QStringLiteral("O3"), 1, 0, 1});
  open();
  const QList<Row>& rows = list->rows();
  // New added: header and its one row; official groups and contacts: headers only.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].sectionKey, kNewAddedKey);
  EXPECT_FALSE(rows[1].header);
  EXPECT_EQ(rows[2].sectionKey, kOfficialGroupKey);
  EXPECT_EQ(list->headerTextForRow(2),
            foundation::localized(QStringLiteral("Official Groups")) + QStringLiteral(" (3)"));
  EXPECT_EQ(rows[3].sectionKey, kContactKey);
  // All three friends are counted here, the fresh one included, although it is also listed under
  // New added.
  EXPECT_TRUE(list->headerTextForRow(3).contains(QStringLiteral("3")));
  EXPECT_TRUE(list->collapsedSections().contains(kNoSectionKey));
  EXPECT_EQ(list->tableView()->rowHeight(0), ContactListViewController::kHeaderRowHeight);
  EXPECT_EQ(list->tableView()->rowHeight(1), ContactListViewController::kItemRowHeight);
  testsupport::saveSnapshot(list.get(), QStringLiteral("contact_list_sections"));
}

// A header row shows its title in the status colour and the chevron picture of its state: down
// while the section is closed, up while it is open, 32 points in from the right edge.
TEST_F(ContactListViewTest, SectionHeadersShowTheirTitleInTheStatusColourAndTheChevronOfTheirState) {
  const double t = contactlisttest::now();
  addPerson({QStringLiteral("c1")});
  addPerson({QStringLiteral("fresh"), true, false, false, t - 60});
  // The whole check runs once per language, with a new list each time, so the headers are also
  // drawn with Thai titles.
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("th")}) {
    BundleEx::setLanguage(code);
    open();
    // The grabbed picture is read at widget coordinates below, which fits a device pixel ratio of
    // 1.
    const QImage shot = list->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (const int key : {kNewAddedKey, kContactKey}) {
      const int row = rowOfHeader(key);
      ASSERT_GE(row, 0) << key;
      const bool collapsed = list->collapsedSections().contains(key);
      // After a first load New added is open and contacts are closed, so one pass of the loop
      // covers both chevrons.
      EXPECT_EQ(collapsed, key == kContactKey);
      // Moves the row from viewport coordinates into those of the list, which the grabbed picture
      // uses.
      const QRect rect = list->tableView()
                             ->visualRect(list->tableView()->model()->index(row, 0))
                             .translated(list->tableView()->viewport()->mapTo(list.get(), QPoint(0, 0)));
      // The picture is 16 wide and starts 32 before the right edge, so 16 stay free beside it: in
      // a row from 0 to 320 it covers 288 to 303. Vertically it is centred in the row.
      const QRect chevron(rect.x() + rect.width() - 32, rect.y() + (rect.height() - 16) / 2, 16, 16);
      // What the chevron picture looks like on the row's own background.
      QImage expected(chevron.size(), QImage::Format_ARGB32);
      // The background is sampled 4 pixels left of the chevron, so the half-transparent edges of
      // the picture blend with the same colour in both images.
      expected.fill(shot.pixelColor(chevron.left() - 4, chevron.top()));
      QPainter painter(&expected);
      painter.drawImage(
          QRect(QPoint(0, 0), chevron.size()),
          StyleUtil::getImageByName(collapsed ? QStringLiteral("icon_chevron_down_secondary_regular_16_light")
                                              : QStringLiteral("icon_chevron_up_secondary_regular_16_light")));
      painter.end();
      // The largest difference of a single colour channel over all 256 pixels. Up to 24 is
      // accepted, so small rendering differences pass while the wrong chevron or a shifted one
      // should not.
      int worst = 0;
      for (int y = 0; y < chevron.height(); ++y)
        for (int x = 0; x < chevron.width(); ++x) {
          const QColor a = shot.pixelColor(chevron.x() + x, chevron.y() + y), b = expected.pixelColor(x, y);
          worst = std::max(
              {worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
      EXPECT_LE(worst, 24) << code.toStdString() << " section " << key << (collapsed ? " closed" : " open");
      // The title's fullest ink is the status colour.
      const QColor back = shot.pixelColor(rect.x() + 4, rect.center().y());
      // Smoothed text is paler at its edges, so the darkest pixel found comes closest to the
      // colour the title was drawn in. The search starts from the background colour and stops 8
      // pixels before the chevron, whose own ink must not count.
      QColor ink = back;
      for (int y = rect.top() + 2; y < rect.bottom(); ++y)
        for (int x = rect.x() + 16; x < chevron.left() - 8; ++x) {
          const QColor c = shot.pixelColor(x, y);
          if (c.lightness() < ink.lightness()) ink = c;
        }
      const QColor status = StyleUtil::colorWithHex(QStringLiteral("6C708C"));
      // Here the limit of 24 is for the three channel differences added together, not for each one
      // as with the chevron.
      EXPECT_LE(std::abs(ink.red() - status.red()) + std::abs(ink.green() - status.green()) +
                    std::abs(ink.blue() - status.blue()),
                24)
          << code.toStdString() << " section " << key << " ink " << ink.name().toStdString();
    }
    testsupport::saveSnapshot(list.get(), QStringLiteral("contact_list_headers-") + code);
    // The next round has to build its list after the language has changed.
    list.reset();
  }
  // The language is set outside the list and outlives it, so it is put back for the tests that
  // follow.
  BundleEx::setLanguage(QStringLiteral("en"));
}

// Two contacts give two closed sections, because the leading @ puts one under bots. Opening
// contacts adds its single row, 2 to 3, and leaves bots closed; the second click returns to 2. A
// header click neither selects a table row nor reports an item.
TEST_F(ContactListViewTest, HeaderClicksToggleOneSectionAndTheTableKeepsNoSelection) {
  addPerson({QStringLiteral("c1")});
  addPerson({QStringLiteral("@bot")});
  open();
  ASSERT_EQ(list->rows().size(), 2);  // bots and contacts, both closed
  clickRow(rowOfHeader(kContactKey));
  EXPECT_FALSE(list->collapsedSections().contains(kContactKey));
  EXPECT_TRUE(list->collapsedSections().contains(kBotKey));
  EXPECT_EQ(list->rows().size(), 3);
  EXPECT_TRUE(list->tableView()->selectionModel()->selectedRows().isEmpty());
  EXPECT_TRUE(selected.isEmpty());
  testsupport::saveSnapshot(list.get(), QStringLiteral("contact_list_open_contacts"));
  clickRow(rowOfHeader(kContactKey));
  EXPECT_TRUE(list->collapsedSections().contains(kContactKey));
  EXPECT_EQ(list->rows().size(), 2);
}

// The table keeps no selected row, so a second click on the same contact is not swallowed as an
// unchanged selection.
TEST_F(ContactListViewTest, ClickingTheSameContactTwiceReachesTheDelegateBothTimes) {
  const qint64 id = addPerson({QStringLiteral("twice")});
  open();
  clickRow(rowOfHeader(kContactKey));
  // The row right below an open header is the first item of its section, here the only contact.
  clickRow(rowOfHeader(kContactKey) + 1);
  clickRow(rowOfHeader(kContactKey) + 1);
  ASSERT_EQ(selected.size(), 2);
  for (const Item& item : selected) {
    ASSERT_TRUE(std::holds_alternative<ContactPtr>(item));
    EXPECT_EQ(std::get<ContactPtr>(item)->contactId(), id);
  }
  // Choosing again after the list remembered an item: another item is told, the same is not.
  list->setSelectOjbect(selected.first());
  list->setSelectOjbect(selected.first());
  // Still 2: the clicked contact is already the remembered one, so setting it from code reports
  // nothing, while a click reports each time.
  EXPECT_EQ(selected.size(), 2);
  list->deselectAllItem();
  EXPECT_TRUE(itemIsNull(list->selectOjbect()));
}

// No contact is added here, yet the hideout is present after the load. Its button reports it
// through the same signal as a clicked row, so a receiver needs no separate path for it.
TEST_F(ContactListViewTest, TheHideoutEntryChoosesTheHideout) {
  open();
  ASSERT_TRUE(list->secretBaseContact());
  QTest::mouseClick(list->sbButton(), Qt::LeftButton);
  ASSERT_EQ(selected.size(), 1);
  // The hideout's account name is a fixed prefix followed by the name of the signed-in account.
  EXPECT_EQ(std::get<ContactPtr>(selected.first())->accountName, QStringLiteral("#secretbase_") + accountName);
  EXPECT_EQ(list->sbLabel()->text(), foundation::localized(QStringLiteral("Personal hideout")));
}

TEST_F(ContactListViewTest, SearchTextGoesToTheDelegateEscCancelsAndReturnDoesNothing) {
  open();
  QStringList texts;
  int cancels = 0;
  QObject::connect(list.get(), &ContactListViewController::onContactListSearchTextChange, list.get(),
                   [&](const QString& text) { texts << text; });
  QObject::connect(list.get(), &ContactListViewController::onContactListSearchCancelButton, list.get(),
                   [&] { ++cancels; });
  // Keys are sent one at a time, so the text is reported after each of them and not once at the
  // end.
  QTest::keyClicks(list->searchTextField(), QStringLiteral("ab"));
  EXPECT_EQ(texts, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
  EXPECT_FALSE(list->cancelSearchBtn()->isHidden());
  QTest::keyClick(list->searchTextField(), Qt::Key_Return);
  EXPECT_EQ(list->searchTextField()->text(), QStringLiteral("ab"));
  EXPECT_EQ(cancels, 0);
  // Esc empties the field and hides the cancel button, and this is told as one cancel. It sends no
  // report of the emptied text, so the count of texts stays at two.
  QTest::keyClick(list->searchTextField(), Qt::Key_Escape);
  EXPECT_TRUE(list->searchTextField()->text().isEmpty());
  EXPECT_TRUE(list->cancelSearchBtn()->isHidden());
  EXPECT_EQ(cancels, 1);
  // The list never filters its own rows.
  EXPECT_EQ(texts.size(), 2);
}

TEST_F(ContactListViewTest, PlusMenuLeavesOutSecretChatsWhenTheyAreSwitchedOff) {
  open();
  // Both settings are tried on the same list. The menu is built anew by each call, so a change of
  // the setting shows in the next menu without a reload.
  for (bool disable : {false, true}) {
    list->setDisableSB(disable);
    // The caller owns the returned menu, and it must live until its action titles have been read.
    std::unique_ptr<QMenu> menu(list->createPlusMenu());
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    QStringList expected{foundation::localized(QStringLiteral("title_add_contact")),
                         foundation::localized(QStringLiteral("title_create_group"))};
    if (!disable) expected << foundation::localized(QStringLiteral("Create Secret Chat"));
    expected << foundation::localized(QStringLiteral("Create temporary group"));
    EXPECT_EQ(titles, expected) << "disableSB " << disable;
  }
}

// Walks one list through what does and does not reload it. Each step compares with the generation
// noted before it, so the order of the steps matters and last has to be refreshed after every load
// that is expected.
TEST_F(ContactListViewTest, ReloadTriggers) {
  open();
  quint64 last = list->appliedLoadGeneration();
  // A contact change while on screen reloads.
  addPerson({QStringLiteral("later")});
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification);
  waitForLoad(last);
  last = list->appliedLoadGeneration();
  EXPECT_TRUE(list->collapsedSections().contains(kContactKey));
  // The list was opened on an empty account, so the added contact brings the first section. It has
  // no confirm date and therefore gets no New added header above it.
  ASSERT_EQ(rowOfHeader(kContactKey), 0);

  // A room change of a group reloads; other updates do not.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, {},
      {{engine::hub::kTypeKey, 4}, {engine::hub::kChatKey, QVariant::fromValue(std::make_shared<Contact>())}});
  // Type 4 with a contact and type 3 with a group each meet just one half of the condition. Only
  // type 4 together with a group, posted further down, reloads.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, {},
      {{engine::hub::kTypeKey, 3}, {engine::hub::kChatKey, QVariant::fromValue(std::make_shared<GroupInfo>())}});
  // The condition is never true, so this waits out its full limit and gives an unwanted load time
  // to show up before the generation is compared.
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(list->appliedLoadGeneration(), last);
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, {},
      {{engine::hub::kTypeKey, 4}, {engine::hub::kChatKey, QVariant::fromValue(std::make_shared<GroupInfo>())}});
  waitForLoad(last);
  last = list->appliedLoadGeneration();

  // Off screen the contact notification is not followed; coming back, a new friend opens New
  // added, and the lists reload only because the records changed.
  list->hide();
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification);
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(list->appliedLoadGeneration(), last);
  // With the new-friend flag up and the contact flag down, appearing has to open New added without
  // loading anything, which keeps the two flags apart.
  DataBaseManager::instance().setNewFriendUpdate(true);
  DataBaseManager::instance().setContactDataUpdate(false);
  list->show();
  EXPECT_FALSE(list->collapsedSections().contains(kNewAddedKey));
  // Appearing uses the flag up, so the same new friend does not open the section again on a later
  // return.
  EXPECT_FALSE(DataBaseManager::instance().newFriendUpdate());
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(list->appliedLoadGeneration(), last);
  DataBaseManager::instance().setContactDataUpdate(true);
  // The flag is looked at when the list appears, so raising it on a visible list needs a hide and
  // a show to take effect.
  list->hide();
  list->show();
  waitForLoad(last);
  // The reload has taken the flag down again; left up, it would cause another load at every return
  // to the tab.
  EXPECT_FALSE(DataBaseManager::instance().contactDataUpdate());
}

}  // namespace
