// The message list's frame clock against its paints: a frame whose scroll already painted the
// moving rows is not painted again by the tick that follows it, the rows still get every frame,
// and a hidden list's clock stops until it is shown again.
#include <gtest/gtest.h>

#include <QPaintEvent>

#include "TableTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/FrameClock.h"

using namespace tabletest;

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

}  // namespace

TEST(TableFramePaintTest, AScrolledFrameIsPaintedOnceAndTheRowsStillMove) {
  foundation::FrameClock& clock = foundation::FrameClock::instance();
  TableFixture f(300);
  PaintCounter counter(f.table.viewport());

  // Each tick of the clock is a frame: this subscriber, called before the list's (subscribed
  // first), scrolls and paints the frame as the event loop would, then the list's tick follows
  // at the same clock time. The paints of a frame are those until the next frame starts.
  constexpr int kFrames = 24;
  std::vector<int> paintsPerFrame;
  std::vector<int> stopperFrames;  // the stopping row's frames at each frame's end
  TestCell* stopping = nullptr;
  int frameStartPaints = 0;
  int paintsInScroll = 0;
  int ticks = 0;
  const int scroller = clock.subscribe(&f.table, [&](qint64) {
    if (ticks > 0) {
      paintsPerFrame.push_back(counter.paints - frameStartPaints);
      stopperFrames.push_back(stopping ? stopping->frames : 0);
    }
    if (++ticks > kFrames) return;
    frameStartPaints = counter.paints;
    f.table.scrollToPoint(f.table.visibleRect().top() + 7);
    f.table.viewport()->repaint();
    paintsInScroll += counter.paints - frameStartPaints;
  });
  ASSERT_NE(scroller, 0);

  // Every row on screen moves; one of them stops by itself in the middle of the scroll.
  const IMTableRowRange onScreen = f.table.rowsInRect(f.table.visibleRect());
  ASSERT_GE(onScreen.length, 4);
  std::vector<TestCell*> moving;
  for (int row = onScreen.location + 1; row < onScreen.location + onScreen.length - 1; ++row) {
    TestCell* cell = f.cellAt(row);
    cell->wantsFrames = true;
    f.table.cellNeedsFrames(cell);
    moving.push_back(cell);
  }
  ASSERT_GE(moving.size(), 3u);
  stopping = moving[moving.size() / 2];
  stopping->framesLeft = 10;
  const int frames0 = moving.back()->frames;

  ASSERT_TRUE(testsupport::spinUntil([&] { return static_cast<int>(paintsPerFrame.size()) >= kFrames; }));
  clock.unsubscribe(scroller);

  EXPECT_EQ(paintsInScroll, kFrames);  // each frame's own paint happened in it
  bool sawStop = false;
  for (size_t i = 0; i < paintsPerFrame.size(); ++i) {
    // The frame in which a row stops moving paints it once more, to show its last state.
    const bool stoppedHere = stopperFrames[i] == 10 && (i == 0 || stopperFrames[i - 1] == 9);
    sawStop = sawStop || stoppedHere;
    EXPECT_EQ(paintsPerFrame[i], stoppedHere ? 2 : 1) << "frame " << i;
  }
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(stopping->wantsFrames);
  // The rows advanced every frame (the bottom one stays on screen: the scroll is slow).
  EXPECT_GE(moving.back()->frames - frames0, kFrames - 1);
}

TEST(TableFramePaintTest, AHiddenListsClockStopsAndStartsWhenShown) {
  foundation::FrameClock& clock = foundation::FrameClock::instance();
  TableFixture f(300);
  TestCell* moving = f.cellAt(2);
  moving->wantsFrames = true;
  f.table.cellNeedsFrames(moving);
  ASSERT_TRUE(clock.isRunning());
  ASSERT_TRUE(testsupport::spinUntil([&] { return moving->frames >= 2; }));

  f.table.hide();
  EXPECT_FALSE(clock.isRunning());
  // A moving cell asking while hidden starts nothing either.
  f.table.cellNeedsFrames(moving);
  EXPECT_FALSE(clock.isRunning());

  // Ticks of another subscriber pass; the hidden list's cell gets none of them.
  const int frames = moving->frames;
  int otherTicks = 0;
  QObject other;
  const int id = clock.subscribe(&other, [&](qint64) { ++otherTicks; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return otherTicks >= 5; }));
  clock.unsubscribe(id);
  EXPECT_EQ(moving->frames, frames);

  f.table.show();
  EXPECT_TRUE(clock.isRunning());
  ASSERT_TRUE(testsupport::spinUntil([&] { return moving->frames >= frames + 2; }));
  moving->wantsFrames = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clock.isRunning(); }));
}
