// The block list page against the service emulator: what it lists on each tab, its empty notice
// and its failure notice, and what unblocking and deleting send, store and announce.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include "PagesTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/settings/pages/SettingBlockListViewController.h"

namespace {

using settingstest::Posted;

// Blocked contacts are put into the local database and blocked groups into the emulator, because
// the page takes its two lists from these two places. Both have to be in place before a page is
// made, since the page starts loading by itself.
class BlockListPageTest : public pagestest::ServicePagesTest {
 protected:
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    pagestest::ServicePagesTest::TearDown();
  }
  // A contact row with the block flag, status and user id given.
  qint64 blocked(const QString& name, const QString& display, int status = 1, qint64 userId = 900) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          "INSERT INTO Contact (account_name, display_name, friend, block, status, user_id) VALUES (?, ?, 1, 1, ?, ?)",
          {name, display, status, userId}));
      // Read inside the same database call as the insert, because the value belongs to the latest
      // insert on that connection.
      id = db.lastInsertRowId();
    });
    return id;
  }
  // The group has to exist at the service before the account can block it, so the order of the two
  // calls matters.
  void blockedGroup(qint64 id, const QString& title) {
    emulator->control("groups.create", {{"id", id}, {"root", "owner"}, {"title", title}, {"members", QJsonArray{}}});
    emulator->control("groups.block", {{"account", accountName}, {"id", id}});
  }
  // Loaded means that the attempt has ended, not that it worked: a refused group list also ends
  // here, and groupListFailed tells the two apart. A timeout leaves only this helper, and the test
  // goes on.
  static void waitLoaded(SettingBlockListViewController& page) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.loaded(); }, 15000));
  }
  // Names of the rows on the current tab only, in the order shown.
  static QStringList names(SettingBlockListViewController& page) {
    QStringList shown;
    for (BlockTableCellView* cell : page.shownCells()) shown << cell->nameText();
    return shown;
  }
  QVariant column(const QString& sql, const QVariantList& args) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) value = rs.objectForColumn(0);
    });
    return value;
  }
};

TEST_F(BlockListPageTest, NothingBlockedShowsTheNoticeOnEitherTab) {
  SettingBlockListViewController page;
  waitLoaded(page);
  // Checked first so that the notice below rests on an answer that held no groups and not on a
  // failed call.
  EXPECT_FALSE(page.groupListFailed());
  EXPECT_FALSE(page.emptyBlockWarningView->isHidden());
  EXPECT_TRUE(page.tableView->isHidden());
  EXPECT_EQ(page.emptyWarningMsgLabel->text(), foundation::localized("setting_block_emptylist"));
  page.onTabGroupButton();
  EXPECT_FALSE(page.emptyBlockWarningView->isHidden());
}

TEST_F(BlockListPageTest, ContactsAreSortedAndDeletedOnesLeftOutGroupsKeepTheServicesOrder) {
  blocked("zed", "zed");
  blocked("amy", "Amy");
  // Status 3 keeps this contact out of the list although its block flag is set.
  blocked("gone", "Gone", 3);
  blockedGroup(502, "Second");
  blockedGroup(501, "First");
  SettingBlockListViewController page;
  waitLoaded(page);
  EXPECT_TRUE(page.isContactMode());
  EXPECT_EQ(names(page), QStringList({"Amy", "zed"}));
  page.onTabGroupButton();
  ASSERT_EQ(page.blockGroupList().size(), 2);
  // 502 was blocked first and stays first. Sorting by id or by title would have put "First" ahead
  // of it.
  EXPECT_EQ(page.blockGroupList().at(0)->groupName, "Second");
  EXPECT_EQ(*page.blockGroupList().at(0)->groupId, 502);
  // The group was made with no members besides its owner, who is counted.
  EXPECT_EQ(*page.blockGroupList().at(0)->memberCount, 1);
  EXPECT_EQ(names(page).size(), 2);
}

TEST_F(BlockListPageTest, BlockedGroupsAloneKeepTheNoticeHidden) {
  blockedGroup(501, "First");
  SettingBlockListViewController page;
  waitLoaded(page);
  // The contacts tab has no rows here, yet one blocked group is enough to keep the notice away.
  // The notice speaks for both lists, not for the open tab.
  EXPECT_TRUE(page.emptyBlockWarningView->isHidden());
  EXPECT_FALSE(page.tableView->isHidden());
  EXPECT_TRUE(page.shownCells().isEmpty());
}

