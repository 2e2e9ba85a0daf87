// Mentions in a group's input and the typing indicator: when "@" opens the member list, what the
// list offers, the text once a member is picked, and who shows as typing for how long.
#include <gtest/gtest.h>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMentions.h"
#include "ui/group/GroupTypingIndicator.h"

namespace {

std::shared_ptr<Contact> member(const QString& account, const QString& display, const QString& edited = {}) {
  auto c = std::make_shared<Contact>();
  c->accountName = account;
  c->displayName = display;
  c->editDisplayName = edited;
  return c;
}

// The member list's discs show the name's first character as the name writes it: never
// upper-cased, and a whole emoji or Thai cluster.
TEST(GroupMentions, TheListsDiscsShowTheNamesFirstCharacterAsWritten) {
  const struct {
    const char* display;
    const char* letter;
  } cases[] = {
      {"émile", "é"},
      {"bob", "b"},
      {"\u0E01\u0E35\u0E48 friend", "\u0E01\u0E35\u0E48"},
      {"\U0001F469\u200D\U0001F4BB dev", "\U0001F469\u200D\U0001F4BB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GroupMentionListView::avatarLetter(*member("m", QString::fromUtf8(c.display))),
              QString::fromUtf8(c.letter))
        << c.display;
  }
  Contact all;
  all.isAll = true;
  EXPECT_EQ(GroupMentionListView::avatarLetter(all), QStringLiteral("@"));
}

TEST(GroupMentions, AnAtSignOpensTheListOnlyAtALineStartOrAfterABlank) {
  const struct {
    const char* text;
    int caret;  // -1: at the end
    std::optional<const char*> search;
  } cases[] = {
      {"@", -1, ""},
      {"@ca", -1, "ca"},
      {"hello @bo", -1, "bo"},
      {"mail me at bob@host", -1, std::nullopt},  // inside a word
      {"hello @bob and", -1, std::nullopt},       // finished with a blank
      {"first line @x\n@se", -1, "se"},           // the caret's line only
      {"first line @x\nplain", -1, std::nullopt},
      {"hello @bob", 8, "b"},  // up to the caret
      {"no mention", -1, std::nullopt},
      {"x @a @b", -1, "b"},  // the last one
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const qsizetype caret = c.caret < 0 ? text.size() : c.caret;
    const std::optional<QString> found = groupmentions::mentionSearchText(text, caret);
    if (c.search)
      EXPECT_EQ(found, QString::fromUtf8(*c.search)) << c.text;
    else
      EXPECT_EQ(found, std::nullopt) << c.text;
  }
  EXPECT_EQ(groupmentions::mentionSearchText(QStringLiteral("@a"), 5), std::nullopt) << "a caret past the text";
}

TEST(GroupMentions, TheListOffersEveryoneThenTheOtherMembersByTheirName) {
  const QList<std::shared_ptr<Contact>> members{member("alice", "Alice"), member("bob", "Bob", "Bobby Tables"),
                                                member("carol", "")};
  const auto names = [](const QList<std::shared_ptr<Contact>>& list) {
    QStringList out;
    for (const auto& c : list) out << (c->isAll ? QStringLiteral("*") : c->accountName);
    return out;
  };
  EXPECT_EQ(names(groupmentions::candidates(members, "alice", "")), (QStringList{"*", "bob", "carol"}));
  // Matched by the edited name, then the display name, then the account name, in any case.
  EXPECT_EQ(names(groupmentions::candidates(members, "alice", "TABLES")), (QStringList{"bob"}));
  EXPECT_EQ(names(groupmentions::candidates(members, "alice", "car")), (QStringList{"carol"}));
  EXPECT_EQ(names(groupmentions::candidates(members, "alice", "Bob")), (QStringList{"bob"}));
  EXPECT_TRUE(groupmentions::candidates(members, "alice", "zed").isEmpty());
  const QString all = foundation::localized(QStringLiteral("@all"));
  EXPECT_EQ(names(groupmentions::candidates(members, "alice", all.mid(1, 2))).first(), QStringLiteral("*"));
  EXPECT_EQ(groupmentions::listHeight(2), 2 * 40 + 17);
  EXPECT_EQ(groupmentions::listHeight(9), 5 * 40 + 17);
}

TEST(GroupMentions, PickingAMemberReplacesWhatWasTypedAndPutsTheCaretAfterIt) {
  const auto bob = member("bob", "Bob");
  auto picked = groupmentions::appendContactDisplayName(QStringLiteral("hi @bo, see you"), 6, *bob);
  EXPECT_EQ(picked.text, QStringLiteral("hi @Bob , see you"));
  EXPECT_EQ(picked.caret, 8);
  picked = groupmentions::appendContactDisplayName(QStringLiteral("@"), 1, *groupmentions::allMembersContact());
  const QString all = foundation::localized(QStringLiteral("@all"));
  // One "@" only, whatever the language's text.
  EXPECT_EQ(picked.text, all + QLatin1Char(' '));
  EXPECT_FALSE(picked.text.startsWith(QStringLiteral("@@")));
  EXPECT_EQ(picked.caret, picked.text.size());
}

TEST(GroupTyping, AMemberShowsTypingForTenTicksOnceTheyReadTheNewestRow) {
  GroupTypingIndicator typing;
  QSet<QString> readPast{QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dan"), QStringLiteral("erin")};
  const auto read = [&](const QString& a) { return readPast.contains(a); };
  const auto name = [](const QString& a) { return a.toUpper(); };
  GroupTypingIndicator::Shown shown = typing.refresh(read, name);
  EXPECT_FALSE(shown.visible);
  EXPECT_EQ(shown.dots, QStringLiteral(".."));

  typing.memberTyping(QStringLiteral("bob"));
  typing.memberTyping(QStringLiteral("zoe"));  // has not read the newest row
  shown = typing.refresh(read, name);
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.text,
            QString(foundation::localized(QStringLiteral("%@ is typing"))).replace(QStringLiteral("%@"), "BOB"));
  EXPECT_EQ(typing.typingUser().value("bob"), 9);
  EXPECT_EQ(typing.typingUser().value("zoe"), 10) << "not counted down until they read past the newest row";
  for (int tick = 0; tick < 9; ++tick) typing.refresh(read, name);
  EXPECT_FALSE(typing.refresh(read, name).visible) << "ten ticks later bob no longer shows";
  EXPECT_EQ(typing.typingUser().value("bob"), 0);

  // At most three names; the others still count as typing.
  for (const char* who : {"bob", "carol", "dan", "erin"}) typing.memberTyping(QString::fromLatin1(who));
  shown = typing.refresh(read, name);
  EXPECT_TRUE(shown.text.contains(QStringLiteral("BOB, CAROL, DAN"))) << shown.text.toStdString();
  EXPECT_FALSE(shown.text.contains(QStringLiteral("ERIN")));
  EXPECT_EQ(typing.typingUser().value("erin"), 9);

  // A late name of one of those shown names the line anew, without a tick; any other changes nothing.
  const auto later = [](const QString& a) {
    return a == QStringLiteral("carol") ? QStringLiteral("Caroline") : a.toUpper();
  };
  EXPECT_EQ(typing.renamed({QStringLiteral("erin"), QStringLiteral("zoe")}, later), std::nullopt);
  const std::optional<QString> renamed = typing.renamed({QStringLiteral("carol")}, later);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, QString(shown.text).replace(QStringLiteral("CAROL"), QStringLiteral("Caroline")));
  EXPECT_EQ(typing.typingUser().value("erin"), 9) << "no tick";
}

}  // namespace
