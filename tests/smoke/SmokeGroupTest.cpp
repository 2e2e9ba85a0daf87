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

#include "SmokeGroupFixture.h"
#include "ui/chat/ChatPostList.h"

namespace {

using smoke::kGroup;

const QString kFromAlice = QStringLiteral("Hello both, typed in the group view");
const QString kFromBob = QStringLiteral("Bob here, answering the group");
const QString kMention = QStringLiteral("bring the map please");
const QString kBeforeCarol = QStringLiteral("Before Carol was added");
const QString kAfterCarol = QStringLiteral("After Carol was added");
const QString kFirstFromCarol = QStringLiteral("Carol speaks once");
const QString kTooSoon = QStringLiteral("Carol speaks again too soon");
const QString kAfterTooSoon = QStringLiteral("Alice writes after that");

class SmokeGroup : public smoke::GroupTest {
 protected:
  // The texts of the group named `title` in the account's database, once its client has ended;
  // `mentionedBy` gets who mentioned the account in an unread text, by the name the text uses.
  QStringList groupTexts(smoke::Client& client, const QString& account, const QString& title,
                         QString* mentionedBy = nullptr) {
    QStringList texts;
    const bool read = inGroupOf(client, account, title, [&](database::Connection& db, qint64 id) {
      for (const GroupChatPtr& row : groupRows(db, id)) {
        const QString text = row->getMessageString();
        texts << text;
        if (mentionedBy && text.startsWith(QLatin1Char('@')) && text.endsWith(kMention)) {
          const QString name = text.mid(1, text.indexOf(QLatin1Char(' ')) - 1);
          *mentionedBy = GroupChat::getMentionUserName(static_cast<int>(id), account, name, db);
        }
      }
    });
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
  settledShot(QStringLiteral("smoke-group-bob-answered.png"));

  // bob types without sending: alice's open view names him while he types. Her window is raised
  // over his (there is no window manager) while his keeps the keyboard.
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(desktop.xdotool({QStringLiteral("windowraise"), aliceMain}));
  settledShot();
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
  ASSERT_TRUE(desktop.click(
      QPoint(frame.left() + (smoke::kChatPaneLeft + frame.width() - chatposts::kPanelWidth) / 2, frame.bottom() - 24)));
  ASSERT_TRUE(desktop.type(QStringLiteral("@car")));
  settledShot(QStringLiteral("smoke-group-alice-mention-list.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(desktop.type(kMention));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  EXPECT_TRUE(countsReach({{&carol, QStringLiteral("carol"), carolUnread + 3}}))
      << "alice's mention did not reach carol";
  // Her window comes to the top without the keyboard, so the mention stays unread.
  ASSERT_TRUE(desktop.xdotool({QStringLiteral("windowraise"), carolMain}));
  settledShot(QStringLiteral("smoke-group-carol-mentioned.png"));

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
  settledShot(QStringLiteral("smoke-group-carol-waits.png"));
  typeAndSend(carolMain, kTooSoon);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-group-carol-told-to-wait.png"));
  laterTextIn(kAfterTooSoon);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(unreadCount(alice, QStringLiteral("alice")), aliceUnread + 1) << "a text sent too soon went out";

  // From her other computer alice makes a group with bob, writes, adds carol, writes again.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return holdsGroupText(carol, QStringLiteral("carol"), kGroup, kAfterTooSoon); }, 60000));
  const int carolUnread = unreadCount(carol, QStringLiteral("carol"));
  aliceElsewhere({QStringLiteral("--new-group"), QStringLiteral("Book club"), QStringLiteral("--members"),
                  QStringLiteral("bob"), kBeforeCarol, QStringLiteral("--invite"), QStringLiteral("carol"),
                  kAfterCarol});
  ASSERT_FALSE(HasFatalFailure());
  // The invitation and the text reach her client; what she got is read from her database below.
  testsupport::spinUntil([&] { return unreadCount(carol, QStringLiteral("carol")) > carolUnread; }, 30000);
  openNewestChat(carolMain);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-group-carol-joined-later.png"));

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
