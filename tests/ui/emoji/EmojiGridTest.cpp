// The grids' pictures: emoji drawn from the emoji folder's files (read in the background), names
// that name no file, animation frames, and a catalogue longer than the window.
#include <QDir>
#include <QPainter>
#include <QScrollBar>

#include "EmojiPickerTestSupport.h"
#include "TestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/emoji/EmojiGifImages.h"

namespace {

using emojitest::PickerTest;

// A picture file of one colour under a GIF name (the reader goes by content, not by name).
void writeSwatch(const QString& path, const QColor& colour) {
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path, "PNG"));
}

QColor centreOf(QWidget* window, emojipicker::EmojiGridView* grid, int row) {
  const QImage shot = window->grab().toImage();
  return shot.pixelColor(grid->itemRect(row).center() + grid->viewport()->mapTo(window, QPoint()));
}

TEST_F(PickerTest, EmojiFromTheFolderAreDrawnOnceReadAndBadNamesDrawNothing) {
  const QString folder = DNMRMediaFileManager::getEmojiPath();
  writeSwatch(folder + QStringLiteral("/from_folder.gif"), QColor(QStringLiteral("#e0302a")));
  writeSwatch(QFileInfo(folder).absolutePath() + QStringLiteral("/outside.gif"), QColor(QStringLiteral("#20c040")));

  EmojiCollectionViewController& picker = open();
  picker.setEmojiResource(EmojiResourceList{emojitest::record("21", "from_folder", {}),
                                            emojitest::record("22", "../outside", {}),
                                            emojitest::record("23", "not_anywhere", {})});
  emojipicker::EmojiGridView* grid = picker.emojiCollectionView();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return centreOf(window.get(), grid, 0).name() == QStringLiteral("#e0302a"); }));
  ASSERT_TRUE(testsupport::drain());
  const QColor background = centreOf(window.get(), grid, 2);
  EXPECT_EQ(centreOf(window.get(), grid, 1), background) << "a name leaving the folder reads nothing";
  EXPECT_NE(background.name(), QStringLiteral("#20c040"));
}

TEST(EmojiGifImagesTest, FramesFollowTheirDelaysAndLoop) {
  foundation::AnimatedImage image;
  for (const char* colour : {"red", "green", "blue"}) {
    QImage frame(2, 2, QImage::Format_ARGB32);
    frame.fill(QColor(QString::fromLatin1(colour)));
    image.frames << frame;
  }
  image.delays = {100, 50, 0};  // a zero delay still shows for a moment
  const struct {
    qint64 ms;
    const char* colour;
  } cases[] = {{0, "red"},    {99, "red"},   {100, "green"}, {149, "green"},
               {150, "blue"}, {169, "blue"}, {170, "red"},   {340 + 120, "green"}};
  for (const auto& c : cases) {
    EXPECT_EQ(emojipicker::EmojiGifImages::frameAt(image, c.ms).pixelColor(0, 0), QColor(QString::fromLatin1(c.colour)))
        << c.ms;
  }
  foundation::AnimatedImage still;
  EXPECT_TRUE(emojipicker::EmojiGifImages::frameAt(still, 10).isNull());
}

TEST_F(PickerTest, LongCatalogueScrollsInsideItsGrid) {
  EmojiCollectionViewController& picker = open();
  EmojiResourceList many;
  for (int round = 0; round < 6; ++round) {
    for (const auto& entry : emojitest::catalogue())
      many << emojitest::record(QString::number(round * 100 + entry->value.toInt()), entry->name, {});
  }
  picker.setEmojiResource(many);
  emojipicker::EmojiGridView* grid = picker.emojiCollectionView();
  // The view lays its items out later, on the event loop: the bar comes with that layout.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return grid->verticalScrollBar()->isVisible() && grid->verticalScrollBar()->maximum() > 0;
  })) << "a catalogue longer than the grid has no scroll bar";
  EXPECT_LE(grid->geometry().bottom(), picker.height()) << "the grid stays inside the picker";
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_long"));
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  QTest::qWait(0);
  testsupport::saveSnapshot(window.get(), QStringLiteral("emoji_picker_long_end"));
}

}  // namespace
