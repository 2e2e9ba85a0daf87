// Typing in a group: the notices the input sends (never for groups above 100 members, never under
// a ban, whose input takes no typing), members' notices shown as "... is typing" with cycling dots
// once they have read the newest row, and the refresh tick's idle save of the input.
#include <QLabel>

#include "GroupInputTestSupport.h"
#include "core/engine/GroupRead.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Format.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupInputTyping : public GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    addGroupWithMembers({{QStringLiteral("alice"), QStringLiteral("Alice")},
                         {QStringLiteral("bob"), QStringLiteral("Bob")},
                         {QStringLiteral("carol"), QStringLiteral("Carol")},
                         {QStringLiteral("dave"), QStringLiteral("Dave")}});
  }
  // Members by user id: alice 2, bob 3, carol 4, dave 5; the account is 1.
  void typingNotice(const QVariant& typist, qint64 groupId = grouptest::kGroupId) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kGroupTypingNotification, {},
        {{QStringLiteral("groupID"), groupId}, {QStringLiteral("K_USER_ID"), typist}});
  }
  void typingNotice(qint64 userId, qint64 groupId = grouptest::kGroupId) { typingNotice(QVariant(userId), groupId); }
  // The tick by hand (the view's own timer also runs while shown).
  void tick() { view->refreshTimer(); }
  void readPastNewestRowOnly(const QSet<QString>& members) {
    GroupIMViewController::Later later;
    later.checkThisUserReadOverThisTime = [members](GroupIMViewController&, const QString& account,
                                                    std::optional<double> time) {
      return time.has_value() && members.contains(account);
    };
    GroupIMViewController::setLater(later);
  }
  QString typingText(const QString& names) const {
    return platform::stringWithFormat(foundation::localized(QStringLiteral("%@ is typing")), names);
  }
};

TEST_F(GroupInputTyping, TypingNoticesGoOutOnlyFromGroupsOfAtMost100) {
  GroupIMViewController& input = shownInput();
  for (const auto& [members, frames] : {std::pair{100, 2}, std::pair{101, 0}}) {
    SCOPED_TRACE(members);
    input.roomInfo_->memberCount = members;
    typingFrames = 0;
    type(QStringLiteral("hi"));
    EXPECT_EQ(typingFrames, frames);
    input.textView->clear();
  }
}

TEST_F(GroupInputTyping, ABanTakesNoTypingAndSendsNoNoticeUntilItIsLifted) {
  GroupIMViewController& input = shownInput();
  const std::vector<std::pair<const char*, std::function<void(bool)>>> bans = {
      {"the user's own ban", [&](bool on) { input.setIsBannedSpeaking(on); }},
      {"every member silenced",
       [&](bool on) {
         input.roomInfo_->switchChat = !on;
         input.updateInputPlaceHolder();
       }},
  };
  for (const auto& [name, ban] : bans) {
    SCOPED_TRACE(name);
    ban(true);
    ASSERT_TRUE(testsupport::drain());
    typingFrames = 0;
    type(QStringLiteral("hi"));
    EXPECT_EQ(input.textView->toPlainText(), QString());
    EXPECT_EQ(typingFrames, 0);
    ban(false);
    ASSERT_TRUE(testsupport::drain());
    type(QStringLiteral("hi"));
    EXPECT_EQ(input.textView->toPlainText(), QStringLiteral("hi"));
    EXPECT_EQ(typingFrames, 2) << "one notice a key (the servicer drops the repeats)";
    input.textView->clear();
  }
}

