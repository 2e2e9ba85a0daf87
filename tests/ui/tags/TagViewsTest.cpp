// The tag views on the offscreen platform with alice signed in and the service emulator: the tag
// list's folds, empty state and delete; the contact tag selection and the conversation tags page
// ticking through the service; the chip's width and the check row's reuse.
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "TagViewsTestSupport.h"
#include "core/api/calls/TagCalls.h"
#include "core/database/ResultSet.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/tags/TagNames.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/tags/ContactTagCollectionViewItem.h"
#include "ui/tags/ContactTagSelectViewController.h"
#include "ui/tags/CreateTagViewController.h"
#include "ui/tags/CreateTagWindow.h"
#include "ui/tags/EditTagViewController.h"
#include "ui/tags/EditTagWindow.h"
#include "ui/tags/GroupTagCellView.h"
#include "ui/tags/TagCheckListView.h"
#include "ui/tags/TagListViewController.h"
#include "ui/tags/TagMemberTable.h"
#include "ui/tags/TagPickerList.h"
#include "ui/tags/conversation/AnonymousGroupTagsViewController.h"

namespace {

using tagtest::kAlice;
using tagtest::TagViewsTest;

TEST_F(TagViewsTest, TheTagListShowsFoldedHeadersThatOpenInPlace) {
  {
    // The empty list lives in its own block, made before any tag is stored and destroyed before
    // the second list, so the two never react to the same notification.
    TagListViewController empty;
    empty.resize(320, 520);
    empty.show();
    loadAndWait(empty);
    EXPECT_FALSE(empty.noDataContainView()->isHidden());
    EXPECT_TRUE(empty.addTagContainView()->isHidden());
    testsupport::saveSnapshot(&empty, QStringLiteral("tag-list-empty"));
    int asked = 0;
    // The lambda counts into a local by reference, so the observer has to be removed before this
    // block ends; a later post would otherwise write to a dead variable.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupCreateTagNotification, {}, {}, [&](const platform::Notification&) { ++asked; });
    QTest::mouseClick(empty.noDataContainView(), Qt::LeftButton, {}, QPoint(20, 20));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(asked, 1);
  }

  storeContact("carol", 31);
  storeContact("dave", 32);
  storeTag(1, "Family", 2);
  // The last argument is the stored member count, which the header prints as it stands: "Family
  // (2)" comes from this 2 and not from counting the member rows below.
  storeTag(2, "work", 0);
  storeMember(1, 31, 1);
  storeMember(1, 32, 1);
  storeMember(1, 99, 1);  // no local contact: no row, the count stays the stored one
  TagListViewController list;
  list.resize(320, 520);
  // The flag belongs to the shared database instance and not to the list, so it is given a known
  // value before the list is shown.
  DataBaseManager::instance().setTagDataUpdate(false);
  list.show();
  QList<QVariant> selected;
  QObject::connect(&list, &TagListViewController::objectDidSelect, [&](const QVariant& v) { selected << v; });
  loadAndWait(list);
  EXPECT_TRUE(list.noDataContainView()->isHidden());
  // A header reads as name, count in parentheses and fold mark: + while folded, - while open.
  EXPECT_EQ(headerTexts(list), (QStringList{"Family (2)+", "work (0)+"}));
  // Row 1 is the "work" header only while "Family" is folded. Once that opens, its two members
  // take rows 1 and 2 and "work" moves to row 3.
  auto* second = qobject_cast<grouprows::GroupTableHeadView*>(list.tableView()->itemWidget(list.tableView()->item(1)));
  ASSERT_TRUE(second);
  // "work" has a stored count of 0, and a tag without members shows the off picture on its
  // broadcast button.
  EXPECT_EQ(second->broadcastBtn->property("imageName").toString(), "icon_tag_announce_off");
  testsupport::saveSnapshot(&list, QStringLiteral("tag-list-folded"));

  // Opening inserts the members right below their header, so the list grows from 2 rows to 4. User
  // 99 adds none.
  click(list.tableView(), 0);
  EXPECT_EQ(headerTexts(list), (QStringList{"Family (2)-", "member", "member", "work (0)+"}));
  // A click on a header folds or unfolds and must not be reported as a selection.
  EXPECT_TRUE(selected.isEmpty());
  testsupport::saveSnapshot(&list, QStringLiteral("tag-list-open"));
  // A member's chat opens; a reload keeps the fold state.
  click(list.tableView(), 2);
  // Row 2 is the second member, dave. The size is asserted first because at(0) on an empty list
  // would abort the whole run.
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.at(0).value<ContactPtr>()->accountName, "dave");
  // Four rows after the reload mean "Family" is still open; a list that forgot its folds would be
  // back at 2.
  platform::NotificationCenter::defaultCenter().post(foundation::kTagNameUpdateNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return list.tableView()->count() == 4; }, 5000));
  loadAndWait(list);
  EXPECT_EQ(headerTexts(list), (QStringList{"Family (2)-", "member", "member", "work (0)+"}));
}

