// The demo peer's command line: a card's due date and a custom sticker go to the last person named,
// and arguments that make no sense are refused with the problem.
#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QStringList>
#include <vector>

#include "DemoPeerOptions.h"

namespace {

using demopeer::Step;

// Parses the arguments after the program's name, with a password given so no file is read.
std::optional<demopeer::Options> parsed(const QStringList& arguments, QString* problem) {
  // The list owns the text that argv points into, so it has to live until parse returns. Its first
  // entry fills the place of the program's name, argv[0].
  QByteArrayList bytes{QByteArrayLiteral("demo_peer")};
  // The account and its password come before the case's own arguments, so a case lists only what
  // it is about and each refusal in this file comes from those arguments.
  for (const QString& argument :
       QStringList{QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--password"), QStringLiteral("pw")} +
           arguments)
    bytes << argument.toLocal8Bit();
  // Pointers are taken only once the list is complete. data() on a non-const array gives it a
  // buffer of its own, ending in a zero byte. No null pointer closes argv, so its length is known
  // from argc alone.
  std::vector<char*> argv;
  for (QByteArray& argument : bytes) argv.push_back(argument.data());
  return demopeer::parse(static_cast<int>(argv.size()), argv.data(), problem);
}

TEST(DemoPeerOptionsTest, ADueDateAndAStickerGoToTheLastPersonInOrder) {
  QString problem;
  // Naming a person makes no step: the bare text is step 0, for carol, and the card and the
  // sticker are steps 1 and 2, for the person named after it.
  const auto options = parsed({"--to", "carol", "hello", "--to", "Alice", "--kanban-due", "Report @ noon@1767258000000",
                               "--sticker", "st3_demo-bob-disc"},
                              &problem);
  ASSERT_TRUE(options) << qPrintable(problem);
  ASSERT_EQ(options->steps.size(), 3);
  const Step& due = options->steps.at(1);
  EXPECT_EQ(due.kind, Step::KanbanDue);
  // The title keeps an "@" of its own; the due date follows the last one.
  EXPECT_EQ(due.value, QStringLiteral("Report @ noon"));
  // Milliseconds since 1970, far above what 32 bits hold, so this also shows that the number is
  // not cut short.
  EXPECT_EQ(due.dueMs, 1767258000000);
  // Typed as "Alice" and expected in lower case: a person's name is folded.
  EXPECT_EQ(due.to, QStringLiteral("alice"));
  EXPECT_FALSE(due.toGroup);
  const Step& sticker = options->steps.at(2);
  EXPECT_EQ(sticker.kind, Step::Sticker);
  EXPECT_EQ(sticker.value, QStringLiteral("st3_demo-bob-disc"));
  EXPECT_EQ(sticker.to, QStringLiteral("alice"));
}

TEST(DemoPeerOptionsTest, ASafeBoxBackupNeedsNoOneNamedAndKeepsItsPasswordAsTyped) {
  QString problem;
  const auto options = parsed({"--safebox-backup", "Lake View 2027", "--to", "alice", "hi"}, &problem);
  ASSERT_TRUE(options) << qPrintable(problem);
  ASSERT_EQ(options->steps.size(), 2);
  EXPECT_EQ(options->steps.at(0).kind, Step::SafeBoxBackup);
  EXPECT_EQ(options->steps.at(0).value, QStringLiteral("Lake View 2027"));
  // The backup stands before any --to, and its recipient stays empty instead of causing the
  // refusal a card or sticker would get.
  EXPECT_TRUE(options->steps.at(0).to.isEmpty());
  EXPECT_EQ(options->steps.at(1).kind, Step::Text);
}

TEST(DemoPeerOptionsTest, AMomentGoesToFriendsWhateverPersonWasNamedBefore) {
  QString problem;
  const auto options = parsed({"--to", "alice", "hi", "--moment", "Sunrise at the lake"}, &problem);
  ASSERT_TRUE(options) << qPrintable(problem);
  ASSERT_EQ(options->steps.size(), 2);
  EXPECT_EQ(options->steps.at(1).kind, Step::Moment);
  EXPECT_EQ(options->steps.at(1).value, QStringLiteral("Sunrise at the lake"));
  // alice was still the person in force from the text before, yet the moment must not take her
  // name.
  EXPECT_TRUE(options->steps.at(1).to.isEmpty());
}

TEST(DemoPeerOptionsTest, AGroupPostGoesToTheLastGroupNamed) {
  QString problem;
  // The person named after the post must not change it: "hi" and the post belong to the group, and
  // only "bye" comes after alice is named.
  const auto options =
      parsed({"--to-group", "Weekend trip", "hi", "--post", "Packing list", "--to", "alice", "bye"}, &problem);
  ASSERT_TRUE(options) << qPrintable(problem);
  ASSERT_EQ(options->steps.size(), 3);
  EXPECT_EQ(options->steps.at(1).kind, Step::GroupPost);
  EXPECT_EQ(options->steps.at(1).value, QStringLiteral("Packing list"));
  // Unlike a person's name, the group's keeps its capital and its space.
  EXPECT_EQ(options->steps.at(1).to, QStringLiteral("Weekend trip"));
  EXPECT_TRUE(options->steps.at(1).toGroup);
}

TEST(DemoPeerOptionsTest, AGroupAlbumTakesItsNameAndPictures) {
  QString problem;
  // The option takes two values, the name and the comma-separated pictures. The argument after
  // them has to become a text step again, not a further picture.
  const auto options =
      parsed({"--to-group", "Weekend trip", "--post-album", "Lake", "a.png,b.png,c.png", "see the album"}, &problem);
  ASSERT_TRUE(options) << qPrintable(problem);
  ASSERT_EQ(options->steps.size(), 2);
  EXPECT_EQ(options->steps.at(0).kind, Step::PostAlbum);
  EXPECT_EQ(options->steps.at(0).value, QStringLiteral("Lake"));
  EXPECT_EQ(options->steps.at(0).files, (QStringList{"a.png", "b.png", "c.png"}));
  EXPECT_EQ(options->steps.at(0).to, QStringLiteral("Weekend trip"));
  EXPECT_EQ(options->steps.at(1).kind, Step::Text);
  EXPECT_EQ(options->steps.at(1).value, QStringLiteral("see the album"));
}

// A missing value and an empty one are told apart: --sticker at the end of the line "needs a
// value", while --sticker "" is told about the sticker id. Likewise "-5" reads as a number but is
// refused as a date.
TEST(DemoPeerOptionsTest, DueDatesAndStickersThatMakeNoSenseAreRefused) {
  struct Case {
    const char* name;
    QStringList arguments;
    const char* problem;  // a part of the problem told
  };
  const Case cases[] = {
      {"no one named", {"--kanban-due", "Report@1767258000000"}, "goes to a person"},
      {"a group named", {"--to-group", "Hikers", "--sticker", "st3_x"}, "goes to a person"},
      {"no due date", {"--to", "alice", "--kanban-due", "Report"}, "TITLE@EXPIRY_MS"},
      {"no title", {"--to", "alice", "--kanban-due", "@1767258000000"}, "TITLE@EXPIRY_MS"},
      {"a date that is no number", {"--to", "alice", "--kanban-due", "Report@tomorrow"}, "TITLE@EXPIRY_MS"},
      {"a date before 1970", {"--to", "alice", "--kanban-due", "Report@-5"}, "TITLE@EXPIRY_MS"},
      {"an empty sticker id", {"--to", "alice", "--sticker", ""}, "sticker id"},
      {"a sticker without its id", {"--to", "alice", "--sticker"}, "needs a value"},
      {"an empty sync password", {"--safebox-backup", ""}, "sync password"},
      {"a moment of only spaces", {"--moment", "  "}, "needs a text"},
      {"a post with no group", {"--to", "alice", "--post", "Packing list"}, "belongs to a group"},
      {"an empty post", {"--to-group", "Weekend trip", "--post", " "}, "needs a text"},
      {"an album with no group", {"--to", "alice", "--post-album", "Lake", "a.png"}, "belongs to a group"},
      {"an album without pictures", {"--to-group", "Weekend trip", "--post-album", "Lake"}, "a name and its pictures"},
      {"an album without a name", {"--to-group", "Weekend trip", "--post-album", " ", "a.png"}, "a name and its"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a problem left by the case before cannot satisfy the check on the
    // text.
    QString problem;
    EXPECT_FALSE(parsed(c.arguments, &problem)) << c.name;
    EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.name << ": " << qPrintable(problem);
  }
}

}  // namespace