TEST_F(BlockListPageTest, AFailedGroupListIsToldApartFromAnEmptyOne) {
  blocked("amy", "Amy");
  // Refusal has to be switched on before the page exists, because the first load begins with it.
  refuseCalls();
  SettingBlockListViewController page;
  waitLoaded(page);
  EXPECT_TRUE(page.groupListFailed());
  // The contacts still show; the groups tab says why it is empty.
  EXPECT_EQ(names(page), QStringList{"Amy"});
  EXPECT_TRUE(page.emptyBlockWarningView->isHidden());
  page.onTabGroupButton();
  EXPECT_FALSE(page.emptyBlockWarningView->isHidden());
  EXPECT_NE(page.emptyWarningMsgLabel->text(), foundation::localized("setting_block_emptylist"));
  EXPECT_TRUE(page.emptyWarningMsgLabel->text().startsWith(foundation::localized("msg_unknown_error")));

  // Nothing blocked locally and no answer: still no claim that nothing is blocked.
  inDB([](database::Connection& db) { EXPECT_TRUE(db.executeUpdate("DELETE FROM Contact")); });
  // The contact is gone and calls are still refused, so both lists are empty after this load but
  // only one is known to be. The contacts tab must then show the failure as well.
  page.loadData();
  waitLoaded(page);
  page.onTabContactButton();
  EXPECT_FALSE(page.emptyBlockWarningView->isHidden());
  EXPECT_NE(page.emptyWarningMsgLabel->text(), foundation::localized("setting_block_emptylist"));
}

TEST_F(BlockListPageTest, MenusOfContactsAndGroups) {
  blocked("amy", "Amy");
  blockedGroup(501, "First");
  SettingBlockListViewController page;
  waitLoaded(page);
  // The menu is built for the selected row, so the selection comes first. A contact can be deleted
  // or unblocked, a group only unblocked.
  page.setSelData(page.blockContactList().first());
  QMenu* menu = page.createMenuItems();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions().at(0)->text(), foundation::localized("Delete"));
  EXPECT_EQ(menu->actions().at(1)->text(), foundation::localized("unblock"));
  delete menu;
  page.setSelData(page.blockGroupList().first());
  menu = page.createMenuItems();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().at(0)->text(), foundation::localized("unblock"));
  delete menu;
}

TEST_F(BlockListPageTest, UnblockingAContactSendsStoresAndTellsTheLists) {
  const qint64 id = blocked("amy", "Amy", 1, 901);
  SettingBlockListViewController page;
  waitLoaded(page);
  Posted contacts(foundation::kContactDataUpdateNotification);
  Posted chats(foundation::kChatlistDataUpdateNotification);
  page.setSelData(page.blockContactList().first());
  page.onUnBlockButton();
  // By the time the chat list is told, the contact lists must have been told exactly once, which
  // is why only this notification is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chats.seen.isEmpty(); }, 15000));
  EXPECT_EQ(contacts.seen.size(), 1);
  const QJsonObject body =
      emulator->lastRequest(QStringLiteral("/brisvane/v1/user/%1/contact/block").arg(pagestest::kUserId))
          .value("json")
          .toObject();
  // The target is the contact's user id, 901, and not its row id in the local table. The whole
  // list is compared, so a second target would fail.
  EXPECT_EQ(body.value("targets").toArray(),
            QJsonArray({QJsonObject{{"contactType", "person"}, {"targetId", 901}, {"isBlock", 0}}}));
  EXPECT_EQ(column("SELECT block FROM Contact WHERE id = ?", {id}).toInt(), 0);
  // The page reloads by itself after the change. Asking for loaded as well keeps the check from
  // passing on a list that is still being filled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.loaded() && page.blockContactList().isEmpty(); }, 15000));
}

TEST_F(BlockListPageTest, UnblockingAGroupSendsTheRoom) {
  blockedGroup(501, "First");
  SettingBlockListViewController page;
  waitLoaded(page);
  page.setSelData(page.blockGroupList().first());
  page.onUnBlockButton();
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/v1/user/", 1));
  const QJsonObject body = emulator->lastRequest("/brisvane/v1/user/").value("json").toObject();
  // A group goes out under the type "chatroom" with its group id as the target, where a contact
  // goes out as "person".
  EXPECT_EQ(body.value("targets").toArray().first().toObject().value("contactType"), "chatroom");
  EXPECT_EQ(body.value("targets").toArray().first().toObject().value("targetId"), 501);
}