TEST_F(TagViewsTest, DeletingATagRemovesItWhenTheServiceHasItOrNotAnyMore) {
  // The id comes from the service and is reused for the local row, so that both sides mean the
  // same tag when it is deleted.
  const int id = serviceTag("Family");
  storeTag(id, "Family", 0);
  storeTag(id + 50, "Gone", 0);  // unknown to the service: 800 counts as done
  TagListViewController list;
  list.resize(320, 400);
  list.show();
  loadAndWait(list);
  ASSERT_EQ(list.tableView()->count(), 2);
  int loads = 0;
  list.loadFinished = [&] { ++loads; };
  // Both deletions are started with no wait between them. Once the first has gone through and the
  // list has reloaded, one tag would be left and at(1) would be out of range.
  list.deleteTag(list.data().tags().at(0));
  list.deleteTag(list.data().tags().at(1));
  // The table and the list are waited for separately, since rows gone from the database do not yet
  // mean that the list has been rebuilt.
  ASSERT_TRUE(testsupport::spinUntil([&] { return value("SELECT COUNT(*) FROM Tag").toInt() == 0; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return list.tableView()->count() == 0; }, 10000));
  EXPECT_FALSE(list.noDataContainView()->isHidden());
  // This reads the service's own state, kept by account. It shows that "Family" was deleted there
  // too and not just in the local table.
  EXPECT_TRUE(emulator->control("tags.state").toObject().value("tags").toObject().value(kAlice).toArray().isEmpty());
}

TEST_F(TagViewsTest, TheContactTagSelectionTicksThroughTheService) {
  const int id = serviceTag("Family");
  storeTag(id, "Family", 0);
  // "Work" is stored locally under the next id and never created at the service. That is enough
  // here, because its row is only read and the click goes to "Family".
  storeTag(id + 1, "Work", 1);
  storeMember(id + 1, 42, 1);
  auto carol = std::make_shared<Contact>();
  carol->accountName = "carol";
  // The user id ties the contact to the member row stored above, which is why "Work" starts
  // ticked. Carol needs no row in the contact table, as the dialog is handed the object itself.
  carol->userId = 42;
  ContactTagSelectViewController dialog;
  dialog.setupContact(carol);
  dialog.show();
  // The rows arrive through the event loop, so the test waits for both before it indexes them.
  ASSERT_TRUE(testsupport::spinUntil([&] { return dialog.tableView()->rows().size() == 2; }, 10000));
  EXPECT_FALSE(dialog.tableView()->rows().at(0).ticked);
  EXPECT_TRUE(dialog.tableView()->rows().at(1).ticked);
  testsupport::saveSnapshot(&dialog, QStringLiteral("tag-contact-selection"));
  // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
  // so the click has to be sent there and not to the view.
  QTest::mouseClick(dialog.tableView()->viewport(), Qt::LeftButton, {},
                    dialog.tableView()->visualRect(dialog.tableView()->model()->index(0, 0)).center());
  // The tick shows up only after the event loop has run. The stored count must then have gone from
  // 0 to 1.
  ASSERT_TRUE(testsupport::spinUntil([&] { return dialog.tableView()->rows().at(0).ticked; }, 15000));
  EXPECT_EQ(value("SELECT member_count FROM Tag WHERE tag_id = ?", {id}).toInt(), 1);
  // The create button asks the main window for the creation window with the contact chosen.
  QVariantMap info;
  // The notification is only lent to the callback, so its info is copied out for the check after
  // the observer is gone.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupCreateTagNotification, {}, {}, [&](const platform::Notification& n) { info = n.userInfo; });
  // The observer is removed on the next line without a wait, so the notification has to be posted
  // within this call.
  dialog.onCreateTagButton();
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // Shared pointers compare by address: the very contact given to the dialog must come through,
  // not an equal copy.
  EXPECT_EQ(info.value("contact").value<ContactPtr>(), carol);
}