TEST_F(GroupInputTyping, ThreeNamesShowAndAFourthTypistIsCounted) {
  addMessage(QStringLiteral("alice"), 0);
  readPastNewestRowOnly(
      {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")});
  GroupIMViewController& input = shownInput();
  for (qint64 id : {2, 3, 4, 5}) typingNotice(id);
  // Ignored: another group, the user's own id, no member.
  typingNotice(2, grouptest::kGroupId + 1);
  typingNotice(1);
  typingNotice(99);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.typingUser().size() == 4; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(input.typingUser().keys(), (QList<QString>{QStringLiteral("alice"), QStringLiteral("bob"),
                                                       QStringLiteral("carol"), QStringLiteral("dave")}));
  input.refreshTimerForTesting()->stop();
  tick();
  EXPECT_FALSE(input.isTypingLabel->isHidden());
  EXPECT_EQ(input.isTypingLabel->text(), typingText(QStringLiteral("Alice, Bob, Carol")));
  EXPECT_EQ(input.typingUser().value(QStringLiteral("dave")), 9) << "counted down though not named";
  EXPECT_LE(
      input.isTypingDotLabel->x(),
      input.isTypingLabel->x() + input.isTypingLabel->fontMetrics().horizontalAdvance(input.isTypingLabel->text()) + 1);
  testsupport::saveSnapshot(&input, QStringLiteral("group_input_typing"));

  // Ten ticks in all: the names go, the entries rest at 0.
  for (int i = 0; i < 9; ++i) tick();
  tick();
  EXPECT_TRUE(input.isTypingLabel->isHidden());
  EXPECT_EQ(input.typingUser().value(QStringLiteral("alice")), 0);
}

TEST_F(GroupInputTyping, ANameThatLooksLikeMarkupIsShownAsWritten) {
  const QString name = QStringLiteral("<b>x</b><img src=x.png>");
  addGroupWithMembers({{QStringLiteral("alice"), name}});
  addMessage(QStringLiteral("alice"), 0);
  readPastNewestRowOnly({QStringLiteral("alice")});
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  typingNotice(2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.typingUser().size() == 1; }));
  tick();
  ASSERT_FALSE(input.isTypingLabel->isHidden());
  EXPECT_EQ(input.isTypingLabel->text(), typingText(name));
  EXPECT_EQ(input.isTypingLabel->textFormat(), Qt::PlainText);
}

// In an anonymous group a notice names the typist by its name there, as its messages do.
class GroupInputAnonymousTyping : public GroupInputTyping {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    addGroupWithMembers({{QStringLiteral("anonymous_a1"), QStringLiteral("Fox")},
                         {QStringLiteral("anonymous_b2"), QStringLiteral("Owl")}},
                        1);
  }
};

TEST_F(GroupInputAnonymousTyping, AMemberIsNamedByItsNameInTheGroup) {
  addMessage(QStringLiteral("anonymous_b2"), 0);
  readPastNewestRowOnly({QStringLiteral("anonymous_a1"), QStringLiteral("anonymous_b2")});
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  // Ignored: the user's own name there, a name nobody goes by, another group.
  typingNotice(QVariant(input.roomInfo_->anonymous_name));
  typingNotice(QVariant(QStringLiteral("anonymous_zz")));
  typingNotice(QVariant(QStringLiteral("anonymous_b2")), grouptest::kGroupId + 1);
  typingNotice(QVariant(QStringLiteral("anonymous_a1")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !input.typingUser().isEmpty(); }));
  testsupport::drain();
  EXPECT_EQ(input.typingUser().keys(), QList<QString>{QStringLiteral("anonymous_a1")});
  tick();
  EXPECT_FALSE(input.isTypingLabel->isHidden());
  EXPECT_EQ(input.isTypingLabel->text(), typingText(QStringLiteral("Fox")));
}

TEST_F(GroupInputTyping, AMemberBehindTheNewestRowIsNotShownAndNobodyInAnEmptyChat) {
  readPastNewestRowOnly({QStringLiteral("alice")});
  GroupIMViewController& empty = shownInput();
  empty.refreshTimerForTesting()->stop();
  typingNotice(2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return empty.typingUser().size() == 1; }));
  tick();
  EXPECT_TRUE(empty.isTypingLabel->isHidden()) << "no rows: nobody types";
  EXPECT_EQ(empty.typingUser().value(QStringLiteral("alice")), 10);

  view.reset();
  addMessage(QStringLiteral("carol"), 0);
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  typingNotice(2);
  typingNotice(3);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.typingUser().size() == 2; }));
  tick();
  EXPECT_EQ(input.isTypingLabel->text(), typingText(QStringLiteral("Alice")));
  EXPECT_EQ(input.typingUser().value(QStringLiteral("bob")), 10) << "not counted down until read";
}

