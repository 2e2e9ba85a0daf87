// Names, statuses, IDs, bios, group names and the service's own texts reach labels and tool tips
// across the program. Each window below is opened with such a text that looks like markup: every
// place that shows it must show it as written, never read it as rich text (where an <img> would be
// loaded from the path it names). The picture named here does not exist: read as markup it would
// only show as a broken picture, so a failure is seen, never a hang.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <functional>
#include <memory>

#include "ChatRoomActionsTestSupport.h"
#include "MarkupSweep.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/chatlist/ChatListRow.h"
#include "core/chatlist/TagModel.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/emoji/EmojiResourceDataModel.h"
#include "core/engine/IMManager.h"
#include "core/groups/GroupInfo.h"
#include "core/readinfo/MessageReadInfoDataModel.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "core/search/GlobalSearchModel.h"
#include "core/session/LoginManager.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/join/GroupJoinWindow.h"
#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/contacts/ContactListItemDelegate.h"
#include "ui/contacts/ContactListModel.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/AddContactWindow.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/emoji/EmojiGridView.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupJoinView.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/main/MainViewController.h"
#include "ui/readinfo/MessageInfoCellView.h"
#include "ui/search/ChatRoomSearchViewController.h"
#include "ui/search/GlobalSearchHost.h"
#include "ui/search/SearchViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/SettingsWindowHeadView.h"
#include "ui/tags/ContactTagCollectionViewItem.h"
#include "ui/tags/EditTagViewController.h"
#include "ui/tags/TagPickerList.h"

namespace {

// Opens the program's windows one after another with outside text that looks like markup, and
// compares what a person would see with the text as it was given. Each opener returns places, a
// copied text with the format it is shown in, and keeps its widgets alive in a shared list. The
// loop checks the places, sweeps the widgets still alive for the marker, and only then lets them
// go. A second test looks from the other side: labels that hold the program's own links must stay
// rich text. Background work is drained between steps, since many of the labels fill late.
const QString kSearchPath = QStringLiteral("/api/v4/contact/search");

using markupsweep::seen;

// One place that shows the outside text.
struct Place {
  QString what;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
};
// Copies the text and format at once, so the place stays valid when the label is later cleared or
// destroyed. A null label becomes an empty plain place: it cannot contain the text, so the check
// fails with the name marked missing instead of crashing.
Place label(const QString& what, const QLabel* shown) {
  if (!shown) return {what + QStringLiteral(" (missing)"), QString(), Qt::PlainText};
  return {what, shown->text(), shown->textFormat()};
}
// With the guessing format, seen() treats the tip as Qt will. A tip holding the bare tags loses
// them and fails, while one with the angle brackets escaped is turned back into the written text
// and passes.
Place tip(const QString& what, const QString& text) {
  return {what + QStringLiteral(" tool tip"), text, Qt::AutoText};  // tool tips always guess
}

// The tool tip a delegate shows over the row.
QString toolTipOver(QAbstractItemView& view, QAbstractItemDelegate& delegate, const QModelIndex& index) {
  // Calls the delegate directly, without moving the pointer, so only the rectangle and the index
  // are filled in. The rectangle comes from the view's layout, which is why callers size and show
  // the view first. When no tip comes up the result is empty, and the caller's check then fails
  // because the text is not in it.
  QStyleOptionViewItem option;
  option.rect = view.visualRect(index);
  const QPoint at = option.rect.center();
  QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  delegate.helpEvent(&help, &view, option, index);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The rows' tool tips that carry the text (one at least).
QList<Place> tipsOf(const QAbstractItemModel& rows, const QString& text) {
  QList<Place> places;
  for (int row = 0; row < rows.rowCount(); ++row) {
    // Matched both ways on purpose. A tip with bare tags matches as stored, is listed, and later
    // fails the check; an escaped one matches only after being read as markup, and passes. Testing
    // only the second way would silently leave out the very rows that are wrong.
    const QString shown = rows.data(rows.index(row, 0), Qt::ToolTipRole).toString();
    if (shown.contains(text) || seen(shown, Qt::AutoText).contains(text))
      places << tip(QStringLiteral("row %1").arg(row), shown);
  }
  // An empty list would give the caller nothing to check, so a place without text stands in and
  // fails under its own name.
  if (places.isEmpty()) places << Place{QStringLiteral("no row's tool tip"), QString(), Qt::PlainText};
  return places;
}

class OutsideTextShownAsWrittenTest : public chatlisttest::ChatListActionsTest {
 protected:
  // The search host is installed after the hooks are reset, so that the reset cannot take it away
  // again; tear-down empties the hooks before the base class ends its session.
  void SetUp() override {
    IMManager::instance();
    ChatListActionsTest::SetUp();
    MainViewController::resetHooksForTesting();
    globalsearchhost::install();
  }
  void TearDown() override {
    MainViewController::setGlobalSearch({});
    MainViewController::resetHooksForTesting();
    QToolTip::hideText();
    testsupport::closeAlerts();
    testsupport::drain();
    ChatListActionsTest::TearDown();
  }

  // Waits until the widget's background work has come back.
  static void settle() { testsupport::drain(); }

  // A group of one member. The user name is the key other records refer to, such as a sender or an
  // inviter called bob, while the display name is where the outside text goes. Some callers pass
  // the array on as it is, others serialise it into a group's member list.
  static QJsonArray members(const QString& name, const QString& display) {
    return QJsonArray{QJsonObject{{"userName", name}, {"position", 0}, {"userId", 7001}, {"displayName", display}}};
  }

  // Links a tag to a user by the user's numeric id, so the contact shown must carry the same
  // userId. A tag already stored under that id is left as it is, with its old name, so each run
  // has to use an id of its own to see its own text.
  void addTagOf(qint64 tagId, const QString& name, qint64 userId) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT OR IGNORE INTO Tag (tag_id, tag_name) VALUES (?, ?)"),
                                   {tagId, name}));
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO TagContact (tag_id, user_id, contact_type) VALUES (?, ?, 1)"), {tagId, userId}));
    });
  }
};