TEST_F(TagViewsTest, TheConversationTagsPageFollowsTagChangesOnlyWhileShown) {
  storeTag(1, "Family", 0);
  storeTag(2, "Work", 1);
  // A group is stored as a member with 2 as the last argument, where the contacts in these tests
  // have 1. The 77 matches the group id below, so "Work" is ticked.
  storeMember(2, 77, 2);
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  group->groupName = "Team";
  AnonymousGroupTagsViewController page;
  page.setRoom(group);
  page.resize(360, 300);
  // Having a room is not enough to observe: the page starts with show() and stops with hide(), so
  // a hidden page does no work on tag changes.
  EXPECT_FALSE(page.observesTagChanges());
  page.show();
  EXPECT_TRUE(page.observesTagChanges());
  ASSERT_TRUE(testsupport::spinUntil([&] { return page.tableView()->rows().size() == 2; }, 10000));
  EXPECT_TRUE(page.tableView()->rows().at(1).ticked);
  testsupport::saveSnapshot(&page, QStringLiteral("tag-conversation-page"));
  page.hide();
  EXPECT_FALSE(page.observesTagChanges());
}

// The search text goes to the main window's global search; Esc ends the search, Return does nothing.
TEST_F(TagViewsTest, TheSearchFieldDrivesTheGlobalSearch) {
  TagListViewController list;
  list.show();
  QStringList texts;
  int cancels = 0;
  QObject::connect(&list, &TagListViewController::onContactListSearchTextChange,
                   [&](const QString& text) { texts << text; });
  QObject::connect(&list, &TagListViewController::onContactListSearchCancelButton, [&] { ++cancels; });
  list.searchTextField()->setFocus();
  QTest::keyClicks(list.searchTextField(), "ca");
  // Each key sends the whole text so far, not the added letter: typing "ca" gives "c" and then
  // "ca".
  EXPECT_EQ(texts, (QStringList{"c", "ca"}));
  // Return must leave the text in place and must not count as a cancel, which is checked before
  // Esc raises the counter to 1.
  QTest::keyClick(list.searchTextField(), Qt::Key_Return);
  EXPECT_EQ(list.searchTextField()->text(), "ca");
  EXPECT_EQ(cancels, 0);
  // Esc does two things: it empties the field, which is announced like any other text change, and
  // it reports the cancel once.
  QTest::keyClick(list.searchTextField(), Qt::Key_Escape);
  EXPECT_EQ(list.searchTextField()->text(), "");
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(texts.last(), "");
}

