// Three people in a group, in the real program. alice, bob and carol sign in to three clients
// started with the README's commands (three profiles, the demo accounts); alice makes a group of
// the three from a computer of her own (the demo peer, through the group manager), and each opens
// it from the chat list. Texts typed into a group view's input and sent with Enter reach the
// others' open views (their inactive windows count them, and the view reads them once its window
// is the active one); a member typing shows in another's open view; a mention picked from the
// member list with keys reaches the mentioned member as one. A member held by the group's
// speaking frequency (set by alice from her other computer) is told how long to wait, and what
// she tries to send meanwhile goes nowhere; a member added later gets only what was sent after.
// The windows are photographed; the databases are read once the clients have ended.
#include <QFile>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"

namespace {

const QString kGroup = QStringLiteral("Trip planning");
// The chat list's rows, one under the other from smoke::kFirstRow.
constexpr int kRowHeight = 64;
const QString kGoodMorning = QStringLiteral("Good morning, everyone");
const QString kFromAlice = QStringLiteral("Hello both, typed in the group view");
const QString kFromBob = QStringLiteral("Bob here, answering the group");
const QString kMention = QStringLiteral("bring the map please");
const QString kBeforeCarol = QStringLiteral("Before Carol was added");
const QString kAfterCarol = QStringLiteral("After Carol was added");
const QString kFirstFromCarol = QStringLiteral("Carol speaks once");
const QString kTooSoon = QStringLiteral("Carol speaks again too soon");

class SmokeGroup : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    smoke::SmokeTest::SetUp();
    carol.keychain = root + QStringLiteral("/keychain-carol.json");
  }
  void TearDown() override {
    end(carol);
    smoke::SmokeTest::TearDown();
  }

  // Ends the client's run.sh (which ends its program) without touching its window.
  static void end(smoke::Client& client) {
    if (client.run.state() == QProcess::NotRunning) return;
    client.run.terminate();
    if (!client.run.waitForFinished(30000)) client.run.kill();
    client.run.waitForFinished(5000);
    if (client.app > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(client.app))) ::kill(client.app, SIGKILL);
  }

  // alice's client (which starts the emulator with the demo history) and the other clients
  // named, each signed in; their main windows in the same order.
  QStringList startClients(const QList<std::pair<smoke::Client*, QString>>& others) {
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
    aliceElsewhere({QStringLiteral("--to"), QStringLiteral("carol"), QStringLiteral("Hi Carol, a group is coming"),
                    QStringLiteral("--new-group"), kGroup, QStringLiteral("--members"), QStringLiteral("bob,carol")});
    if (HasFatalFailure()) return {};
    // A client may list the new group as an invitation under a placeholder until its record is
    // read again, which the group view does as it loads: each member opens it once, then leaves
    // the keyboard to alice's window so that what arrives next stays unread in theirs.
    testsupport::spinFor(5000);
    for (int i = 1; i < windows.size(); ++i) {
      openNewestChat(windows.at(i));
      if (HasFatalFailure()) return {};
    }
    EXPECT_TRUE(desktop.focus(windows.first()));
    // A computer keeps no group message dated before it stored the group: the greeting waits
    // until the invitations have been taken.
    testsupport::spinFor(15000);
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
    const QPoint first = desktop.geometry(window).topLeft() + smoke::kFirstRow;
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.click(first));
    testsupport::spinFor(3000);
    ASSERT_TRUE(desktop.click(first + QPoint(0, kRowHeight)));
    testsupport::spinFor(1500);
    ASSERT_TRUE(desktop.click(first));
    testsupport::spinFor(2000);
  }

  // Sends demo-send.sh steps as alice from a computer of her own; fails the test when it fails.
  void aliceElsewhere(const QStringList& steps) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    ASSERT_EQ(smoke::demoSend(env, QStringList{QStringLiteral("--as"), QStringLiteral("alice")} + steps, &output), 0)
        << qPrintable(output) << qPrintable(emulatorLog());
  }

  // The client quits from its main window (ctrl+q), which ends its run.sh.
  void quit(smoke::Client& client, const QString& window) {
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client.run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client.output());
  }

  // Whether each client's main window counts its number of unread messages within a minute.
  bool countsReach(const QList<std::tuple<smoke::Client*, QString, int>>& wanted) {
    return testsupport::spinUntil(
        [&] {
          for (const auto& [client, account, count] : wanted)
            if (unreadCount(*client, account) != count) return false;
          return true;
        },
        60000);
  }

  // The texts of the group named `title` in the account's database, once its client has ended;
  // `mentionedBy` gets who mentioned the account in an unread text, by the name the text uses.
  QStringList groupTexts(smoke::Client& client, const QString& account, const QString& title,
                         QString* mentionedBy = nullptr) {
    QStringList texts;
    const QString profile = &client == &alice ? QString() : account;
    const bool read = smoke::readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          std::optional<qint64> id;
          for (const GroupInfoPtr& group : GroupInfo::listGroupsWithDB(db))
            if (group->groupName == title) id = group->groupId;
          ASSERT_TRUE(id) << qPrintable(account) << " has no group " << qPrintable(title);
          auto rs =
              db.executeQuery(QStringLiteral("SELECT id FROM GroupMessage WHERE group_id = ? ORDER BY id"), {*id});
          while (rs.next()) {
            const GroupChatPtr row = GroupChat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
            if (!row) continue;
            const QString text = row->getMessageString();
            texts << text;
            if (mentionedBy && text.startsWith(QLatin1Char('@')) && text.endsWith(kMention)) {
              const QString name = text.mid(1, text.indexOf(QLatin1Char(' ')) - 1);
              *mentionedBy = GroupChat::getMentionUserName(static_cast<int>(*id), account, name, db);
            }
          }
        },
        profile);
    EXPECT_TRUE(read) << qPrintable(account) << "'s database could not be read";
    return texts;
  }

  // The part of a main window above its chat's tool buttons, where who is typing shows.
  QImage typingArea(const QString& name, const QString& window) {
    const QRect frame = desktop.geometry(window);
    const QRect area(frame.left() + smoke::kChatPaneLeft, frame.bottom() - 170, frame.width() - smoke::kChatPaneLeft,
                     110);
    return screenshot(name).copy(area);
  }

  QString password;
  smoke::Client carol;
};