// A table of openers crossed with a list of texts. Adding a window means adding one entry that
// fills it, waits for its work, stores it in the kept list and returns its places. Openers report
// with non-fatal checks, because a fatal GoogleTest assertion needs a function that returns void
// and these return a list.
TEST_F(OutsideTextShownAsWrittenTest, EveryWindowShowsNamesStatusesAndServiceTextsAsWritten) {
  // Each opener shows `text` where another person or the service chose it and lists the places
  // that show it; `n` keeps the records of one run apart from the other's.
  using Opener = std::function<QList<Place>(const QString& text, int n)>;
  struct Window {
    const char* name;
    Opener open;
  };
  // Shared pointers to void still destroy each object as its real type, so windows, models and
  // cells of unrelated classes fit one list. A window not put here would be gone before the sweep,
  // which sees only living widgets.
  std::vector<std::shared_ptr<void>> keep;  // what the windows need alive until the checks ran

  // The openers capture the fixture and the kept list by reference, so the table is only usable
  // inside this test.
  const std::vector<Window> windows = {
      {"a contact's profile",
       [&](const QString& text, int n) {
         auto contact = std::make_shared<Contact>();
         contact->accountName = QStringLiteral("hana%1").arg(n);
         contact->displayName = text;
         contact->customID = text;
         contact->status_message = text;
         contact->isFriend = true;
         contact->userId = 9100 + n;
         // The tag ids run from 300 to 302 over the three texts, and the user ids from 9100 to
         // 9102, so the profile of one run never picks up the tag chip of another.
         addTagOf(300 + n, text, *contact->userId);
         auto window = std::make_shared<CustomTittleWindowController>(QStringLiteral("Profile"));
         auto* profile = new EditContactViewController;
         window->setContentViewController(profile);
         profile->setSelectContact(contact);
         window->show();
         // The profile loads in the background after a contact is set. Its labels are read only
         // when nothing is pending and the queues are drained, otherwise they could still hold
         // their first contents.
         EXPECT_TRUE(testsupport::spinUntil([&] { return profile->pendingWork() == 0; }));
         settle();
         keep.push_back(window);
         QList<Place> places{label(QStringLiteral("name"), profile->displayNameLabel),
                             tip(QStringLiteral("name"), profile->displayNameLabel->toolTip()),
                             label(QStringLiteral("ID"), profile->accountIdLabel),
                             label(QStringLiteral("status"), profile->contactStatusLabel)};
         const auto chips = profile->tagContentView->findChildren<QLabel*>(QStringLiteral("tagLabel"));
         // Without a chip there is no first element to take, so null goes in and comes out as a
         // missing place.
         places << label(QStringLiteral("tag chip"), chips.isEmpty() ? nullptr : chips.first());
         return places;
       }},
      {"the add-contact result of a stranger found by ID",
       [&](const QString& text, int) {
         auto opener = std::make_shared<AddContactWindow>();
         opener->open({}, nullptr);
         AddContactViewController* view = opener->viewController();
         keep.push_back(opener);
         // The answer is registered before Return is pressed, so the request finds it waiting. The
         // outside text fills the three fields a stranger chooses, nickname, custom ID and bio,
         // while the user name stays plain.
         emulator->respond({{"method", "GET"},
                            {"path", kSearchPath},
                            {"status", 200},
                            {"json", QJsonObject{{"status", 1},
                                                 {"data", QJsonObject{{"type", 1},
                                                                      {"userName", "carol"},
                                                                      {"nickname", text},
                                                                      {"userId", 4242},
                                                                      {"customId", text},
                                                                      {"bio", text},
                                                                      {"photo", ""}}}}}});
         view->emailTextField()->setText(QStringLiteral("carol"));
         QTest::keyClick(view->emailTextField(), Qt::Key_Return);
         EXPECT_TRUE(testsupport::spinUntil([&] { return view->infoContentView()->isVisible(); }));
         QList<Place> places{label(QStringLiteral("name"), view->nameLabel()),
                             label(QStringLiteral("ID"), view->idLabel()),
                             label(QStringLiteral("bio"), view->statusTextView())};
         // A failed search in the service's own words.
         view->clearResult();
         // The same path now answers with status 400 and the text as its message, which should
         // reach the not-found label. The places of the first search were copied already, so
         // clearing the result does not touch them.
         emulator->respond(
             {{"method", "GET"}, {"path", kSearchPath}, {"status", 400}, {"json", QJsonObject{{"message", text}}}});
         view->emailTextField()->setText(QStringLiteral("dave"));
         QTest::keyClick(view->emailTextField(), Qt::Key_Return);
         EXPECT_TRUE(testsupport::spinUntil([&] { return view->notFoundLabel()->isVisible(); }));
         places << label(QStringLiteral("failure"), view->notFoundLabel());
         return places;
       }},
      {"a sub-group row",
       [&](const QString& text, int) {
         auto group = std::make_shared<GroupInfo>();
         // A fixed id will do for a group that is only held in memory here; the openers that store
         // their group add the run's number to the id instead.
         group->groupId = 610;
         group->groupName = text;
         auto cell = std::make_shared<grouprows::GroupTableCellView>();
         cell->setData(group, false);
         keep.push_back(cell);
         return QList<Place>{label(QStringLiteral("name"), cell->nameLabel),
                             tip(QStringLiteral("row"), cell->toolTip())};
       }},
      {"the group edit window",
       [&](const QString& text, int n) {
         const qint64 id = 620 + n;
         // The text is used twice, as the group's name and as the display name of its member, so
         // that the heading and the member's row are both covered.
         addGroup(id, text, members(QStringLiteral("bob"), text));
         auto view = std::make_shared<EditGroupViewController>();
         view->setSelectGroup(GroupInfo::readByGroupID(id));
         view->resize(420, 560);
         view->show();
         QAbstractItemModel* rows = view->tableView()->model();
         // The member rows arrive later than the window does. Reading the tips from an empty model
         // would report a missing row that is merely late.
         EXPECT_TRUE(testsupport::spinUntil([&] { return rows->rowCount() > 0; }));
         settle();
         keep.push_back(view);
         return QList<Place>{label(QStringLiteral("group name"), view->groupNameLabel())} + tipsOf(*rows, text);
       }},
      {"the anonymous group's members",
       [&](const QString& text, int n) {
         const qint64 id = 630 + n;
         // Here only the group's name carries the text; the member is a plain Bob.
         addGroup(id, text, members(QStringLiteral("bob"), QStringLiteral("Bob")), 1, 1, QStringLiteral("anon_alice"));
         auto page = std::make_shared<AnonymousGroupMemberViewController>();
         page->setGroupInfo(GroupInfo::readByGroupID(id));
         page->show();
         settle();
         keep.push_back(page);
         return QList<Place>{label(QStringLiteral("group name"), page->nameLabel())};
       }},
      {"the join window of a group code",
       [&](const QString& text, int) {
         auto window = std::make_shared<GroupJoinWindow>();
         // Stands for the contents of a scanned code. The title and the introduction are written
         // by whoever made the group, so both hold the text.
         const QVariantMap code{{"type", 5},        {"creator", 8001},      {"title", text},      {"photoKey", ""},
                                {"memberCount", 3}, {"introduction", text}, {"classification", 2}};
         window->open(nullptr, code, QStringLiteral("code-1"), nullptr);
         settle();
         keep.push_back(window);
         GroupJoinViewController* view = window->viewController();
         return QList<Place>{label(QStringLiteral("group name"), view->groupNameLabel),
                             label(QStringLiteral("introduction"), view->groupIntroductionTextView)};
       }},
      {"the in-chat search's sender",
       [&](const QString& text, int) {
         auto group = std::make_shared<GroupInfo>();
         group->groupId = 640;
         group->groupName = QStringLiteral("Crew");
         group->memberList = QString::fromUtf8(QJsonDocument(members(QStringLiteral("bob"), text)).toJson());
         auto panel = std::make_shared<ChatRoomSearchViewController>();
         // Set before the room information, which then has to turn the sender's user name into the
         // display name found in the group's member list. That lookup is what brings the text to
         // the label.
         panel->viewModel().searchSender = QStringLiteral("bob");
         panel->setupRoomInfoWithRoomInfo(group, nullptr, false);
         keep.push_back(panel);
         return QList<Place>{label(QStringLiteral("sender"), panel->nameLabel())};
       }},
      {"the group join bar",
       [&](const QString& text, int) {
         auto group = std::make_shared<GroupInfo>();
         group->groupId = 650;
         group->inviter = QStringLiteral("bob");
         group->memberList = QString::fromUtf8(QJsonDocument(members(QStringLiteral("bob"), text)).toJson());
         auto bar = std::make_shared<GroupJoinView>(QRect(0, 0, 600, 200));
         // The sentence is built from the group as the program builds it: the inviter bob is
         // looked up in the member list and his display name goes into the text. The place
         // therefore covers both the sentence and the format of the label it is put in.
         bar->inviteJoinGroupMessage->setText(groupfeatures::inviteJoinGroupMessage(*group));
         keep.push_back(bar);
         return QList<Place>{label(QStringLiteral("invitation"), bar->inviteJoinGroupMessage)};
       }},
      {"a message's read-by row",
       [&](const QString& text, int) {
         auto row = std::make_shared<MessageReadInfoDataModel>();
         row->displayName = text;
         row->accountName = QStringLiteral("bob");
         auto cell = std::make_shared<MessageInfoCellView>();
         cell->resize(400, 48);
         cell->setData(row);
         keep.push_back(cell);
         // Only the tip is listed; the name label itself is covered by the sweep in the run whose
         // text holds the marker.
         return QList<Place>{tip(QStringLiteral("name"), cell->nameLabel()->toolTip())};
       }},
      {"a chat list row",
       [&](const QString& text, int n) {
         // Contact and room are stored first and the room is read back by its id, so the row holds
         // a name that has been through the database.
         const qint64 room = addRoom(addContact(QStringLiteral("pia%1").arg(n), text));
         auto model = std::make_shared<QStandardItemModel>();
         auto* item = new QStandardItem;
         item->setData(QVariant::fromValue(chatlist::ChatListRow(ChatRoom::readByID(room))),
                       chatlist::kChatListRowRole);
         model->appendRow(item);
         auto view = std::make_shared<QListView>();
         auto* delegate = new ChatListItemDelegate(view.get());
         view->setItemDelegate(delegate);
         view->setModel(model.get());
         view->resize(320, 400);
         view->show();
         // An item view does not own the model set on it, so the model is kept as well. The sweep
         // asks the view for its rows again after this opener has returned.
         keep.push_back(model);
         keep.push_back(view);
         return QList<Place>{tip(QStringLiteral("row"), toolTipOver(*view, *delegate, model->index(0, 0)))};
       }},
      {"a contact list row",
       [&](const QString& text, int) {
         auto contact = std::make_shared<Contact>();
         contact->accountName = QStringLiteral("ray");
         contact->displayName = text;
         contact->isFriend = true;
         auto model = std::make_shared<ContactListModel>();
         model->setRows({contactlist::Row{1, false, contactlist::Item(contact)}});
         auto view = std::make_shared<QListView>();
         // The two functions the delegate asks for are stubs here, giving an empty string and
         // false, so the tip can only come from the contact.
         auto* delegate = new ContactListItemDelegate(
             model.get(), [](int) { return QString(); }, [](int) { return false; }, view.get());
         view->setItemDelegate(delegate);
         view->setModel(model.get());
         view->resize(320, 400);
         view->show();
         keep.push_back(model);
         keep.push_back(view);
         return QList<Place>{tip(QStringLiteral("row"), toolTipOver(*view, *delegate, model->index(0, 0)))};
       }},
      {"the forward chooser's rows",
       [&](const QString& text, int n) {
         // The user ids 7200 to 7202 and the account names sue0 to sue2 keep the stored contacts
         // of the three runs apart. They stay in the database, so a later run lists the earlier
         // ones too, and tipsOf picks out the rows that carry this run's text.
         const qint64 contact = addContact(QStringLiteral("sue%1").arg(n), text, QString(), 7200 + n);
         addRoom(contact);
         auto chooser = std::make_shared<ChooseContactViewController>();
         chooser->chooseType = choose::kChooseTypeAll;
         chooser->reloadDataSource();
         // A finished load is awaited before the rows are read, as the chooser fills its table
         // from the database in the background.
         EXPECT_TRUE(testsupport::spinUntil([&] { return chooser->loadCount() > 0; }));
         settle();
         keep.push_back(chooser);
         return tipsOf(*chooser->tableView()->model(), text);
       }},
      {"the tag member picker's rows",
       [&](const QString& text, int) {
         auto contact = std::make_shared<Contact>();
         contact->accountName = QStringLiteral("tom");
         contact->displayName = text;
         contact->isFriend = true;
         auto picker = std::make_shared<TagPickerList>();
         // The contact is captured by value, so the picker holds it for as long as it lives. Both
         // functions have to be set before reloadData, which builds the rows from them.
         picker->shownEntries = [contact] { return QList<tags::PickerEntry>{tags::ContactRef(contact)}; };
         picker->isChosen = [](const tags::PickerEntry&) { return false; };
         picker->reloadData();
         keep.push_back(picker);
         return tipsOf(*picker->model(), text);
       }},
      {"the main window: the account's name and status, and the search's room header",
       [&](const QString& text, int n) {
         // The login manager is shared by the whole program, so the name and status are set before
         // the main view is built and replaced at the next run.
         LoginManager::instance().setLoginDisplayName(text);
         LoginManager::instance().setLoginStatusMessage(text);
         addTag(500 + n, text);
         const qint64 room = addRoom(addContact(QStringLiteral("mia%1").arg(n), text, QString(), 7300 + n));
         for (int i = 0; i < 2; ++i) {
           // The message body is a small JSON object whose msg is the text followed by the word
           // tea. Serialising it, instead of joining strings, keeps quotes or backslashes in a
           // text from breaking the body.
           const QString body = QString::fromUtf8(
               QJsonDocument(QJsonObject{{"msg", text + QStringLiteral(" tea")}}).toJson(QJsonDocument::Compact));
           insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, "
                                 "status, owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, 'mia', ?)"),
                  {room, 1700000000 + i, 1700000000 + i, body});
         }
         auto* main = new MainViewController;
         auto window = std::make_shared<MainWindowController>(main);
         keep.push_back(window);
         window->resize(1100, 760);
         window->show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
         QList<Place> places{label(QStringLiteral("name"), main->profileTopLabel()),
                             label(QStringLiteral("name alone"), main->profileCenterLabel()),
                             label(QStringLiteral("status"), main->profileBottomLabel())};
         // The chat list filtered by a tag names the tag on its button.
         ChatListViewController* list = main->chatListViewController();
         TagModelPtr chosen;
         // The list of tags is loaded late, so it is asked again until the tag stored above turns
         // up. Entries of other kinds come first in the condition, as their tag may be null.
         EXPECT_TRUE(testsupport::spinUntil([&] {
           for (const TagModelPtr& entry : list->arrTags())
             if (entry->type == TagModel::kTypeTag && entry->tag && entry->tag->tag_id == 500 + n) chosen = entry;
           return chosen != nullptr;
         }));
         if (chosen) list->didSelectTag(chosen);
         places << label(QStringLiteral("tag filter"), list->tagButtonLabel());
         // The search lists the room's matches; choosing the room heads them with its name and
         // the text looked for.
         QLineEdit* field = list->searchTextField();
         // The keys go to the field one character at a time, as typing does, so the search runs
         // from the field's own signals and not from a direct call.
         field->setFocus();
         QTest::keyClicks(field, text);
         SearchViewController* search = nullptr;
         int roomRow = -1;
         EXPECT_TRUE(testsupport::spinUntil(
             [&] {
               // Looked up afresh on each try, because the search view exists only once the typing
               // has started a search. The row is searched again too, as results may still be
               // coming in.
               search = globalsearchhost::searchViewControllerOf(main);
               if (!search) return false;
               for (int i = 0; i < search->rows().size(); ++i) {
                 const SearchViewController::Row& row = search->rows().at(i);
                 // Headers are passed over and only the chats section counts. The room's id is
                 // compared as well, since the contact found by the same name could fill a row in
                 // another section.
                 if (row.section == globalsearch::kChats && !row.header && row.result.room &&
                     row.result.room->chatRoomId() == room)
                   roomRow = i;
               }
               return roomRow >= 0;
             },
             30000))
             << "the room's messages were not found";
         // The failed wait above has been reported but has not ended the opener. Going on would
         // select row -1, so the places gathered so far are returned and still checked.
         if (roomRow < 0) return places;
         search->selectRow(roomRow);
         QWidget* header = globalsearchhost::searchTopContentViewOf(main);
         EXPECT_TRUE(header && header->isVisible());
         if (!header) return places;
         int shown = 0;
         // Looks for the text exactly as written, so a label holding an escaped form would not be
         // counted. Two are expected, and the count guards against a header in which one of them
         // is missing, which the place checks alone would not notice.
         for (const QLabel* line : header->findChildren<QLabel*>())
           if (line->text().contains(text)) {
             places << label(QStringLiteral("search header"), line);
             ++shown;
           }
         EXPECT_EQ(shown, 2) << "the room's name and the text looked for";
         return places;
       }},
      {"the emoji picker's keywords, which come with the service's catalogue",
       [&](const QString& text, int) {
         // One element of the service's catalogue.
         const EmojiResourceDataModelPtr emoji = EmojiResourceDataModel::fromJson(
             QJsonObject{{"value", "1"}, {"name", "smile"}, {"keywords", QJsonArray{text}}});
         auto grid = std::make_shared<emojipicker::EmojiGridModel>();
         grid->setList(EmojiResourceList{emoji});
         keep.push_back(grid);
         return tipsOf(*grid, text);
       }},
      {"a tag's window",
       [&](const QString& text, int n) {
         auto tag = std::make_shared<Tag>();
         tag->tag_id = 400 + n;
         tag->tag_name = text;
         tag->member_count = 0;
         auto view = std::make_shared<EditTagViewController>();
         // Set on the view before it is shown, with a member count of 0, so the name is the only
         // outside text in the window.
         view->setSelectTag(tag);
         view->show();
         settle();
         keep.push_back(view);
         return QList<Place>{label(QStringLiteral("tag name"), view->groupNameLabel())};
       }},
      {"a contact's tag chip",
       [&](const QString& text, int) {
         auto chip = std::make_shared<ContactTagCollectionViewItem>();
         // The chip puts the name in two places, its label and its own tool tip. The tip always
         // goes through Qt's guess, so the plain format of the label does not protect it.
         chip->setTagName(text);
         keep.push_back(chip);
         return QList<Place>{label(QStringLiteral("tag"), chip->tagLabel()),
                             tip(QStringLiteral("tag"), chip->toolTip())};
       }},
      {"a window titled with a name, a section header and a name's letters",
       [&](const QString& text, int) {
         auto window = std::make_shared<CustomTittleWindowController>(text);
         auto header = std::make_shared<grouprows::GroupTableHeadView>();
         // Header and letters are filled straight through their labels. What is tested is the
         // format those labels were built with, whichever code later sets their text.
         header->headerLabel->setText(text);
         auto letters = std::make_shared<NameAvatarView>();
         letters->nameLabel->setText(text);
         keep.insert(keep.end(), {window, header, letters});
         return QList<Place>{label(QStringLiteral("window title"), window->titleview()->titleLabel()),
                             label(QStringLiteral("tag section"), header->headerLabel),
                             label(QStringLiteral("letters"), letters->nameLabel)};
       }},
  };

  // The last text also carries the marker every widget alive is swept for after each window.
  const QStringList texts{QStringLiteral("<b>x</b>"), QStringLiteral("<img src=x.png>"), markupsweep::hostile()};
  // The index doubles as the run's number handed to each opener, so it goes from 0 to 2 and
  // separates the stored records.
  for (int n = 0; n < texts.size(); ++n) {
    const QString& text = texts.at(n);
    for (const Window& window : windows) {
      // Names the window and the text in every failure reported below, those raised inside the
      // opener and by the sweep included.
      SCOPED_TRACE(std::string(window.name) + ", " + text.toStdString());
      const QList<Place> places = window.open(text, n);
      // An opener that lists nothing would otherwise pass, as the loop below would have nothing to
      // look at.
      EXPECT_FALSE(places.isEmpty());
      for (const Place& place : places) {
        // Take an x inside b tags. A plain label is seen with its tags and contains the text; a
        // label left on the guessing format is seen as a bare x, does not contain it, and fails
        // with both forms in the message.
        EXPECT_TRUE(seen(place.text, place.format).contains(text))
            << place.what.toStdString() << " shows \"" << seen(place.text, place.format).toStdString() << "\" of \""
            << place.text.toStdString() << "\"";
      }
      // Has to run while the kept windows are alive. It reaches labels, views and tips that the
      // opener did not list, but looks only for the marker, so the first two texts give it nothing
      // to find.
      for (const QString& finding : markupsweep::findings()) ADD_FAILURE() << finding.toStdString();
      // Destroys this window's widgets before the next one opens, so the next sweep cannot blame
      // them on the wrong window. Work they left behind is then drained before the loop goes on.
      keep.clear();
      QToolTip::hideText();
      settle();
    }
  }
}