TEST_F(TagViewsTest, RowMenusOfferWhatEachKindOfRowAllows) {
  const auto contact = [](bool isFriend, bool favorite, bool official) {
    auto c = std::make_shared<Contact>();
    c->accountName = "carol";
    c->isFriend = isFriend;
    c->favorite = favorite;
    c->brisvaneOfficial = official ? 1 : 0;
    return c;
  };
  // The relation decides whether the favourite entry is offered: 0 leaves it out, while -1 and 1
  // keep it.
  const auto group = [](int relation, bool favorite) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = 5;
    g->relation = relation;
    g->favorite = favorite;
    return g;
  };
  struct Case {
    const char* name;
    // A row holds a tag, a group or a contact, and the kind it holds picks the set of entries.
    tags::TagListRow row;
    QStringList keys;
  };
  // This entry heads the menu in all the cases below, and for a tag it is the only one.
  const QString open = "Open in seperate window";
  // The lists are compared in order, so moving an entry fails as well as dropping one. The
  // favourite flag swaps "Add To Favorite" for "Remove From Favorite"; a contact who is no friend
  // gets neither, and an official one gets no "block".
  const Case cases[] = {
      {"tag", std::make_shared<Tag>(), {open}},
      {"group not joined", group(0, false), {open, "Group Settings", "Leave"}},
      {"group relation -1", group(-1, false), {open, "Group Settings", "Add To Favorite", "Leave"}},
      {"favourite group", group(1, true), {open, "Group Settings", "Remove From Favorite", "Leave"}},
      {"stranger", contact(false, false, false), {open, "Chatroom Settings", "item_contact_edit", "block"}},
      {"favourite friend",
       contact(true, true, false),
       {open, "Chatroom Settings", "Remove From Favorite", "item_contact_edit", "block"}},
      {"official", contact(true, false, true), {open, "Chatroom Settings", "Add To Favorite", "item_contact_edit"}},
  };
  for (const Case& c : cases) {
    // The trace puts the case's name into a failure message, which would otherwise point at the
    // same line for all of them.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TagListViewController::menuEntryKeys(c.row), c.keys);
  }
}

// A contact without a one-to-one room gets one when it is opened in a window of its own; a tag
// opens its broadcast list.
TEST_F(TagViewsTest, OpeningInAWindowMakesTheMissingRoom) {
  storeContact("carol", 31);
  // Rooms refer to a contact by its database row id, not by the user id 31, so the id is read back
  // and set on the object built by hand.
  const qint64 contactId = value("SELECT id FROM Contact WHERE account_name = 'carol'").toLongLong();
  auto carol = std::make_shared<Contact>();
  carol->setID(contactId);
  carol->accountName = "carol";
  TagListViewController list;
  QList<QVariant> opened;
  QObject::connect(&list, &TagListViewController::openInNewWindow, [&](const QVariant& object, bool checkOpenNew) {
    EXPECT_FALSE(checkOpenNew);
    opened << object;
  });
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 3;
  // A tag is reported within the call, so the size is checked at once. A contact is waited for,
  // because its room has to be found or made first.
  list.openInWindow(tag);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.at(0).value<TagPtr>(), tag);
  list.openInWindow(carol);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 2; }, 10000));
  // For a contact the signal carries the room, not the contact that was passed in.
  const ChatRoomPtr room = opened.at(1).value<ChatRoomPtr>();
  ASSERT_TRUE(room);
  EXPECT_EQ(value("SELECT COUNT(*) FROM ChatRoom WHERE contact_id = ? AND type = 0", {contactId}).toInt(), 1);
  // Opening the same contact again must find the room made before: the signal comes a third time
  // while the count of rooms stays 1.
  list.openInWindow(carol);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 3; }, 10000));
  EXPECT_EQ(value("SELECT COUNT(*) FROM ChatRoom WHERE contact_id = ? AND type = 0", {contactId}).toInt(), 1);
}

TEST(TagChipTest, WidthFollowsTheNameWithinBounds) {
  // A null name takes no width at all, not even the chip's margins.
  EXPECT_EQ(ContactTagCollectionViewItem::getCellWidth(QString()), 0);
  EXPECT_EQ(ContactTagCollectionViewItem::getCellWidth(QStringLiteral("")), 0);
  const double one = ContactTagCollectionViewItem::getCellWidth(QStringLiteral("W"));
  // The bounds for one letter are loose because its width depends on the font in use. The width
  // itself must be a whole number.
  EXPECT_GT(one, 36);
  EXPECT_LT(one, 60);
  EXPECT_EQ(one, std::ceil(one));
  // 300 letters would run to far more than the limit, so this checks the cap and not the
  // measuring.
  EXPECT_LE(ContactTagCollectionViewItem::getCellWidth(QString(300, QLatin1Char('m'))), 156);
  QWidget row;
  row.resize(400, 40);
  int x = 0;
  for (const QString& name : {QStringLiteral("Family"), QStringLiteral("W"), QStringLiteral("A long tag name here")}) {
    auto* chip = new ContactTagCollectionViewItem(&row);
    // The name is set before the width is read, so that the next chip starts 8 pixels past the
    // edge of this one.
    chip->setTagName(name);
    chip->move(x, 4);
    x += chip->width() + 8;
  }
  row.show();
  testsupport::saveSnapshot(&row, QStringLiteral("tag-chips"));
}

