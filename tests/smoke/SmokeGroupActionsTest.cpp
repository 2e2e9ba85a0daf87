// What members do to a group's messages, in the real program between three people. alice (the
// group's owner), bob and carol have the group open in their clients. bob, a plain member,
// deletes carol's text from its menu: the confirmation offers no delete for everyone, and the
// text goes from his computer only. alice removes bob's text for everyone as the owner, pins a
// text of carol's and bans her from speaking, each from the message's menu: the removal and the
// pin show in the others' open views (photographed), and carol, once her view has read the
// group again, is told she may not speak; what she tries to send goes nowhere. The databases are
// read once the clients have ended.
//
// The screen is read where the program gives no other handle: other members' texts are found by
// the grey of their bubbles, the select bar's button by its blue, the confirmation's Delete by
// its red.
#include "SmokeBubbles.h"
#include "SmokeGroupFixture.h"

namespace {

using smoke::kGroup;

const QString kFromCarol = QStringLiteral("Carol's plan, for everyone to keep");
const QString kFromBob = QStringLiteral("Bob's remark the owner removes");
const QString kPinMe = QStringLiteral("Carol's meeting point, pinned");
const QString kAfterBan = QStringLiteral("Carol tries to speak while banned");

class SmokeGroupActions : public smoke::GroupTest {
 protected:
  using Bubble = smoke::OtherBubble;

  // The newest other member's bubble in the window, photographed as `name`; its window is the
  // active one afterwards.
  std::optional<Bubble> newestOtherBubble(const QString& window, const QString& name) {
    EXPECT_TRUE(desktop.focus(window));
    const QList<Bubble> bubbles = smoke::otherBubbles(settledShot(name), desktop.geometry(window));
    if (bubbles.isEmpty()) return std::nullopt;
    return bubbles.last();
  }

  // Sends a text from the window's input and waits until the other clients count it.
  void sendAndWait(const QString& window, const QString& text,
                   const QList<std::pair<smoke::Client*, QString>>& others) {
    QList<int> before;
    for (const auto& [client, account] : others) before << unreadCount(*client, account);
    typeAndSend(window, text);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          for (int i = 0; i < others.size(); ++i)
            if (unreadCount(*others[i].first, others[i].second) <= before[i]) return false;
          return true;
        },
        60000))
        << qPrintable(text) << " did not reach every member";
    settledShot();
  }

  // The menu's Delete (`up` entries from the bottom) ticks the row; the select bar's button
  // asks; the confirmation window, photographed as `name`, is returned with its photograph.
  QString deleteFromMenu(smoke::Client& client, const QString& window, const Bubble& bubble, int up,
                         const QString& menuShot, const QString& name, QImage& asking) {
    if (openMenuAt(client, bubble.centre()).isEmpty()) return {};
    screenshot(menuShot);
    choose(0, up);
    if (HasFatalFailure()) return {};
    const QRect frame = desktop.geometry(window);
    const QImage selecting = screenshot(name + QStringLiteral("-select.png"));
    const QRect bar(frame.left() + smoke::kChatPaneLeft, frame.bottom() - 70, frame.width() - smoke::kChatPaneLeft, 70);
    const QRect confirm = smoke::pixelsIn(selecting, bar, smoke::ownBubbleColour);
    EXPECT_FALSE(confirm.isEmpty()) << "no Delete button in the select bar";
    if (confirm.isEmpty()) return {};
    const QSet<QString> before = desktop.visibleWindows(client.app);
    if (!desktop.click(confirm.center())) return {};
    const QString dialog = newWindow(client, before, 10000);
    asking = settledShot(name + QStringLiteral(".png"));
    return dialog;
  }

  // The confirmation's red Delete.
  void pressRedDelete(const QString& dialog, const QImage& asking) {
    const QRect red = smoke::pixelsIn(asking, desktop.geometry(dialog), smoke::redColour);
    ASSERT_FALSE(red.isEmpty()) << "no red Delete in the confirmation";
    ASSERT_TRUE(desktop.click(red.center()));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          for (const smoke::Client* client : {&alice, &bob, &carol})
            if (desktop.visibleWindows(client->app).contains(dialog)) return false;
          return true;
        },
        15000))
        << "the confirmation stayed open";
    settledShot();
  }

  // The group's shown texts equal to `text` in the account's database read while its client
  // runs; -1 while it cannot be read or has no such group.
  int liveShownCount(smoke::Client& client, const QString& account, const QString& text) {
    int count = -1;
    for (const GroupInfoPtr& group : groupsOf(client, account))
      if (group->groupName == kGroup && group->groupId)
        smoke::readAccountDatabase(
            root, client.keychain, account,
            [&](database::Connection& db) {
              count = 0;
              for (const GroupChatPtr& row : groupRows(db, *group->groupId))
                if (row->show == 1 && row->messageType == GroupChat::kTypeText && row->getMessageString() == text)
                  ++count;
            },
            &client == &alice ? QString() : account);
    return count;
  }

  // The group's shown texts equal to `text`, in the account's database once its client ended.
  int shownCount(smoke::Client& client, const QString& account, const QString& text) {
    int count = 0;
    EXPECT_TRUE(inGroupOf(client, account, kGroup, [&](database::Connection& db, qint64 id) {
      for (const GroupChatPtr& row : groupRows(db, id))
        if (row->show == 1 && row->messageType == GroupChat::kTypeText && row->getMessageString() == text) ++count;
    }));
    return count;
  }
};

