// A chat view filters the events of the window it is in now, and of no earlier one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "ui/chat/ChatWindowWatch.h"

namespace {

// Counts the events it filters from each watched object.
class CountingView : public QWidget {
 public:
  QHash<QObject*, int> seen;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::User) ++seen[watched];
    return false;
  }
};

int poke(QObject* target, CountingView& view) {
  const int before = view.seen.value(target);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(target, &event);
  return view.seen.value(target) - before;
}

}  // namespace

TEST(ChatWindowWatchTest, TheFilterFollowsTheViewToItsNewWindowOnly) {
  QWidget pane;
  QWidget own;
  auto* view = new CountingView;
  view->setParent(&pane);
  QPointer<QWidget> watched;

  chatwindow::watchOwnWindow(*view, watched);
  EXPECT_EQ(watched.data(), &pane);
  EXPECT_EQ(poke(&pane, *view), 1);

  // Watching again in the same window adds no second filter.
  chatwindow::watchOwnWindow(*view, watched);
  EXPECT_EQ(poke(&pane, *view), 1);

  view->setParent(&own);
  chatwindow::watchOwnWindow(*view, watched);
  EXPECT_EQ(watched.data(), &own);
  EXPECT_EQ(poke(&own, *view), 1);
  EXPECT_EQ(poke(&pane, *view), 0);
}

TEST(ChatWindowWatchTest, AViewWithNoWindowAroundItWatchesNothing) {
  QWidget pane;
  CountingView view;
  QPointer<QWidget> watched = &pane;
  pane.installEventFilter(&view);

  chatwindow::watchOwnWindow(view, watched);
  EXPECT_EQ(watched.data(), &view);
  EXPECT_EQ(poke(&pane, view), 0);
  EXPECT_EQ(poke(&view, view), 0);
}
