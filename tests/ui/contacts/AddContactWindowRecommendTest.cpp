// The add-contact window's recommendation tab against the service emulator: filtering out what
// the user already has, the two collapsible sections, what a row opens, and the row cell's late
// pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QTableView>

#include "AddContactWindowTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using addcontacttest::AddContactWindowTest;
using Row = AddContactViewController::RecommendRow;

// Tests the recommendation tab from the service's answers to the windows its rows open. The
// fixture sets the emulator's answers before the window opens, because opening it sends both
// requests. The window filters the answers against contacts and groups stored in the database,
// then lays the rest out as one flat run of rows that the tests read by index and click. Hooks
// supply the contents of the profile and join windows. The last test uses the row cell without a
// window and decides itself when each picture arrives.
const QString kBusinessPath = QStringLiteral("/brisvane/recommend/business");
const QString kGroupPath = QStringLiteral("/brisvane/recommend/chatroom");

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

class AddContactWindowRecommendTest : public AddContactWindowTest {
 protected:
  void recommend(const QJsonArray& accounts, const QJsonArray& groups) {
    // Success is told twice: HTTP 200 for the transport and "status" 1 in the body. A refusal
    // keeps the 200 and sends 0 in the body.
    emulator->respond({{"method", "GET"},
                       {"path", kBusinessPath},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1}, {"list", accounts}}}});
    emulator->respond({{"method", "GET"},
                       {"path", kGroupPath},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1}, {"list", groups}}}});
  }
  static QJsonObject account(int id, const char* name, const char* displayName) {
    return {{"id", id}, {"name", name}, {"displayName", displayName}, {"photo", ""}};
  }
  static QJsonObject group(int id, const char* title, const char* token) {
    return {{"chatroomId", id}, {"title", title}, {"qrcodeToken", token}, {"photoKey", ""}};
  }
  // A friend business account of the user.
  static void businessFriend(const char* name, qint64 businessId, bool blocked) {
    // To be recognised as one the user already has, the contact carries both the name and the
    // business id of a recommended account.
    auto contact = std::make_shared<Contact>();
    contact->accountName = QString::fromLatin1(name);
    contact->displayName = QString::fromLatin1(name);
    contact->isFriend = true;
    contact->isBlock = blocked;
    contact->serverBusinessAccountID = businessId;
    // ASSERT needs a void function and, on failure, leaves just this helper; the calling test runs
    // on.
    ASSERT_TRUE(contact->create());
  }
  static void joinedGroup(qint64 id) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("Joined Club");
    group->relation = 1;
    group->lastReceiveMessageId = 0;
    ASSERT_TRUE(group->create());
  }
  QList<Row::Kind> kinds(AddContactViewController* view) {
    QList<Row::Kind> out;
    // Collects the kinds from top to bottom, so a whole layout can be compared in one check.
    for (int row = 0; row < view->numberOfRows(); ++row) out.append(view->recommendRowAt(row).kind);
    return out;
  }
  // Clicks a row of the list as the user does.
  static void click(AddContactViewController* view, int row) {
    QTableView* table = view->tableView();
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    // An item view takes its mouse events on the viewport, and visualRect is in viewport
    // coordinates.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(AddContactWindowRecommendTest, WhatTheUserHasIsLeftOutAndTheSectionsCollapse) {
  businessFriend("@shop", 2, false);
  businessFriend("@bank", 3, true);  // blocked: recommended again
  joinedGroup(11);
  recommend({account(1, "@news", "News Daily"), account(2, "@shop", "Shop"), account(3, "@bank", "Bank")},
            {group(11, "Joined Club", "t11"), group(12, "Official Talk", "t12"), group(13, "X", "t13")});
  AddContactViewController* view = open();
  // The two requests are answered separately, so both lists are awaited. Each getter is null until
  // its list has been stored.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->recommendAccounts() && view->recommendGroups(); }));
  EXPECT_TRUE(view->officeAccountButton()->isVisible());
  // Three accounts were offered. @shop is an unblocked friend and drops out; @bank is a friend
  // too, but blocked, so it stays: 3 - 1 = 2.
  ASSERT_EQ(view->recommendAccounts()->size(), 2);
  EXPECT_EQ(view->recommendAccounts()->at(0)->accountName, QStringLiteral("@news"));
  EXPECT_EQ(view->recommendAccounts()->at(1)->accountName, QStringLiteral("@bank"));
  // Group 11 is already joined, which leaves 12 and 13.
  ASSERT_EQ(view->recommendGroups()->size(), 2);

  view->officeAccountButton()->click();
  EXPECT_EQ(view->tabIndex(), AddContactViewController::kTabOfficial);
  EXPECT_TRUE(view->tableView()->isVisible());
  EXPECT_FALSE(view->emailContentView()->isVisible());
  EXPECT_FALSE(view->phoneContentView()->isVisible());
  // Headers are rows too: 1 + 2 accounts + 1 + 2 groups gives six, with the groups header at row
  // 3.
  const QList<Row::Kind> all{Row::AccountsHeader, Row::Account, Row::Account,
                             Row::GroupsHeader,   Row::Group,   Row::Group};
  EXPECT_EQ(kinds(view), all);
  const QString accountsHeader = platform::stringWithFormat(L("section_bot"), 2);
  const QString groupsHeader = QStringLiteral("%1 (2)").arg(L("Official Groups"));
  EXPECT_EQ(view->headerTextOfRow(0), accountsHeader);
  EXPECT_EQ(view->headerTextOfRow(3), groupsHeader);
  // Headers are 30 high and entries 64. An index past the end gets 32 instead of reading outside
  // the lists.
  EXPECT_EQ(view->heightOfRow(0), 30);
  EXPECT_EQ(view->heightOfRow(1), 64);
  EXPECT_EQ(view->heightOfRow(99), 32) << "a row the lists no longer cover";
  snapshot(QStringLiteral("add_contact_recommendations"));

  // Collapsing the accounts keeps their header; the groups header moves up with its count.
  click(view, 0);
  // Section 0 is the accounts, section 1 the groups.
  EXPECT_TRUE(view->collapsedSections().contains(0));
  EXPECT_EQ(kinds(view), (QList<Row::Kind>{Row::AccountsHeader, Row::GroupsHeader, Row::Group, Row::Group}));
  EXPECT_EQ(view->headerTextOfRow(0), accountsHeader);
  // With two account rows gone, the groups header moves from row 3 to row 1, and 6 - 2 leaves four
  // rows.
  EXPECT_EQ(view->headerTextOfRow(1), groupsHeader);
  // The table's model has to agree with numberOfRows, or clicks would land on the wrong entries.
  EXPECT_EQ(view->tableView()->model()->rowCount(), 4);
  snapshot(QStringLiteral("add_contact_recommendations_collapsed"));
  // A second click on the same header opens it again.
  click(view, 0);
  EXPECT_EQ(kinds(view), all);
}

