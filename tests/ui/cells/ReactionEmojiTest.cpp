// Emoji reactions: the keyword search, the two grid items, the font-drawn reaction pictures and
// the picture look-up by name.
#include <gtest/gtest.h>

#include <QLabel>

#include "TestSupport.h"
#include "ui/cells/EmojiActionCollectionViewCell.h"
#include "ui/cells/EmojiFeebackCollectionViewCell.h"
#include "ui/cells/EmojiSearchViewModel.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/foundation/ImageView.h"

namespace {

// Passing std::nullopt makes an entry that has no keyword list at all, which the search must cope
// with.
cells::CatalogueEmoji entry(const QString& value, const QString& name, std::optional<QStringList> keywords) {
  return {value, name, std::move(keywords)};
}

QStringList values(const cells::CatalogueEmojiList& list) {
  QStringList out;
  for (const auto& e : list) out << e.value;
  return out;
}

TEST(EmojiSearch, KeywordsMatchInAnyCaseAnywhereOnceInCatalogueOrder) {
  // Each entry isolates one rule. Type 2 has two matching keywords for "smi", type 3 holds
  // "smiley" only in its name, and type 5 stores its accent as a separate code point.
  const cells::CatalogueEmojiList catalogue = {
      entry("1", "smile", QStringList{"happy", "smile"}),
      entry("2", "smirk", QStringList{"SMIRK", "smiling", "smug"}),  // two keywords match: listed once
      entry("3", "smiley_name_only", QStringList{"grin"}),           // only its name holds the text
      entry("4", "nokeys", std::nullopt),
      entry("5", "cafe", QStringList{QStringLiteral("cafe\u0301")}),  // "café" with a combining accent
  };
  EmojiSearchViewModel search;
  // The optional separates a callback that never ran from one that delivered an empty list. An
  // empty search text must still deliver.
  std::optional<cells::CatalogueEmojiList> result;
  search.onSearchEmojiEnd = [&](const cells::CatalogueEmojiList& matches) { result = matches; };
  // "mIl" matches inside "smile" and "smiling", so a match need not start the word. The
  // upper-case, single-character É must find the lower-case, two-character form, which takes
  // Unicode normalisation as well as case folding.
  const std::pair<QString, QStringList> cases[] = {
      {"SMI", {"1", "2"}},
      {"mIl", {"1", "2"}},
      {"grin", {"3"}},
      {"smiley", {}},
      {"", {}},
      {QStringLiteral("CAF\u00C9"), {"5"}},
  };
  for (const auto& [text, expected] : cases) {
    // Without the reset, the previous case's result would hide a missing callback. The result is
    // read right after the call, so the search has to answer before it returns.
    result.reset();
    search.searchEmoji(text, catalogue);
    ASSERT_TRUE(result) << text.toStdString();
    EXPECT_EQ(values(*result), expected) << text.toStdString();
  }
}

TEST(ReactionPictures, FixedReactionsAreDrawnInColourAndUnknownNamesAreNot) {
  for (const QString& name : {QStringLiteral("emoji_ok_hand"), QStringLiteral("heart_200px"),
                              QStringLiteral("crazyLove"), QStringLiteral("cool")}) {
    const QImage image = cells::renderReactionEmoji(name, 48);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Counts pixels that are nearly opaque and clearly saturated. A glyph drawn in black or
        // grey has a saturation of 0 and would add nothing.
        if (c.alpha() > 200 && c.saturation() > 80) ++coloured;
      }
    }
    // For a 48-point picture more than 2304 / 10 = 230 coloured pixels are required, enough to
    // rule out a few tinted edge pixels.
    EXPECT_GT(coloured, 48 * 48 / 10) << name.toStdString() << " is drawn by the colour emoji font";
  }
  EXPECT_TRUE(cells::renderReactionEmoji(QStringLiteral("not_a_reaction"), 48).isNull());
  EXPECT_EQ(cells::smallBarImageNameForType(4), QStringLiteral(""));
  EXPECT_EQ(cells::pickerImageNameForType(8), QStringLiteral(""));
}

