#pragma once
// Three people in a group, in the real program: alice, bob and carol sign in to clients started
// with the README's commands (the demo accounts), and alice makes a group of them from a computer
// of her own (the demo peer, through the group manager); each member opens it from the chat list.
#include <QFile>
#include <functional>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/Palette.h"

namespace smoke {

inline const QString kGroup = QStringLiteral("Trip planning");
// alice's greeting once every member has the group.
inline const QString kGoodMorning = QStringLiteral("Good morning, everyone");
// alice's one-to-one text to carol before she makes the group.
inline const QString kGroupComing = QStringLiteral("Hi Carol, a group is coming");

class GroupTest : public SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    carol.keychain = root + QStringLiteral("/keychain-carol.json");
  }
  void TearDown() override {
    end(carol);
    SmokeTest::TearDown();
  }

  // Ends the client's run.sh (which ends its program) without touching its window.
  static void end(Client& client) {
    if (client.run.state() == QProcess::NotRunning) return;
    client.run.terminate();
    if (!client.run.waitForFinished(30000)) client.run.kill();
    client.run.waitForFinished(5000);
    if (client.app > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(client.app))) ::kill(client.app, SIGKILL);
  }

  // alice's client (which starts the emulator with the demo history) and the other clients
  // named, each signed in; their main windows in the same order.
  QStringList startClients(const QList<std::pair<Client*, QString>>& others) {
    QString code;
    startFirstClient(password, code);
    if (HasFatalFailure()) return {};
    QStringList windows{signedInClient(alice, QStringLiteral("alice"), password, code)};
    if (windows.last().isEmpty()) return {};
    for (const auto& [client, account] : others) {
      start(*client, {QStringLiteral("--profile"), account});
      if (HasFatalFailure()) return {};
      windows << signedInClient(*client, account, password, code);
      if (windows.last().isEmpty()) return {};
    }
    // The demo history arrives first; then alice, from a computer of her own, makes the group of
    // the three with the real group manager and greets it.
    EXPECT_GE(settledUnreadCount(alice, QStringLiteral("alice")), 0);
    for (const auto& [client, account] : others) EXPECT_GE(settledUnreadCount(*client, account), 0);
    // carol's list gets a second row as well (openNewestChat visits it).
    aliceElsewhere({QStringLiteral("--to"), QStringLiteral("carol"), kGroupComing, QStringLiteral("--new-group"),
                    kGroup, QStringLiteral("--members"), QStringLiteral("bob,carol")});
    if (HasFatalFailure()) return {};
    // Until the invitation is taken the group's row may come and go in the chat list, and the
    // clicks below go by row: they wait for it. A computer keeps no group message dated before it
    // stored the group, so the greeting waits for it as well. carol's row of alice's text comes
    // when it is decoded, which on a loaded computer may be after the group: it is waited for too.
    for (const auto& [client, account] : others) {
      EXPECT_TRUE(testsupport::spinUntil([&] { return joined(*client, account, kGroup); }, 60000))
          << qPrintable(account) << "'s computer did not take the invitation";
      if (account == QLatin1String("carol")) {
        EXPECT_TRUE(testsupport::spinUntil([&] { return holdsText(*client, account, kGroupComing); }, 60000))
            << "carol's computer did not read alice's text";
      }
    }
    // A client may list the new group under a placeholder until its record is read again, which
    // the group view does as it loads: each member opens it once, then leaves the keyboard to
    // alice's window so that what arrives next stays unread in theirs.
    for (int i = 1; i < windows.size(); ++i) {
      openNewestChat(windows.at(i));
      if (HasFatalFailure()) return {};
    }
    EXPECT_TRUE(desktop.focus(windows.first()));
    QList<int> before;
    for (const auto& [client, account] : others) before << unreadCount(*client, account);
    aliceElsewhere({QStringLiteral("--to-group"), kGroup, kGoodMorning});
    if (HasFatalFailure()) return {};
    // Counted once it is in (a late line of the history may come with it).
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          for (int i = 0; i < others.size(); ++i)
            if (unreadCount(*others[i].first, others[i].second) <= before[i]) return false;
          return true;
        },
        60000))
        << "the group's new text did not reach every member";
    for (int i = 0; i < windows.size(); ++i) {
      EXPECT_TRUE(desktop.focus(windows.at(i)));
      screenshot(
          QStringLiteral("smoke-group-list-%1.png").arg(i == 0 ? QStringLiteral("alice") : others.at(i - 1).second));
    }
    return windows;
  }

  // Opens the chat list's newest conversation, the group just written to; its window is the
  // active one afterwards. A client may list a new group as an invitation under a placeholder
  // name until its record is read again, which the group view does as it loads: the view is then
  // opened a second time, from the refreshed record, after a visit to the next row.
  void openNewestChat(const QString& window) {
    const QPoint first = desktop.geometry(window).topLeft() + kFirstRow;
    const QRect pane = desktop.geometry(window).adjusted(kChatPaneLeft, 0, 0, 0);
    ASSERT_TRUE(desktop.focus(window));
    // A row the list is still adding or dropping, or one waiting for its key, would move the
    // others under the clicks.
    shotOfReadRows(window);
    // The first row may be the chat open already: its click need not change the pane. Each click
    // is awaited until its row shows as selected (the list opens the chat in the same turn), so
    // that a loaded program's late answer to the click before is not taken for this one's.
    ASSERT_TRUE(desktop.click(first));
    awaitSelectedRow(window, first, 0);
    QImage shown = settledShot();
    ASSERT_TRUE(desktop.click(first + QPoint(0, kRowHeight)));
    awaitSelectedRow(window, first, 1);
    shown = changedShot(shown, pane);
    ASSERT_TRUE(desktop.click(first));
    awaitSelectedRow(window, first, 0);
    changedShot(shown, pane);
  }
  // Opens the chat list's first row and waits until the list shows it as selected, its chat open
  // behind it: a loaded program may take the click late, and a click at the chat's header before
  // then lands on the pane as it was.
  void openFirstRow(const QString& window) {
    const QPoint first = desktop.geometry(window).topLeft() + kFirstRow;
    ASSERT_TRUE(desktop.click(first));
    awaitSelectedRow(window, first, 0);
  }
  // Opens the demo group once a word in it made it the account's newest chat and the chat list
  // has taken that in (stored first, listed after): until then the one-to-one chat with the
  // account's peer may hold the first row, the peer's initial on its colour at its left. The
  // peer's row must be seen below the first: a list caught before its rows show has it nowhere.
  void openGroupListedFirst(const QString& window, const QString& account) {
    ASSERT_TRUE(desktop.focus(window));
    const QString shot = QStringLiteral("smoke-%1-group-first.png").arg(account);
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return rowOfPeer(screenshot(shot), window, demoPeer(account)) > 0; }, 30000))
        << "the group did not come first in " << qPrintable(account) << "'s chat list (" << qPrintable(shot) << ")";
    QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + shot);
    settledShot();
    openFirstRow(window);
  }
  // Waits until the chat list's row `index` (from 0, the first at `first`) shows as selected: the
  // selection's colour fills the row under its preview line. Fails the test, naming the windows
  // the window's program shows, when it does not.
  void awaitSelectedRow(const QString& window, const QPoint& first, int index) {
    const QPoint background = first + QPoint(0, index * kRowHeight + 28);
    const QRgb selection = QColor(QStringLiteral("#" DNMR_HEX_SELECTED_BACKGROUND)).rgb();
    const bool selected = testsupport::spinUntil(
        [&] {
          const QImage shot = screenshot(scratchShot());
          return shot.rect().contains(background) && shot.pixel(background) == selection;
        },
        30000);
    QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + scratchShot());
    if (selected) return;
    QString pid;
    QStringList titles;
    if (desktop.xdotool({QStringLiteral("getwindowpid"), window}, &pid))
      for (const QString& id : desktop.visibleWindows(pid.trimmed().toLongLong())) titles << desktop.title(id);
    ADD_FAILURE() << "row " << index + 1 << " of the chat list did not show as selected; windows "
                  << qPrintable(titles.join(QStringLiteral(" | ")));
  }

  // The groups the account's database holds, read while its client runs (an invitation may be
  // under a placeholder name), and whether the one named `title` is joined: read again with the
  // time the account joined it, before which the computer keeps none of its messages, dated by
  // the invitation it took and the account a member. Until then the chat list may show it as an
  // invitation and drop that row again (a joined group without messages is not listed).
  QList<GroupInfoPtr> groupsOf(Client& client, const QString& account) {
    QList<GroupInfoPtr> groups;
    const QString profile = &client == &alice ? QString() : account;
    readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) { groups = GroupInfo::listGroupsWithDB(db) + GroupInfo::listUnjoinGroups(db); },
        profile);
    return groups;
  }
  // Whether the account's database, read while its client runs, holds `text` in the group `title`.
  bool holdsGroupText(Client& client, const QString& account, const QString& title, const QString& text) {
    bool found = false;
    for (const GroupInfoPtr& group : groupsOf(client, account))
      if (group->groupName == title && group->groupId)
        readAccountDatabase(
            root, client.keychain, account,
            [&](database::Connection& db) {
              for (const GroupChatPtr& row : groupRows(db, *group->groupId))
                found = found || row->getMessageString() == text;
            },
            &client == &alice ? QString() : account);
    return found;
  }
  // Whether the account's database, read while its client runs, holds `text` read in a one-to-one chat.
  bool holdsText(Client& client, const QString& account, const QString& text) {
    bool found = false;
    readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message"), {});
          while (!found && rs.next())
            if (const ChatPtr row = Chat::read(rs.longLongIntForColumn(0), db)) found = row->getMessageString() == text;
          rs.close();
        },
        &client == &alice ? QString() : account);
    return found;
  }
  // alice writes to the group from her other computer and waits until her client has it: what
  // was sent to the group before is in her client by then, so a text that did not come never will.
  void laterTextIn(const QString& text) {
    aliceElsewhere({QStringLiteral("--to-group"), kGroup, text});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return holdsGroupText(alice, QStringLiteral("alice"), kGroup, text); }, 60000))
        << "alice's later text did not reach her client\n"
        << qPrintable(alice.output()) << qPrintable(emulatorLog());
  }
  bool joined(Client& client, const QString& account, const QString& title) {
    for (const GroupInfoPtr& group : groupsOf(client, account))
      if (group->groupName == title && group->receiveInviteTime && group->lastUpdateTime.value_or(0) > 0 &&
          !group->isNotJoinGroup())
        return true;
    return false;
  }

  // Sends demo-send.sh steps as alice from a computer of her own; fails the test when it fails.
  void aliceElsewhere(const QStringList& steps) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    ASSERT_EQ(demoSend(env, QStringList{QStringLiteral("--as"), QStringLiteral("alice")} + steps, &output), 0)
        << qPrintable(output) << qPrintable(emulatorLog());
  }

  // The client quits from its main window (ctrl+q), which ends its run.sh.
  void quit(Client& client, const QString& window) {
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client.run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client.output());
  }

  // Whether each client's main window counts its number of unread messages within a minute.
  bool countsReach(const QList<std::tuple<Client*, QString, int>>& wanted) {
    return testsupport::spinUntil(
        [&] {
          for (const auto& [client, account, count] : wanted)
            if (unreadCount(*client, account) != count) return false;
          return true;
        },
        60000);
  }

  // Runs `work` on the account's database with the id of its group named `title`, once its client
  // has ended; false when the database could not be read.
  bool inGroupOf(Client& client, const QString& account, const QString& title,
                 const std::function<void(database::Connection& db, qint64 groupId)>& work) {
    const QString profile = &client == &alice ? QString() : account;
    return readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          std::optional<qint64> id;
          for (const GroupInfoPtr& group : GroupInfo::listGroupsWithDB(db))
            if (group->groupName == title) id = group->groupId;
          ASSERT_TRUE(id) << qPrintable(account) << " has no group " << qPrintable(title);
          work(db, *id);
        },
        profile);
  }
  // The group's message records in the order stored.
  static QList<GroupChatPtr> groupRows(database::Connection& db, qint64 groupId) {
    QList<qint64> ids;
    auto rs = db.executeQuery(QStringLiteral("SELECT id FROM GroupMessage WHERE group_id = ? ORDER BY id"), {groupId});
    while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
    rs.close();
    QList<GroupChatPtr> rows;
    for (const qint64 id : ids)
      if (const GroupChatPtr row = GroupChat::read(id, db)) rows.append(row);
    return rows;
  }

  QString password;
  Client carol;
};

}  // namespace smoke