TEST_F(AddContactWindowRecommendTest, NothingLeftToRecommendOrAFailedRequestKeepsTheTabHidden) {
  businessFriend("@shop", 2, false);
  // The only account offered is one the user has, and no group is offered at all, so two kinds of
  // "nothing" are covered.
  recommend({account(2, "@shop", "Shop")}, {});
  AddContactViewController* view = open();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->recommendAccounts() != nullptr; }));
  // An answer filtered down to nothing is stored as an empty list, which is different from the
  // null of a list never stored.
  EXPECT_TRUE(view->recommendAccounts()->isEmpty());
  EXPECT_FALSE(view->recommendGroups()) << "an empty answer stores nothing";
  EXPECT_FALSE(view->officeAccountButton()->isVisible());
  EXPECT_EQ(view->numberOfRows(), 0);
  opener.closeAll();
  // Objects given to deleteLater live until this event is handled. Sending it now removes the
  // closed window before the next one opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Refused requests: nothing stored; choosing the tab asks again.
  for (const QString& path : {kBusinessPath, kGroupPath}) {
    emulator->respond({{"method", "GET"}, {"path", path}, {"status", 200}, {"json", QJsonObject{{"status", 0}}}});
  }
  // The first window has already asked, so later requests are counted from here.
  const qsizetype before = emulator->requests(kBusinessPath).size();
  view = open();
  // One group request came from the first window; the second shows that the new window has asked
  // too.
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->requests(kGroupPath).size() >= 2; }));
  // The condition is never true, so this just runs the event loop for a while and lets the refused
  // answers be handled.
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_FALSE(view->recommendAccounts());
  EXPECT_FALSE(view->officeAccountButton()->isVisible());
  view->setTabIndex(AddContactViewController::kTabOfficial);
  // Two more than before: one from opening the window, one from choosing the tab while no accounts
  // are stored.
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->requests(kBusinessPath).size() == before + 2; }));
}

