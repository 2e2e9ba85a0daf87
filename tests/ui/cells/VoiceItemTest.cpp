// The voice bubble: its sizes and parts, the time text, and the playing state the chat view's
// player drives (start, ticks, stop).
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "CellTestSupport.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Tests the voice item with no player: the tests call startAnimated, setProgess and endAnimated
// themselves, in the player's order. mediaView builds the parts, and parts() is read only after
// it. Two lengths are in play: the item's own, shown while idle, and the one passed with the
// progress, from which the remaining time is counted while playing.
const QUrl kVoiceFile = QUrl::fromLocalFile(QStringLiteral("/tmp/voice.m4a"));

RichText forwardLine(const QString& text) {
  RichText line;
  RichTextRun run;
  run.text = text;
  // Red on purpose: the layout test expects the item's own text colour on the label, so a run
  // colour that slipped through would be noticed.
  run.color = QColor(Qt::red);
  line.runs.append(run);
  return line;
}

// findChildren searches the whole child tree. Stopped timers may remain as children, so only
// active ones are counted.
int runningTimers(const QObject& item) {
  int n = 0;
  for (const QTimer* timer : item.findChildren<QTimer*>())
    if (timer->isActive()) ++n;
  return n;
}

class VoiceItemTest : public celltest::CellTest {};

TEST_F(VoiceItemTest, DrawsNothingWithoutAFile) {
  IMMessageVoiceRecordItem item(QUrl(), 12);
  // With an empty URL no view is built and parts() stays null, so callers have to test the pointer
  // before using it.
  EXPECT_EQ(item.mediaView(), nullptr);
  EXPECT_EQ(item.parts(), nullptr);
}