TEST(TagCheckRowTest, AReusedRowStartsUnticked) {
  GroupTagCellView cell;
  cell.data = std::make_shared<Tag>();
  cell.data->tag_name = QStringLiteral("Family");
  cell.setupTagName();
  // Setting the field alone does not change the picture; updateCheckImage() carries it over. The
  // on state is checked first so that the reset below has something to undo.
  cell.isSelectedTag = true;
  cell.updateCheckImage();
  EXPECT_EQ(cell.tagNameText(), "Family");
  EXPECT_EQ(cell.checkImageName(), GroupTagCellView::kCheckOnImage);
  cell.prepareForReuse();
  EXPECT_EQ(cell.tagNameText(), "");
  EXPECT_EQ(cell.checkImageName(), GroupTagCellView::kCheckOffImage);
}

}  // namespace

namespace {

class CreateTagTest : public TagViewsTest {
 protected:
  // Short forms of the shared helpers, so that the tests of this class can call them without the
  // namespace.
  static void waitLoaded(CreateTagViewController& view) { tagtest::waitLoaded(view); }
  static QStringList rows(const CreateTagViewController& view) { return tagtest::pickerRows(view); }
};

TEST_F(CreateTagTest, PicksMembersFoldsSectionsAndCreatesTheTag) {
  storeContact("carol", 31);
  storeContact("@shop", 33);  // bots are not offered
  storeTag(1, "Old", 1);
  storeMember(1, 31, 1);
  CreateTagViewController view;
  view.show();
  waitLoaded(view);
  // The clicks below count on these positions: 0 the tag header, 1 "Old", 2 the group header, 3
  // the contact header, 4 carol. The contact count is 1 because the bot is left out.
  EXPECT_EQ(rows(view), (QStringList{"Tag (1)  ▾", "Old", "Groups (0)  ▾", "Contacts (1)  ▾", "carol display[ ]"}));
  // Folding the contacts takes them out of the list and out of the search.
  view.tableViewDidClickRow(3);
  EXPECT_EQ(rows(view).size(), 4);
  view.searchTextField()->setText("car");
  // "car" would match carol, but her section is folded. With no hit the headers go as well, so the
  // list is empty.
  EXPECT_TRUE(rows(view).isEmpty());
  view.searchTextField()->clear();
  // The second click unfolds the section again; without it carol would have no row for the tick to
  // be read from.
  view.tableViewDidClickRow(3);
  // Choosing a tag adds its members.
  view.tableViewDidClickRow(1);
  // The tag's members are fetched after the click, so the choice is waited for. Carol is then
  // ticked without having been clicked herself.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.picker().selectContacts().size() == 1; }, 5000));
  EXPECT_EQ(rows(view).last(), "carol display[x]");
  testsupport::saveSnapshot(&view, QStringLiteral("tag-create-window"));

  // Validation first, then the service, then the tables.
  QTest::keyClicks(view.groupNameTextField(), QString(35, QLatin1Char('n')));
  // Of the 35 letters typed the field keeps 30, and the counter shows the kept length against the
  // limit.
  EXPECT_EQ(view.groupNameTextField()->text().size(), 30);
  EXPECT_EQ(view.groupNameCountLabel()->text(), "30/30");
  view.groupNameTextField()->setText("Friends");
  int closed = 0;
  view.closeWindowCompletion = [&] { ++closed; };
  view.createBtnAction();
  // The flag is up as soon as the call returns and stays up while the request runs. The test of a
  // refused create waits for it to drop.
  EXPECT_TRUE(view.createGrouping());
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 15000));
  // A missing row would read as 0, so an id above 0 shows both that the tag was stored and that it
  // got a real id.
  const int id = value("SELECT tag_id FROM Tag WHERE tag_name = 'Friends'").toInt();
  EXPECT_GT(id, 0);
  EXPECT_EQ(value("SELECT member_count FROM Tag WHERE tag_id = ?", {id}).toInt(), 1);
  EXPECT_EQ(value("SELECT user_name FROM TagContact WHERE tag_id = ? AND user_id = 31", {id}).toString(), "carol");
}