TEST_F(AddContactWindowRecommendTest, AnAccountOpensItsProfileWindowAndAGroupTheJoinWindowWithItsToken) {
  recommend({account(1, "@news", "News Daily"), account(3, "@bank", "Bank")},
            {group(12, "Official Talk", "t12"), group(13, "X", "t13")});
  AddContactViewController* view = open();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->recommendAccounts() && view->recommendGroups(); }));
  // The rows are now 0 accounts header, 1 @news, 2 @bank, 3 groups header, 4 group 12 and 5 group
  // 13.
  view->officeAccountButton()->click();

  // Without the hooks nothing opens.
  click(view, 1);
  EXPECT_FALSE(view->editContactWindow());
  click(view, 4);
  EXPECT_FALSE(view->joinGroupWindow());

  int profilesMade = 0;
  QStringList shown;
  QList<std::pair<qint64, QString>> joins;
  addcontactlater::Later hooks;
  hooks.makeContactProfile = [&](AddContactViewController&) -> QWidget* {
    ++profilesMade;
    return new QLabel(QStringLiteral("profile"));
  };
  hooks.setSelectContact = [&](QWidget* profile, const ContactPtr& contact) {
    // The widget handed over must be the label made by makeContactProfile, not the window around
    // it.
    EXPECT_TRUE(qobject_cast<QLabel*>(profile));
    shown << contact->accountName;
  };
  hooks.makeGroupJoin = [&](AddContactViewController&, const GroupInfoPtr& group, const QString& token) -> QWidget* {
    joins.append({group->groupId.value_or(0), token});
    return new QLabel(QStringLiteral("join"));
  };
  // The window is already open, so the hooks have to be looked up at the click and not when the
  // window is built.
  addcontactlater::setLater(hooks);

  click(view, 1);
  ASSERT_TRUE(view->editContactWindow());
  EXPECT_EQ(view->editContactWindow()->titleStr(), L("item_contact_edit"));
  EXPECT_TRUE(view->editContactWindow()->isVisible());
  click(view, 2);
  EXPECT_EQ(profilesMade, 1) << "the open profile window is reused";
  // Both clicks pass their contact on, though the profile was made once: reuse changes the
  // contact, not the widget.
  EXPECT_EQ(shown, (QStringList{"@news", "@bank"}));
  // Once closed, the next account opens a new window.
  view->editContactWindow()->closeWindow();
  // Closing must also clear the getter, since that is how the next click knows to make a new
  // window.
  EXPECT_FALSE(view->editContactWindow());
  click(view, 1);
  EXPECT_EQ(profilesMade, 2);
  ASSERT_TRUE(view->editContactWindow());

  click(view, 4);
  CustomTittleWindowController* join = view->joinGroupWindow();
  ASSERT_TRUE(join);
  EXPECT_EQ(join->titleStr(), L("title_edit_group"));
  // A QPointer turns null when its widget is destroyed, so the end of the old content can be
  // checked without touching freed memory.
  QPointer<QWidget> first = join->contentViewController();
  click(view, 5);
  EXPECT_EQ(view->joinGroupWindow(), join) << "one join window, fresh content for each group";
  EXPECT_NE(join->contentViewController(), first.data());
  // The replaced content is released by a deferred delete, which has to be handled before isNull()
  // can hold.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  // The id and the token belong together: each group row passes on the qrcodeToken that came with
  // it in the answer.
  EXPECT_EQ(joins, (QList<std::pair<qint64, QString>>{{12, "t12"}, {13, "t13"}}));
  EXPECT_EQ(view->lastSelectRow(), 5);
}