// Whoever wrote the newest row has read it, whatever their read time says: the member who just
// spoke and goes on typing shows as typing.
TEST_F(GroupInputTyping, TheWriterOfTheNewestRowShowsAsTyping) {
  readPastNewestRowOnly({});
  addMessage(QStringLiteral("bob"), 0);
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  typingNotice(3);
  typingNotice(4);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.typingUser().size() == 2; }));
  tick();
  EXPECT_FALSE(input.isTypingLabel->isHidden());
  EXPECT_EQ(input.isTypingLabel->text(), typingText(QStringLiteral("Bob")));
  EXPECT_EQ(input.typingUser().value(QStringLiteral("carol")), 10);
}

TEST_F(GroupInputTyping, TheStoredReadTimesDecideWithoutAReadRecordHook) {
  const GroupChatPtr newest = addMessage(QStringLiteral("bob"), 0);
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(grouptest::kGroupId, QStringLiteral("alice"), *newest->server_time + 1));
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(grouptest::kGroupId, QStringLiteral("carol"), *newest->server_time - 5));
  GroupIMViewController& input = shownInput();
  typingNotice(2);
  typingNotice(4);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !input.isTypingLabel->isHidden(); }));
  EXPECT_EQ(input.isTypingLabel->text(), typingText(QStringLiteral("Alice")));
}

TEST_F(GroupInputTyping, TheDotsCycleOneStepATick) {
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  QStringList dots;
  for (int i = 0; i < 6; ++i) {
    tick();
    dots << input.isTypingDotLabel->text();
  }
  EXPECT_EQ(dots, (QStringList{QStringLiteral(".."), QStringLiteral("..."), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("..."), QStringLiteral(".")}));
}

TEST_F(GroupInputTyping, TheTickTellsTheCellsAndSavesAnIdleInputOnce) {
  QStringList drafts;
  GroupIMViewController::ReadCalls calls;
  calls.syncDraft = [&](const QString&, const QString& text, qint64) { drafts << text; };
  GroupIMViewController::setReadCallsForTesting(calls);
  int redraws = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(foundation::kRefreshTimerNotification, {}, platform::DispatchQueue::main(),
                                        [&](const platform::Notification&) { ++redraws; });
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  type(QStringLiteral("draft"));
  tick();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(drafts.isEmpty()) << "not idle yet";
  *input.lastTextChangeDate -= 11;
  tick();
  tick();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !drafts.isEmpty(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(drafts, QStringList{QStringLiteral("draft")});
  // A later edit arms it again.
  type(QStringLiteral("s"));
  *input.lastTextChangeDate -= 11;
  tick();
  ASSERT_TRUE(testsupport::spinUntil([&] { return drafts.size() == 2; }));
  EXPECT_EQ(drafts.last(), QStringLiteral("drafts"));
  // Each tick's notice reaches the observer through the main queue, maybe after the save.
  EXPECT_TRUE(testsupport::spinUntil([&] { return redraws >= 4; })) << redraws;
  center.removeObserver(token);
}

TEST_F(GroupInputTyping, TheStickerDotGoesOnceTheStickersAreSeen) {
  bool fresh = true;
  chatstickers::Hooks stickers;
  stickers.haveNewSticker = [&] { return fresh; };
  ChatStickerWindow::setHooks(stickers);
  GroupIMViewController& input = shownInput();
  input.refreshTimerForTesting()->stop();
  input.stickerRedDotView->show();
  tick();
  EXPECT_FALSE(input.stickerRedDotView->isHidden());
  fresh = false;
  tick();
  EXPECT_TRUE(input.stickerRedDotView->isHidden());
  ChatStickerWindow::setHooks({});
}

}  // namespace
