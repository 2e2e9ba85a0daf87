/*
 * Sends made-up wheel, pinch and mouse events to the viewport of a shown MagnifyingScrollView and
 * checks the magnification, scroll bars, cursor and boundsDidChange signal that follow. Each test
 * builds its own Fixture, so it starts at magnification 1 with limits of 1 and 5. Events go
 * through QApplication::sendEvent, which handles them before it returns, so the results can be
 * read on the next line.
 */
#include <gtest/gtest.h>

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "CaptureTestSupport.h"
#include "ui/capture/MagnifyingScrollView.h"

namespace {

// Only the angle delta is filled in; the pixel delta stays empty. The default phase makes the
// event look like a plain mouse wheel, where 120 is one notch, while a real phase stands for a
// touchpad, which the view treats differently.
void wheel(MagnifyingScrollView& view, int deltaY, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  const QPointF at(50, 50);
  QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier,
                    phase, false);
  QApplication::sendEvent(view.viewport(), &event);
}

struct Fixture {
  MagnifyingScrollView view;
  QWidget* document = new QWidget();
  Fixture() {
    // Larger than the 300 by 200 view, so there is something to scroll even at magnification 1.
    document->resize(800, 600);
    view.setDocumentView(document);
    view.resize(300, 200);
    view.setAllowsMagnification(true);
    view.setMinMagnification(1);
    view.setMaxMagnification(5);
    view.show();
    testsupport::spinFor(0);
  }
};

TEST(MagnifyingScrollViewTest, WheelZoomsInStepsWithinTheLimits) {
  Fixture f;
  QSignalSpy bounds(&f.view, &MagnifyingScrollView::boundsDidChange);
  wheel(f.view, -120);  // at the minimum: nothing
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1);
  EXPECT_EQ(bounds.count(), 0);
  wheel(f.view, 120);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1.1);
  EXPECT_EQ(bounds.count(), 1);
  EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::OpenHandCursor);
  // A step multiplies by 1.1, and 1.1 to the 17th power already passes 5, so thirty more notches
  // are sure to run into the upper limit.
  for (int i = 0; i < 30; ++i) wheel(f.view, 120);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 5);
  wheel(f.view, -120);
  // A step is a tenth of the current value, not a fixed amount: 5 goes down to 4.5, as 1 went up
  // to 1.1.
  EXPECT_DOUBLE_EQ(f.view.magnification(), 4.5);
  // Right mouse up: back to the natural size.
  capturetest::send(f.view.viewport(), QEvent::MouseButtonRelease, QPointF(20, 20), Qt::RightButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1);
  EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(MagnifyingScrollViewTest, APinchZoomsWhenAllowedAndReportsTheBoundsEitherWay) {
  Fixture f;
  QSignalSpy bounds(&f.view, &MagnifyingScrollView::boundsDidChange);
  auto pinch = [&](qreal value) {
    const QPointF at(60, 40);
    QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              f.view.viewport()->mapToGlobal(at), value, QPointF());
    QApplication::sendEvent(f.view.viewport(), &event);
  };
  pinch(0.5);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1.5);
  EXPECT_EQ(bounds.count(), 1);
  f.view.setAllowsMagnification(false);
  pinch(0.5);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1.5);
  // The refused pinch left the magnification at 1.5 but still sent the signal, so listeners can't
  // take it as proof of a zoom.
  EXPECT_EQ(bounds.count(), 2);
}

TEST(MagnifyingScrollViewTest, ZoomKeepsThePointUnderThePointer) {
  Fixture f;
  const QPointF before = f.view.mapToScene(QPoint(50, 50));
  for (int i = 0; i < 8; ++i) wheel(f.view, 120);
  const QPointF after = f.view.mapToScene(QPoint(50, 50));
  // Eight notches magnify about 2.14 times. The tolerance is there because scroll bars hold whole
  // numbers, so the point can't be kept exactly.
  EXPECT_NEAR(after.x(), before.x(), 1.5);
  EXPECT_NEAR(after.y(), before.y(), 1.5);
}

TEST(MagnifyingScrollViewTest, DraggingPansOnlyWhileMagnified) {
  Fixture f;
  QScrollBar* h = f.view.horizontalScrollBar();
  const int start = h->value();
  capturetest::drag(f.view.viewport(), {{200, 100}, {150, 100}, {100, 100}});
  EXPECT_EQ(h->value(), start);  // at 1 the drag does not pan (the document fits one way only)
  EXPECT_FALSE(f.view.initialLocationInScrollView().has_value());

  f.view.setMagnification(2, QPointF(0, 0));
  const int zoomed = h->value();
  capturetest::send(f.view.viewport(), QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(f.view.initialLocationInScrollView().has_value());
  EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::ClosedHandCursor);
  capturetest::send(f.view.viewport(), QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
  // The pointer went left from 200 to 100, so the bar's value rises by the same 100.
  EXPECT_EQ(h->value(), zoomed + 100);  // the document follows the pointer
  capturetest::send(f.view.viewport(), QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(f.view.initialLocationInScrollView().has_value());
  EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::OpenHandCursor);
}

TEST(MagnifyingScrollViewTest, WithoutMagnificationWheelEventsDoNothingAtAll) {
  Fixture f;
  f.view.setAllowsMagnification(false);
  QScrollBar* v = f.view.verticalScrollBar();
  const int start = v->value();
  wheel(f.view, 120);
  wheel(f.view, -120);
  wheel(f.view, -120, Qt::ScrollUpdate);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1);
  EXPECT_EQ(v->value(), start);
  // Allowed again, a touchpad's phased scroll scrolls instead of zooming.
  f.view.setAllowsMagnification(true);
  wheel(f.view, -120, Qt::ScrollUpdate);
  EXPECT_DOUBLE_EQ(f.view.magnification(), 1);
  EXPECT_GT(v->value(), start);
}

}  // namespace
