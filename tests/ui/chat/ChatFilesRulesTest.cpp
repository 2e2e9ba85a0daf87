// The per-kind rules of the files plan: the chats' rules and a broadcast list's differ only where
// the rules say, on the same files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/ChatFilesRules.h"

namespace {

// Runs the same files through makePlan under two sets of rules, the default ones of the chats and
// those of a broadcast list, and compares the plans. The fixture writes real pictures into a
// temporary folder and replaces the free space reading with its own field. One test compares item
// kinds and the refused count, the other whether a full volume stops the plan.
class ChatFilesRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Reads the field at each call, so a test can lower freeSpace after SetUp.
    chatfiles::setFreeDiskspaceForTesting([this] { return freeSpace; });
  }
  void TearDown() override { chatfiles::setFreeDiskspaceForTesting({}); }
  QUrl picture(const QString& name, const char* format) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(name);
    // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_TRUE(image.save(path, format));
    return QUrl::fromLocalFile(path);
  }

  QTemporaryDir dir;
  quint64 freeSpace = quint64(1) << 40;
};

constexpr chatfiles::Rules kListRules{false, 301, false, true};

TEST_F(ChatFilesRulesTest, PicturesAndMissingFilesByRule) {
  using chatfiles::Kind;
  const QUrl webp = picture(QStringLiteral("a.webp"), "webp");
  const QUrl png = picture(QStringLiteral("a.png"), "png");
  // This path is never written, so it stands for a file that vanished before the plan was made.
  const QUrl gone = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt")));
  struct Case {
    const char* name;
    chatfiles::Rules rules;
    QList<Kind> kinds;
    int refused;
  };
  const Case cases[] = {
      {"the chats: WebP is a photo, a missing file is left out", chatfiles::Rules{}, {Kind::Photo, Kind::Photo}, 0},
      {"a list: WebP goes as a file, a missing file is counted", kListRules, {Kind::File, Kind::Photo}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three URLs give two items under either rules; the missing file never becomes an item and
    // shows in refused for the list alone.
    const chatfiles::Plan plan = chatfiles::makePlan({webp, png, gone}, {}, c.rules);
    QList<Kind> kinds;
    for (const chatfiles::Item& item : plan.items) kinds << item.kind;
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(plan.refused, c.refused);
    EXPECT_FALSE(plan.storageFull);
  }
}

TEST_F(ChatFilesRulesTest, OnlyRulesThatCheckFreeSpaceStopOnAFullVolume) {
  const QUrl png = picture(QStringLiteral("a.png"), "png");
  // Exactly the needed amount already counts as full, so the limit itself is on the refusing side.
  freeSpace = chatfiles::kFreeSpaceNeeded;
  EXPECT_TRUE(chatfiles::makePlan({png}, {}, chatfiles::Rules{}).storageFull);
  // Leaving the rules out must behave as the chats' default rules do.
  EXPECT_TRUE(chatfiles::makePlan({png}, {}).storageFull);
  const chatfiles::Plan list = chatfiles::makePlan({png}, {}, kListRules);
  EXPECT_FALSE(list.storageFull);
  EXPECT_EQ(list.items.size(), 1);
}

}  // namespace