TEST_F(SmokeGroupActions, OwnerRemovesPinsAndBansInTheOthersOpenViewsAndAMemberDeletesOnlyForHimself) {
  const QStringList windows = startClients({{&bob, QStringLiteral("bob")}, {&carol, QStringLiteral("carol")}});
  ASSERT_EQ(windows.size(), 3);
  const QString aliceMain = windows[0], bobMain = windows[1], carolMain = windows[2];
  for (const QString& window : {carolMain, bobMain, aliceMain}) {
    openNewestChat(window);
    ASSERT_FALSE(HasFatalFailure());
  }
  const std::pair<smoke::Client*, QString> asAlice{&alice, QStringLiteral("alice")};
  const std::pair<smoke::Client*, QString> asBob{&bob, QStringLiteral("bob")};
  const std::pair<smoke::Client*, QString> asCarol{&carol, QStringLiteral("carol")};

  // bob, a plain member, deletes carol's text: the simple confirmation, without "Delete for
  // everyone"; Delete is the last entry of his menu.
  sendAndWait(carolMain, kFromCarol, {asAlice, asBob});
  ASSERT_FALSE(HasFatalFailure());
  std::optional<Bubble> carols = newestOtherBubble(bobMain, QStringLiteral("smoke-group-actions-bob.png"));
  ASSERT_TRUE(carols) << "no text of carol's in bob's view";
  QImage asking;
  QString dialog = deleteFromMenu(bob, bobMain, *carols, 1, QStringLiteral("smoke-group-actions-member-menu.png"),
                                  QStringLiteral("smoke-group-actions-member-confirm"), asking);
  ASSERT_FALSE(dialog.isEmpty()) << "no confirmation for bob";
  pressRedDelete(dialog, asking);
  ASSERT_FALSE(HasFatalFailure());
  screenshot(QStringLiteral("smoke-group-actions-bob-deleted.png"));

  // alice, the owner, removes bob's text for everyone: Delete is second from the bottom (her menu
  // ends with "Ban"); the confirmation offers "Admin Delete", its last choice.
  sendAndWait(bobMain, kFromBob, {asAlice, asCarol});
  ASSERT_FALSE(HasFatalFailure());
  std::optional<Bubble> bobs = newestOtherBubble(aliceMain, QStringLiteral("smoke-group-actions-alice.png"));
  ASSERT_TRUE(bobs) << "no text of bob's in alice's view";
  dialog = deleteFromMenu(alice, aliceMain, *bobs, 2, QStringLiteral("smoke-group-actions-owner-menu.png"),
                          QStringLiteral("smoke-group-actions-owner-confirm"), asking);
  ASSERT_FALSE(dialog.isEmpty()) << "no confirmation for alice";
  {
    // The choices are rows of text left in the window; the last one above the buttons.
    const QRect box = desktop.geometry(dialog);
    const QRect red = smoke::pixelsIn(asking, box, smoke::redColour);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_TRUE(desktop.click(QPoint(box.left() + 32, red.top() - 34)));
    asking = settledShot(QStringLiteral("smoke-group-actions-owner-admin-delete.png"));
  }
  pressRedDelete(dialog, asking);
  ASSERT_FALSE(HasFatalFailure());
  // The removal is in the others' computers before their views are photographed.
  for (const auto& [client, account] : {asBob, asCarol})
    EXPECT_TRUE(testsupport::spinUntil([&] { return liveShownCount(*client, account, kFromBob) == 0; }, 30000))
        << "bob's text still shows on " << qPrintable(account) << "'s computer";
  for (const QString& window : {bobMain, carolMain}) {
    ASSERT_TRUE(desktop.focus(window));
    settledShot(window == bobMain ? QStringLiteral("smoke-group-actions-bob-removed.png")
                                  : QStringLiteral("smoke-group-actions-carol-removed.png"));
  }

  // alice pins carol's next text (her menu's fifth entry: Reply, Forward, Copy, Copy several,
  // Pin), then bans carol from the same menu's last entry.
  sendAndWait(carolMain, kPinMe, {asAlice, asBob});
  ASSERT_FALSE(HasFatalFailure());
  carols = newestOtherBubble(aliceMain, QStringLiteral("smoke-group-actions-alice-pin.png"));
  ASSERT_TRUE(carols);
  ASSERT_FALSE(openMenuAt(alice, carols->centre()).isEmpty());
  choose(5);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-group-actions-alice-pinned.png"));
  ASSERT_TRUE(desktop.focus(bobMain));
  settledShot(QStringLiteral("smoke-group-actions-bob-pinned.png"));

  carols = newestOtherBubble(aliceMain, QStringLiteral("smoke-group-actions-alice-ban.png"));
  ASSERT_TRUE(carols);
  ASSERT_FALSE(openMenuAt(alice, carols->centre()).isEmpty());
  screenshot(QStringLiteral("smoke-group-actions-ban-menu.png"));
  choose(0, 1);
  ASSERT_FALSE(HasFatalFailure());
  settledShot();

  // carol's view reads the group again as it opens: she is told she may not speak, and her text
  // does not go out.
  openNewestChat(carolMain);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-group-actions-carol-banned.png"));
  const int aliceUnread = unreadCount(alice, QStringLiteral("alice"));
  typeAndSend(carolMain, kAfterBan);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-group-actions-carol-refused.png"));
  laterTextIn(QStringLiteral("Alice writes after the ban"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(unreadCount(alice, QStringLiteral("alice")), aliceUnread) << "a banned member's text went out";

  end(carol);
  quit(bob, bobMain);
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  // carol's text went from bob's computer only.
  EXPECT_EQ(shownCount(bob, QStringLiteral("bob"), kFromCarol), 0);
  EXPECT_EQ(shownCount(alice, QStringLiteral("alice"), kFromCarol), 1);
  EXPECT_EQ(shownCount(carol, QStringLiteral("carol"), kFromCarol), 1);
  // bob's text was removed for everyone, as a notice of the owner's removal.
  for (const auto& [client, account] : {asBob, asCarol, asAlice}) {
    EXPECT_EQ(shownCount(*client, account, kFromBob), 0) << qPrintable(account);
    int removed = 0;
    EXPECT_TRUE(inGroupOf(*client, account, kGroup, [&](database::Connection& db, qint64 id) {
      for (const GroupChatPtr& row : groupRows(db, id))
        if (row->isAdminDelete()) ++removed;
    }));
    EXPECT_EQ(removed, 1) << qPrintable(account) << " has no notice of the owner's removal";
  }
  // The pin of carol's text reached bob and carol.
  for (const auto& entry : {asBob, asCarol}) {
    const auto& client = entry.first;
    const auto& account = entry.second;
    int pins = 0;
    EXPECT_TRUE(inGroupOf(*client, account, kGroup, [&](database::Connection& db, qint64 id) {
      std::optional<qint64> pinned;
      const QList<GroupChatPtr> rows = groupRows(db, id);
      for (const GroupChatPtr& row : rows)
        if (row->messageType == GroupChat::kTypeText && row->getMessageString() == kPinMe) pinned = row->global_id;
      ASSERT_TRUE(pinned) << qPrintable(account) << " has no global id for the pinned text";
      for (const GroupChatPtr& row : rows)
        if (row->messageType == GroupChat::kTypePin && row->txtDict() &&
            row->txtDict()->value(QStringLiteral("global_id")).toInteger() == *pinned)
          ++pins;
    }));
    EXPECT_EQ(pins, 1) << qPrintable(account) << " has no pin of carol's text";
  }
  // The text carol tried while banned reached nobody.
  EXPECT_EQ(shownCount(alice, QStringLiteral("alice"), kAfterBan), 0);
  EXPECT_EQ(shownCount(bob, QStringLiteral("bob"), kAfterBan), 0);
}

}  // namespace