TEST_F(AddContactWindowRecommendTest, ACellReusedWhileAPictureLoadsShowsOnlyItsOwnItem) {
  QHash<QString, OfficeAccountRecommendCell::AvatarArrived> pending;
  // Returning a null image means "not at hand yet". The callback is kept, so the test can deliver
  // the picture at any later moment.
  OfficeAccountRecommendCell::setAvatarImageProvider(
      [&](const QString& photoKey, OfficeAccountRecommendCell::AvatarArrived arrived) {
        // insert replaces the callback under the same key, so after a second setGroup the newest
        // request is the one answered.
        pending.insert(photoKey, std::move(arrived));
        return QImage();
      });
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QImage blue(8, 8, QImage::Format_ARGB32);
  blue.fill(Qt::blue);

  auto talk = std::make_shared<GroupInfo>();
  talk->groupId = 12;
  talk->groupName = QStringLiteral("Official Talk");
  talk->photoKey = QStringLiteral("group-photo");
  auto news = std::make_shared<Contact>();
  news->accountName = QStringLiteral("@news");
  news->displayName = QStringLiteral("News Daily");
  news->setSearchKey(news->displayName);
  news->photoKey = QStringLiteral("news-photo");

  OfficeAccountRecommendCell cell;
  EXPECT_EQ(cell.badgeImageName(), OfficeAccountRecommendCell::kDefaultBadge);
  cell.setGroup(talk);
  EXPECT_FALSE(cell.initialsHidden()) << "initials until the picture comes";
  // The first two letters of "Official Talk".
  EXPECT_EQ(cell.initialsText(), QStringLiteral("Of"));
  // The colour follows from the group id, so a group keeps the same one wherever its initials are
  // drawn.
  EXPECT_EQ(cell.initialsColor(), StyleUtil::getAvatarBGColor(12));
  EXPECT_EQ(cell.reuseKey(), QStringLiteral("12"));

  // Reused for an account while the group's picture loads.
  cell.prepareForReuse();
  cell.setAccount(news);
  EXPECT_TRUE(cell.initialsHidden()) << "no initials left from the group";
  // An account waits behind a placeholder picture, whereas a group waits behind its initials.
  EXPECT_EQ(cell.avatarImageName(), OfficeAccountRecommendCell::kPlaceholder);
  EXPECT_EQ(cell.nameText(), QStringLiteral("News Daily"));
  ASSERT_TRUE(pending.contains("group-photo") && pending.contains("news-photo"));
  // This answers the request made before the cell was reused. The cell now shows the account, so
  // it must drop the picture.
  pending.value("group-photo")(red);
  EXPECT_EQ(cell.avatarImageName(), OfficeAccountRecommendCell::kPlaceholder) << "the group's picture is not shown";
  EXPECT_TRUE(cell.initialsHidden());
  pending.value("news-photo")(blue);
  EXPECT_EQ(cell.avatarImage(), blue);
  // The name stands for a built-in image; once a real picture is set it has to be empty.
  EXPECT_TRUE(cell.avatarImageName().isEmpty());

  // A group whose picture could not be had keeps its initials.
  cell.prepareForReuse();
  cell.setGroup(talk);
  // A null image reports failure, and the initials stay as the fallback.
  pending.value("group-photo")(QImage());
  EXPECT_FALSE(cell.initialsHidden());
  // value() returns a copy, so the callback is still stored and can be called again. A picture
  // after a failure is accepted as long as the cell shows the same group.
  pending.value("group-photo")(red);
  EXPECT_TRUE(cell.initialsHidden());
  EXPECT_EQ(cell.avatarImage(), red);

  // An empty name falls back to "G", a single letter stands alone, and longer names give their
  // first two letters.
  const std::vector<std::pair<QString, QString>> initials = {{"", "G"}, {"X", "X"}, {"Team", "Te"}};
  for (const auto& [name, expected] : initials) EXPECT_EQ(OfficeAccountRecommendCell::groupInitials(name), expected);
}

}  // namespace