// The labels that keep markup of the program's own still show it as markup, the outside text in
// them as written.
TEST_F(OutsideTextShownAsWrittenTest, TheProfilesOwnLinksStayMarkup) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("ivan");
  contact->displayName = QStringLiteral("Ivan");
  // The tags stand at the very start and 200 more letters follow, 208 characters in all, long
  // enough to need the label that offers more.
  contact->status_message = QStringLiteral("<b>x</b>") + QString(200, QLatin1Char('y'));
  contact->isFriend = true;
  contact->userId = 9200;
  CustomTittleWindowController window(QStringLiteral("Profile"));
  auto* profile = new EditContactViewController;
  window.setContentViewController(profile);
  profile->setSelectContact(contact);
  window.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return profile->pendingWork() == 0; }));
  settle();
  EXPECT_EQ(profile->contactStatusMoreLabel->textFormat(), Qt::RichText);
  // The underline belongs to the program, so it must be in the label's source, while the format
  // checked above makes Qt draw it instead of showing its tags.
  EXPECT_TRUE(profile->contactStatusMoreLabel->text().startsWith(QStringLiteral("<u>")));
  EXPECT_EQ(profile->remarkLabel->textFormat(), Qt::RichText) << "the add-a-note link";
  // Compares the full status kept in the property, as a text this long may be shortened on the
  // label. Read as markup it would start with x; starting with the tag proves it is seen as
  // written.
  EXPECT_TRUE(
      seen(profile->contactStatusLabel->property("fullText").toString(), profile->contactStatusLabel->textFormat())
          .startsWith(QStringLiteral("<b>x</b>")));
}

}  // namespace