TEST(ReactionPictures, NamesThatLeaveTheEmojiFolderAreRefusedWithoutARead) {
  int arrived = 0;
  // Covers a parent folder, an absolute path, both kinds of separator, "..", an embedded null
  // character and an empty name. Each must return a null image and never call back.
  for (const QString& name :
       {QStringLiteral("../secret"), QStringLiteral("/etc/passwd"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
        QStringLiteral(".."), QString(QStringLiteral("x")) + QChar(0), QStringLiteral("")}) {
    EXPECT_TRUE(cells::reactionPictureNamed(name, [&](const QImage&) { ++arrived; }).isNull());
  }
  // A callback could still be queued when the call returns, so pending work is run before the
  // count is taken as zero.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(arrived, 0);
  // A plain name missing everywhere arrives once, empty.
  QImage late(1, 1, QImage::Format_ARGB32);
  EXPECT_TRUE(cells::reactionPictureNamed(QStringLiteral("no_such_emoji_gif"), [&](const QImage& image) {
                ++arrived;
                late = image;
              }).isNull());
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrived == 1; }));
  // The image started as a valid 1 by 1 picture, so it is null only if the callback really handed
  // over an empty one.
  EXPECT_TRUE(late.isNull());
}

TEST(EmojiCells, TheCountCellShowsItsCountAndReusesBlank) {
  cells::registerReactionEmojiImages();
  EmojiFeebackCollectionViewCell cell;
  cell.setupImageWithFileName(QStringLiteral("heart_200px"), true, 0);
  EXPECT_EQ(cell.emojiCount->text(), QStringLiteral("0"));
  EXPECT_FALSE(cell.emojiImageView->image().isNull());
  EXPECT_EQ(cell.emojiCount->palette().color(QPalette::WindowText), QColor(Qt::white));
  // The count exceeds the 32-bit limit of 2147483647, so it would come out wrong if it were
  // narrowed on its way to the label.
  cell.setupImageWithFileName(QStringLiteral("icon_navigation_more_ios"), false, 1234567890123);
  EXPECT_EQ(cell.emojiCount->text(), QStringLiteral("1234567890123"));
  EXPECT_FALSE(cell.emojiImageView->image().isNull());
  // A reused cell must not show the previous emoji or count until it is set up again.
  cell.prepareForReuse();
  EXPECT_TRUE(cell.emojiImageView->image().isNull());
  EXPECT_EQ(cell.emojiCount->text(), QStringLiteral(""));
}

TEST(EmojiCells, TheAnimatedCellShowsItsEmojiOrNothing) {
  EmojiActionCollectionViewCell cell;
  EXPECT_EQ(cell.lottieName(), QStringLiteral(""));
  EXPECT_FALSE(cell.isSelected());
  // The background and selection pictures are present before any emoji is set; only the emoji
  // itself depends on the name.
  EXPECT_FALSE(cell.defaultBGImageView->image().isNull());
  EXPECT_FALSE(cell.selectedImageView->image().isNull());
  cell.setLottieName(QStringLiteral("cheer"));
  EXPECT_FALSE(cell.emojiImageView->image().isNull());
  EXPECT_EQ(cell.emojiImageView->gifReuseKey(), QStringLiteral("cheer"));
  // An empty name must remove the picture of "cheer" and not leave it standing.
  cell.setLottieName(QStringLiteral(""));
  EXPECT_TRUE(cell.emojiImageView->image().isNull());
  // A GIF found neither in the application nor in the emoji folder shows nothing.
  cell.setLottieName(QStringLiteral("missing_everywhere"));
  // The look-up by name can answer later, so the check waits until that answer has been handled.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(cell.emojiImageView->image().isNull());
  // The argument is the hidden state, so false shows the selection picture and true hides the
  // default background.
  cell.selectImageViewWithHidden(false);
  cell.hideDefaultBGImageWithHidden(true);
  EXPECT_FALSE(cell.selectedImageView->isHidden());
  EXPECT_TRUE(cell.defaultBGImageView->isHidden());
  cell.setLottieName(QStringLiteral("crazyLove"));
  testsupport::saveSnapshot(&cell, QStringLiteral("emoji-action-cell-selected"));
  cell.prepareForReuse();
  EXPECT_EQ(cell.lottieName(), QStringLiteral(""));
}

}  // namespace