// A refused create leaves the window open and unlocked with the reply's text; nothing is stored.
TEST_F(CreateTagTest, ARefusedCreateKeepsTheWindow) {
  storeContact("carol", 31);
  // The prepared reply to the create request has a message but no status, which the view has to
  // treat as a refusal.
  emulator->respond({{"method", "POST"}, {"path", "/brisvane/tag"}, {"json", QJsonObject{{"message", "no status"}}}});
  CreateTagViewController view;
  view.show();
  waitLoaded(view);
  // With no tag stored the three headers take rows 0 to 2 and carol is row 3. In the test above
  // "Old" pushed the contact header to that place.
  view.tableViewDidClickRow(3);  // carol
  ASSERT_EQ(view.picker().selectContacts().size(), 1);
  view.groupNameTextField()->setText("Friends");
  view.createBtnAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.createGrouping(); }, 15000));
  EXPECT_EQ(value("SELECT COUNT(*) FROM Tag").toInt(), 0);
  // The choice survives the refusal, so the user can try again without picking the members anew.
  EXPECT_EQ(view.picker().selectContacts().size(), 1);
  // The alert is application-modal: closed here so that later tests get the pointer.
  ASSERT_TRUE(view.alertWindowController());
  EXPECT_TRUE(view.alertWindowController()->isVisible());
  view.alertWindowController()->close();
}

}  // namespace

namespace {

// Adds nothing to the shared fixture; it gives the edit window's tests a suite name of their own.
class EditTagTest : public TagViewsTest {};

TEST_F(EditTagTest, RenamesSearchesAndRemovesThroughTheService) {
  const int id = serviceTag("Family");
  storeContact("carol", 31);
  storeContact("dave", 32);
  storeTag(id, "Family", 2);
  storeMember(id, 31, 1);
  storeMember(id, 32, 1);
  // The custom ID is written straight to the table, and before the view loads its members, so that
  // the search below can find it.
  exec(QStringLiteral("UPDATE Contact SET customId = 'c-77' WHERE account_name = 'carol'"));
  auto tag = std::make_shared<Tag>();
  tag->tag_id = id;
  tag->tag_name = "Family";
  tag->member_count = 2;
  EditTagViewController view;
  int loads = 0;
  // Set before the tag is chosen and the view shown, so that the first load cannot be missed.
  view.membersLoaded = [&] { ++loads; };
  view.setSelectTag(tag);
  view.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return loads > 0; }, 10000));
  EXPECT_EQ(view.members().size(), 2);
  testsupport::saveSnapshot(&view, QStringLiteral("tag-edit-window"));
  // Search by display name, account name or custom ID.
  for (const auto& [text, count] :
       {std::pair{"dave", 1}, std::pair{"c-77", 1}, std::pair{"display", 2}, std::pair{"zzz", 0}}) {
    view.searchTextField()->setText(text);
    // The shown members follow the text at once, without a wait. "display" finds both contacts by
    // display name, while "c-77" finds carol by her custom ID alone.
    EXPECT_EQ(view.shownMembers().size(), count) << text;
  }
  view.searchTextField()->clear();

  // An unchanged or empty name sends nothing.
  view.editGroupNameBtnAction();
  // Confirms with the name untouched; the next three lines open the field again and confirm it
  // emptied.
  view.editGroupNameConfirmBtnAction();
  view.editGroupNameBtnAction();
  view.groupNameTextField()->setText("");
  view.editGroupNameConfirmBtnAction();
  const auto renames = [&] {
    int n = 0;
    // The same path also takes the POST that creates a tag, so the method is checked. Each match
    // adds 1, and the requests are read anew on every call.
    for (const QJsonValue& r : emulator->requests("/brisvane/tag"))
      n += r.toObject().value("method").toString() == "PUT";
    return n;
  };
  // The condition is never true, so this simply runs the event loop for 200 ms. A request sent by
  // mistake gets time to arrive before the count of 0 is checked.
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_EQ(renames(), 0);
  view.editGroupNameBtnAction();
  view.groupNameTextField()->setText("Kin");
  view.editGroupNameConfirmBtnAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.groupNameLabel()->text() == "Kin"; }, 15000));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return value("SELECT tag_name FROM Tag WHERE tag_id = ?", {id}) == "Kin"; }, 5000));
  EXPECT_TRUE(view.chatBtn()->isEnabled());
  // The count covers the whole test, so 1 means that just the real rename was sent.
  EXPECT_EQ(renames(), 1);

  // Removing a member: the service first, then the tables and the list.
  view.removeTarget(view.members().at(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.members().size() == 1; }, 15000));
  EXPECT_EQ(value("SELECT member_count FROM Tag WHERE tag_id = ?", {id}).toInt(), 1);
  // The flag must be down again once the removal is through.
  EXPECT_FALSE(view.contactKicking());
}