TEST_F(BlockListPageTest, RefusedUnblockAndDeleteAreReportedAndChangeNothing) {
  const qint64 id = blocked("amy", "Amy");
  SettingBlockListViewController page;
  waitLoaded(page);
  Posted chats(foundation::kChatlistDataUpdateNotification);
  // Refused only after loading, so the row is there to be selected and just the two actions fail.
  refuseCalls();
  page.setSelData(page.blockContactList().first());
  page.onUnBlockButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return settingstest::upAlert(page) != nullptr; }, 15000));
  EXPECT_TRUE(settingstest::upAlert(page)->alertMsg().startsWith(foundation::localized("msg_unknown_error")));
  // The first alert must be answered before the delete, or the next wait would find it still up
  // and pass at once.
  settingstest::answer(page, 0);
  // The selection is not set again: it survives the refused unblock, so this acts on the same
  // contact.
  page.onDeleteBlockButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return settingstest::upAlert(page) != nullptr; }, 15000));
  EXPECT_EQ(column("SELECT block FROM Contact WHERE id = ?", {id}).toInt(), 1);
  EXPECT_EQ(column("SELECT friend FROM Contact WHERE id = ?", {id}).toInt(), 1);
  EXPECT_TRUE(chats.seen.isEmpty());
  EXPECT_EQ(page.blockContactList().size(), 1);
}

TEST_F(BlockListPageTest, DeletingSendsTheTypeOfPersonOrBotAndTellsNoList) {
  const qint64 person = blocked("amy", "Amy");
  blocked("@helper", "Helper", 1, 902);
  SettingBlockListViewController page;
  waitLoaded(page);
  Posted chats(foundation::kChatlistDataUpdateNotification);
  ASSERT_EQ(page.blockContactList().size(), 2);
  // Both deletes are started without waiting for the first answer, so the requests are looked up
  // by target name below and not by order of arrival.
  for (const ContactPtr& contact : page.blockContactList()) {
    page.setSelData(contact);
    page.onDeleteBlockButton();
  }
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/user/%1/friend").arg(pagestest::kUserId), 2));
  QMap<QString, QString> types;
  for (const QJsonValue& r : emulator->requests(QStringLiteral("/brisvane/user/%1/friend").arg(pagestest::kUserId))) {
    const QJsonObject query = r.toObject().value("query").toObject();
    types.insert(query.value("targetName").toString(), query.value("type").toString());
  }
  EXPECT_EQ(types.value("amy"), "1");
  // The "@" of the stored name is not sent, so the bot is found under "helper". Its type is 0
  // where a person's is 1.
  EXPECT_EQ(types.value("helper"), "0");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.loaded() && page.blockContactList().isEmpty(); }, 15000));
  // Deleting ends the friendship as well as the block, so both flags read 0 afterwards.
  EXPECT_EQ(column("SELECT friend FROM Contact WHERE id = ?", {person}).toInt(), 0);
  EXPECT_EQ(column("SELECT block FROM Contact WHERE id = ?", {person}).toInt(), 0);
  EXPECT_TRUE(chats.seen.isEmpty());
}

TEST_F(BlockListPageTest, PageRendersInEnglishAndBurmese) {
  blocked("amy", "Amy Lee");
  blockedGroup(501, "Book club");
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("my")}) {
    BundleEx::setLanguage(language);
    SettingBlockListViewController page;
    page.resize(560, 480);
    waitLoaded(page);
    testsupport::saveSnapshot(&page, "settings_blocklist_" + language);
    // The page opens on the contacts tab, so the blocked group adds no row here.
    ASSERT_EQ(page.shownCells().size(), 1);
    // The edit button holds its whole title in every language.
    const QString title = page.shownCells().first()->editTitle();
    QFont font = QGuiApplication::font();
    font.setPixelSize(16);
    // The title is measured at 16 pixels in the application's font. The button's width has to
    // follow the title, because a translated one can be longer than the English.
    EXPECT_GE(BlockTableCellView::editButtonRect(QRect(0, 0, 520, 64), title).width(),
              QFontMetrics(font).horizontalAdvance(title));
  }
}

}  // namespace