TEST_F(SmokeGroup, ThreeMembersTalkTypeAndMentionInTheirOpenGroupViews) {
  const QStringList windows = startClients({{&bob, QStringLiteral("bob")}, {&carol, QStringLiteral("carol")}});
  ASSERT_EQ(windows.size(), 3);
  const QString aliceMain = windows[0], bobMain = windows[1], carolMain = windows[2];
  for (const QString& window : {carolMain, bobMain, aliceMain}) {
    openNewestChat(window);
    ASSERT_FALSE(HasFatalFailure());
  }
  screenshot(QStringLiteral("smoke-group-alice-open.png"));
  const int bobUnread = unreadCount(bob, QStringLiteral("bob"));
  const int carolUnread = unreadCount(carol, QStringLiteral("carol"));

  // alice's text reaches both inactive windows; bob's open view reads it once his window is active.
  typeAndSend(aliceMain, kFromAlice);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(
      countsReach({{&bob, QStringLiteral("bob"), bobUnread + 1}, {&carol, QStringLiteral("carol"), carolUnread + 1}}))
      << "alice's text did not reach both members\n"
      << qPrintable(alice.output());
  screenshot(QStringLiteral("smoke-group-alice-sent.png"));
  ASSERT_TRUE(desktop.focus(bobMain));
  EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) == bobUnread; }, 15000))
      << "bob's open group view did not read alice's text";

  // bob answers; alice's open view and carol's inactive window get it.
  const int aliceUnread = unreadCount(alice, QStringLiteral("alice"));
  typeAndSend(bobMain, kFromBob);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(countsReach(
      {{&alice, QStringLiteral("alice"), aliceUnread + 1}, {&carol, QStringLiteral("carol"), carolUnread + 2}}))
      << "bob's answer did not reach both members\n"
      << qPrintable(bob.output());
  testsupport::spinFor(800);
  screenshot(QStringLiteral("smoke-group-bob-answered.png"));

  // bob types without sending: alice's open view names him while he types. Her window is raised
  // over his (there is no window manager) while his keeps the keyboard.
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(desktop.xdotool({QStringLiteral("windowraise"), aliceMain}));
  testsupport::spinFor(500);
  const QImage quiet = typingArea(QStringLiteral("smoke-group-alice-quiet.png"), aliceMain);
  // He keeps typing: a typing notice goes out at most every few seconds.
  bool shown = false;
  for (int word = 0; word < 8 && !shown; ++word) {
    ASSERT_TRUE(desktop.type(QStringLiteral(" thinking")));
    shown = testsupport::spinUntil(
        [&] {
          const QImage typing = typingArea(QStringLiteral("smoke-group-alice-sees-typing.png"), aliceMain);
          return !typing.isNull() && typing != quiet;
        },
        2500);
  }
  EXPECT_TRUE(shown) << "alice's open view did not show bob typing" << qPrintable(alice.output());
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.key(QStringLiteral("BackSpace")));

  // alice mentions carol: "@car" offers her alone in the member list, Enter picks her, Enter sends.
  const QRect frame = desktop.geometry(aliceMain);
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.click(QPoint(frame.left() + (smoke::kChatPaneLeft + frame.width()) / 2, frame.bottom() - 24)));
  ASSERT_TRUE(desktop.type(QStringLiteral("@car")));
  testsupport::spinFor(1000);
  screenshot(QStringLiteral("smoke-group-alice-mention-list.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(desktop.type(kMention));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  EXPECT_TRUE(countsReach({{&carol, QStringLiteral("carol"), carolUnread + 3}}))
      << "alice's mention did not reach carol";
  // Her window comes to the top without the keyboard, so the mention stays unread.
  ASSERT_TRUE(desktop.xdotool({QStringLiteral("windowraise"), carolMain}));
  testsupport::spinFor(1500);
  screenshot(QStringLiteral("smoke-group-carol-mentioned.png"));

  // carol's client ends with the mention unread; the others quit.
  end(carol);
  quit(bob, bobMain);
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  QString mentionedBy;
  const QStringList carols = groupTexts(carol, QStringLiteral("carol"), kGroup, &mentionedBy);
  EXPECT_EQ(carols.count(kFromAlice), 1);
  EXPECT_EQ(carols.count(kFromBob), 1);
  EXPECT_EQ(mentionedBy, QStringLiteral("alice")) << qPrintable(carols.join(QLatin1Char('\n')));
  const QStringList alices = groupTexts(alice, QStringLiteral("alice"), kGroup);
  EXPECT_EQ(alices.count(kFromAlice), 1);
  EXPECT_EQ(alices.count(kFromBob), 1);
  EXPECT_FALSE(alices.join(QLatin1Char('\n')).contains(QStringLiteral("thinking")));
}

TEST_F(SmokeGroup, AHeldMemberIsToldToWaitAndALaterMemberGetsOnlyLaterTexts) {
  const QStringList windows = startClients({{&carol, QStringLiteral("carol")}});
  ASSERT_EQ(windows.size(), 2);
  const QString aliceMain = windows[0], carolMain = windows[1];

  // alice (the group's owner, on her other computer) makes members wait ten minutes between
  // their texts; carol's view reads the group again as it opens.
  aliceElsewhere({QStringLiteral("--to-group"), kGroup, QStringLiteral("--speaking-frequency"), QStringLiteral("600")});
  ASSERT_FALSE(HasFatalFailure());
  openNewestChat(aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  openNewestChat(carolMain);
  ASSERT_FALSE(HasFatalFailure());
  const int aliceUnread = unreadCount(alice, QStringLiteral("alice"));
  typeAndSend(carolMain, kFirstFromCarol);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(countsReach({{&alice, QStringLiteral("alice"), aliceUnread + 1}}))
      << "carol's first text did not reach alice\n"
      << qPrintable(carol.output());
  testsupport::spinFor(1500);
  screenshot(QStringLiteral("smoke-group-carol-waits.png"));
  typeAndSend(carolMain, kTooSoon);
  ASSERT_FALSE(HasFatalFailure());
  testsupport::spinFor(800);
  screenshot(QStringLiteral("smoke-group-carol-told-to-wait.png"));
  testsupport::spinFor(8000);
  EXPECT_EQ(unreadCount(alice, QStringLiteral("alice")), aliceUnread + 1) << "a text sent too soon went out";

  // From her other computer alice makes a group with bob, writes, adds carol, writes again.
  const int carolUnread = unreadCount(carol, QStringLiteral("carol"));
  aliceElsewhere({QStringLiteral("--new-group"), QStringLiteral("Book club"), QStringLiteral("--members"),
                  QStringLiteral("bob"), kBeforeCarol, QStringLiteral("--invite"), QStringLiteral("carol"),
                  kAfterCarol});
  ASSERT_FALSE(HasFatalFailure());
  // The invitation and the text reach her client; what she got is read from her database below.
  testsupport::spinUntil([&] { return unreadCount(carol, QStringLiteral("carol")) > carolUnread; }, 30000);
  openNewestChat(carolMain);
  ASSERT_FALSE(HasFatalFailure());
  testsupport::spinFor(2000);
  screenshot(QStringLiteral("smoke-group-carol-joined-later.png"));

  quit(carol, carolMain);
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QStringList late = groupTexts(carol, QStringLiteral("carol"), QStringLiteral("Book club"));
  EXPECT_TRUE(late.contains(kAfterCarol)) << qPrintable(late.join(QLatin1Char('\n')));
  EXPECT_FALSE(late.contains(kBeforeCarol));
  const QStringList alices = groupTexts(alice, QStringLiteral("alice"), kGroup);
  EXPECT_EQ(alices.count(kFirstFromCarol), 1);
  EXPECT_FALSE(alices.contains(kTooSoon));
}

}  // namespace