TEST_F(EditTagTest, ATagGoneFromTheServiceAsksForASync) {
  // The tag is stored locally but never created at the service, so the rename is bound to be
  // turned down there.
  storeTag(9, "Gone", 0);
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 9;
  tag->tag_name = "Gone";
  tag->member_count = 0;
  EditTagViewController view;
  view.setSelectTag(tag);
  view.show();
  int syncs = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      tags::kRequestSyncNotification, {}, {}, [&](const platform::Notification&) { ++syncs; });
  view.editGroupNameBtnAction();
  view.groupNameTextField()->setText("New");
  view.editGroupNameConfirmBtnAction();
  // The failed rename has to ask for a sync through the notification center; the local counter is
  // captured by reference, so the observer goes right after the wait.
  ASSERT_TRUE(testsupport::spinUntil([&] { return syncs == 1; }, 15000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // The old name stays in both the label and the table, since the new one is taken over only when
  // the service accepts it.
  EXPECT_EQ(view.groupNameLabel()->text(), "Gone");
  EXPECT_EQ(value("SELECT tag_name FROM Tag WHERE tag_id = 9").toString(), "Gone");
  // The alert has a wait of its own, as it need not be up yet when the sync is asked for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.alertWindowController() != nullptr; }, 5000));
  view.alertWindowController()->close();
}

}  // namespace

namespace {

// One window per kind: a second request reuses it; the edit window takes the newest tag.
TEST_F(TagViewsTest, TheOpenersKeepOneWindowEach) {
  auto carol = std::make_shared<Contact>();
  carol->accountName = "carol";
  carol->userId = 31;
  CreateTagWindow create;
  create.open({{"contact", QVariant::fromValue(carol)}}, nullptr);
  ASSERT_TRUE(create.viewController());
  CustomTittleWindowController* first = create.windowController();
  // The second request names no contact. The window is reused with its content, so carol, chosen
  // by the first request, is still the one contact picked.
  create.open({}, nullptr);
  EXPECT_EQ(create.windowController(), first);
  ASSERT_EQ(create.viewController()->picker().selectContacts().size(), 1);
  create.closeAll();
  // Closing also lets go of the controller, so the pointer kept in the test is compared only
  // before this.
  EXPECT_FALSE(create.windowController());

  auto one = std::make_shared<Tag>();
  one->tag_id = 1;
  one->tag_name = "One";
  auto two = std::make_shared<Tag>();
  two->tag_id = 2;
  two->tag_name = "Two";
  EditTagWindow edit;
  edit.open({{"tag", QVariant::fromValue(one)}}, nullptr);
  CustomTittleWindowController* editWindow = edit.windowController();
  edit.open({{"tag", QVariant::fromValue(two)}}, nullptr);
  EXPECT_EQ(edit.windowController(), editWindow);
  // Unlike the creation window, which kept its choice, the reused edit window must switch to the
  // tag of the latest request.
  EXPECT_EQ(edit.viewController()->selectTag(), two);
  edit.closeAll();
}

}  // namespace
