// Presenting the areas' windows over the window they were asked from: centred every time or only
// while hidden, never over themselves; closing and forgetting them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "ui/shell/WindowPresent.h"

namespace {

// A shown window to ask from and a presented window with its content. The QPointers turn null by
// themselves when their objects are deleted, which the closing test relies on.
struct Hosted {
  QWidget host;
  QPointer<CustomTittleWindowController> window;
  QPointer<QLabel> content;

  Hosted() {
    host.setGeometry(100, 100, 600, 400);
    host.show();
    // Fills both pointers, so window can be used only from here on.
    windowpresent::adopt(window, content, QStringLiteral("Title"), new QLabel);
    window->resize(200, 100);
  }
  // After the closing test the pointer is already null here, so closeAndDrop is also called with
  // nothing to close.
  ~Hosted() { windowpresent::closeAndDrop(window); }
  // With the host at (100, 100) and 600 by 400 its centre is (399, 299); less the window's own
  // (99, 49) that gives (300, 250).
  QPoint centreOfHost() const { return host.geometry().center() - window->rect().center(); }
};

TEST(WindowPresent, CentredOverTheAskingWindowAndKeptWhereTheUserPutItWhenAsked) {
  for (const auto place : {windowpresent::Place::Centre, windowpresent::Place::CentreWhenHidden}) {
    Hosted hosted;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hosted.host));
    ASSERT_EQ(hosted.window->contentViewController(), hosted.content.data());
    windowpresent::present(hosted.window, &hosted.host, place);
    EXPECT_TRUE(hosted.window->isVisible());
    EXPECT_EQ(hosted.window->pos(), hosted.centreOfHost());
    // Moved by the user, then asked for again while showing.
    hosted.window->move(hosted.window->pos() + QPoint(37, 21));
    const QPoint moved = hosted.window->pos();
    windowpresent::present(hosted.window, &hosted.host, place);
    // Centre goes back to (300, 250); CentreWhenHidden leaves the showing window at (337, 271).
    EXPECT_EQ(hosted.window->pos(), place == windowpresent::Place::Centre ? hosted.centreOfHost() : moved);
  }
}

TEST(WindowPresent, WithoutAShownAskingWindowItShowsWhereItIs) {
  Hosted hosted;
  hosted.window->move(5, 7);
  // A hidden asking window counts like none at all, as the null pointer below: the window stays at
  // (5, 7).
  hosted.host.hide();
  windowpresent::present(hosted.window, &hosted.host, windowpresent::Place::Centre);
  EXPECT_EQ(hosted.window->pos(), QPoint(5, 7));
  windowpresent::present(hosted.window, nullptr, windowpresent::Place::Centre);
  EXPECT_EQ(hosted.window->pos(), QPoint(5, 7));
  EXPECT_TRUE(hosted.window->isVisible());
}

TEST(WindowPresent, ClosingForgetsTheWindowAndDeletesItLater) {
  Hosted hosted;
  windowpresent::present(hosted.window, &hosted.host, windowpresent::Place::Centre);
  // A second pointer to the same window, because closeAndDrop clears the one it is given.
  QPointer<CustomTittleWindowController> window = hosted.window;
  windowpresent::closeAndDrop(hosted.window);
  EXPECT_EQ(hosted.window, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window.isNull());
  // No event loop runs in this test, so the pending deletion is carried out by hand. Until then
  // the window is closed but still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

}  // namespace