TEST_F(VoiceItemTest, LaysOutTheBandWithAndWithoutAForwardedLine) {
  IMMessageVoiceRecordItem plain(kVoiceFile, 75.9);
  ASSERT_NE(plain.mediaView(), nullptr);
  EXPECT_EQ(plain.mediaView(), plain.mediaView());  // kept
  // The width adds up from the parts: 8 margin + 28 icon + 4 gap + 40 time + 8 margin = 88.
  EXPECT_EQ(plain.mediaViewDisplaySize(), QSizeF(88, 36));
  const auto* p = plain.parts();
  // Centred in the 36-high band: (36 - 28) / 2 = 4 for the icon, (36 - 17) / 2 = 9.5 for the time.
  EXPECT_EQ(p->soundImageView.frame, QRectF(8, 4, 28, 28));
  EXPECT_EQ(p->durationLabel.frame, QRectF(40, 9.5, 40, 17));
  EXPECT_EQ(p->durationLabel.text, QStringLiteral("01:15"));
  EXPECT_EQ(p->durationLabel.font.pixelSize(), 14);
  EXPECT_FALSE(p->forwardIcon);
  EXPECT_EQ(plain.bubbleGradientView().frame, QRectF(0, 0, 88, 36));

  IMMessageVoiceRecordItem forwarded(kVoiceFile, 5);
  // Line and colour are set before mediaView, since the parts take both when they are built.
  forwarded.forwardDisplayString = forwardLine(QStringLiteral("Forwarded from Ann"));
  forwarded.setTextColor(QColor(0x11, 0x22, 0x33));
  ASSERT_NE(forwarded.mediaView(), nullptr);
  // 24 for the forwarded line plus the 36 band. The width stays 88, so a long line does not widen
  // the bubble.
  EXPECT_EQ(forwarded.mediaViewDisplaySize(), QSizeF(88, 60));
  const auto* f = forwarded.parts();
  ASSERT_TRUE(f->forwardIcon && f->forwardLabel);
  EXPECT_EQ(f->forwardIcon->frame, QRectF(8, 8, 16, 16));
  // The label gets what is left beside the icon: 88 - 28 - 8 = 52.
  EXPECT_EQ(f->forwardLabel->frame, QRectF(28, 8, 52, 14));
  EXPECT_EQ(f->forwardLabel->text, QStringLiteral("Forwarded from Ann"));
  // The line takes the item's text colour over its whole length.
  EXPECT_EQ(f->forwardLabel->textColor, QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(f->forwardLabel->font.pixelSize(), 12);
  // Play icon and time are centred in the 36-point band under the line.
  EXPECT_EQ(f->contentView, QRectF(0, 24, 88, 36));
  EXPECT_EQ(f->soundImageView.frame, QRectF(8, 28, 28, 28));
  // Middle of the lower band: 24 + 36 / 2 = 42.
  EXPECT_EQ(f->durationLabel.frame.center().y(), 42);
}

TEST_F(VoiceItemTest, ALengthOfAHundredMinutesWidensTheBubbleInsteadOfCuttingTheText) {
  // 3599 seconds reads 59:59 and still fits the normal width; 6000 / 60 = 100 minutes adds a third
  // digit.
  IMMessageVoiceRecordItem hour(kVoiceFile, 59 * 60 + 59);
  EXPECT_EQ(hour.mediaViewDisplaySize(), QSizeF(88, 36));
  IMMessageVoiceRecordItem item(kVoiceFile, 6000);
  item.mediaView();
  const QSizeF size = item.mediaViewDisplaySize();
  EXPECT_GT(size.width(), 88);
  const auto& label = item.parts()->durationLabel;
  const QFontMetricsF metrics(DefaultStyle::withEmojiFallback(label.font));
  // Compared with the measured text instead of a fixed number, because the advance depends on the
  // installed fonts.
  EXPECT_GE(label.frame.width(), metrics.horizontalAdvance(QStringLiteral("100:00")));
  // The right margin of 8 is kept while the bubble grows.
  EXPECT_DOUBLE_EQ(label.frame.right(), size.width() - 8);
}

TEST_F(VoiceItemTest, TimeTextIsWholeMinutesAndSeconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{75.9, "01:15"}, {3600, "60:00"}, {0, "00:00"}, {59.99, "00:59"}, {-3, "00:00"}, {6000, "100:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(IMMessageVoiceRecordItem::timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(VoiceItemTest, PlayingCountsTheRemainingTimeDownAndStoppingRestoresTheLength) {
  IMMessageVoiceRecordItem item(kVoiceFile, 42);
  item.mediaView();
  QSignalSpy repaints(&item, &IMMessageItem::needsDisplay);

  // Idle: the whole length whatever is passed.
  item.setProgess(2.5, 10.0);
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:42"));
  EXPECT_EQ(item.parts()->soundImageView.imageName, IMMessageVoiceRecordItem::kPlayImageName);

  // Every player tick: startAnimated, then the progress.
  for (double now : {0.0, 1.0, 2.5}) {
    // Called again on each tick, so a second start must neither add a timer nor reset the state.
    item.startAnimated();
    item.setProgess(now, 10.0);
  }
  EXPECT_TRUE(item.isPlaying());
  EXPECT_EQ(runningTimers(item), 1);  // one timer, not one per tick
  EXPECT_EQ(item.parts()->soundImageView.imageName, IMMessageVoiceRecordItem::kPauseImageName);
  // 10.0 - 2.5 = 7.5, cut to 7. The length passed in is used here, not the item's own 42.
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:07"));
  // Past the end the count stops at zero.
  item.setProgess(10.4, 10.0);
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:00"));
  EXPECT_GT(repaints.count(), 0);

  // The player stops: endAnimated, then (0, 0).
  item.endAnimated();
  // The item is already idle, so the zeros are ignored and the label goes back to 00:42.
  item.setProgess(0, 0);
  EXPECT_FALSE(item.isPlaying());
  EXPECT_EQ(runningTimers(item), 0);
  EXPECT_EQ(item.parts()->soundImageView.imageName, IMMessageVoiceRecordItem::kPlayImageName);
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:42"));

  // endAnimated on an idle item only sets the play icon.
  item.endAnimated();
  EXPECT_FALSE(item.isPlaying());
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:42"));
}

TEST_F(VoiceItemTest, ABubbleBuiltWhilePlayingStartsAtZero) {
  IMMessageVoiceRecordItem item(kVoiceFile, 30);
  // There is no label or icon yet, so just the playing state is kept. The label built next starts
  // at 00:00 and not at 00:30, until a progress call gives 30 - 4 = 26.
  item.startAnimated();
  item.mediaView();
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:00"));
  // The icon of a bubble built later is the play icon until the next tick sets it again.
  item.startAnimated();
  item.setProgess(4, 30);
  EXPECT_EQ(item.parts()->soundImageView.imageName, IMMessageVoiceRecordItem::kPauseImageName);
  EXPECT_EQ(item.parts()->durationLabel.text, QStringLiteral("00:26"));
}

TEST_F(VoiceItemTest, ALaterTextColourReachesOnlyTheIconsSetAfterIt) {
  IMMessageVoiceRecordItem item(kVoiceFile, 8);
  item.mediaView();
  const QColor initial = StyleUtil::colorWithHex(QStringLiteral("03071A"));
  EXPECT_EQ(item.parts()->durationLabel.textColor, initial);
  EXPECT_EQ(item.parts()->soundImageView.image,
            cells::cellImageNamed(IMMessageVoiceRecordItem::kPlayImageName, initial));

  const QColor later(Qt::white);
  // The time label keeps the colour it was built with, while startAnimated fetches a new icon in
  // the current colour.
  item.setTextColor(later);
  EXPECT_EQ(item.parts()->durationLabel.textColor, initial);
  item.startAnimated();
  EXPECT_EQ(item.parts()->soundImageView.image,
            cells::cellImageNamed(IMMessageVoiceRecordItem::kPauseImageName, later));
  // Two null images compare equal, so without this line the check above would also pass if the
  // picture could not be loaded.
  EXPECT_FALSE(item.parts()->soundImageView.image.isNull());
}

TEST_F(VoiceItemTest, PlayerReportsReachTheRowOfThePlayingMessageAndStopsReachEveryVoiceRow) {
  auto voiceRow = [](qint64 id, double duration) {
    auto chat = celltest::record<Chat>(Chat::kTypeVoice, QStringLiteral("ann"));
    // The id is what showPlayerProgress looks for. Parts are built here because the checks read
    // them on all voice rows, including the one not playing.
    chat->setID(id);
    auto row = celltest::model(chat);
    auto item = std::make_shared<IMMessageVoiceRecordItem>(kVoiceFile, duration);
    item->mediaView();
    row->item = item;
    return row;
  };
  // Unchecked cast: valid for the voice rows, not for the text row or the null entry in the list.
  auto voice = [](const IMMessageUIModelPtr& row) { return static_cast<IMMessageVoiceRecordItem*>(row->item.get()); };
  const auto first = voiceRow(5, 20);
  const auto second = voiceRow(6, 30);
  // A row of another kind with the same id is left alone.
  auto textChat = celltest::record<Chat>(Chat::kTypeText, QStringLiteral("ann"));
  textChat->setID(5);
  auto text = celltest::model(textChat);
  text->item = std::make_shared<celltest::TestBubbleItem>(QSizeF(10, 10));
  // The null entry and the text row with id 5 make both static calls check a row and its kind
  // before using it as a voice item.
  const QList<IMMessageUIModelPtr> rows{first, text, second, nullptr};

  // The player does not know the length yet: the message's own counts down.
  IMMessageVoiceRecordItem::showPlayerProgress(rows, 5, 0.2, 0);
  EXPECT_TRUE(voice(first)->isPlaying());
  EXPECT_EQ(voice(first)->parts()->durationLabel.text, QStringLiteral("00:19"));
  // Once the player gives a length, it replaces the item's own: 20.4 - 3.5 = 16.9, shown as 00:16.
  IMMessageVoiceRecordItem::showPlayerProgress(rows, 5, 3.5, 20.4);
  EXPECT_EQ(voice(first)->parts()->durationLabel.text, QStringLiteral("00:16"));
  EXPECT_FALSE(voice(second)->isPlaying());
  EXPECT_EQ(voice(second)->parts()->durationLabel.text, QStringLiteral("00:30"));

  // Takes no id: the caller need not know which message was playing.
  IMMessageVoiceRecordItem::showPlayerStopped(rows);
  EXPECT_FALSE(voice(first)->isPlaying());
  EXPECT_EQ(voice(first)->parts()->durationLabel.text, QStringLiteral("00:20"));
  EXPECT_EQ(voice(first)->parts()->soundImageView.imageName, IMMessageVoiceRecordItem::kPlayImageName);
}

}  // namespace
