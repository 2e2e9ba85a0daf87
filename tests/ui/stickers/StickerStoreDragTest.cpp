// Reordering My Stickers by a real drag (Qt Test events through the platform's drag, on an Xvfb
// display), and the drops the list refuses: from another widget, or carrying anything but one of
// its row indexes.
#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "StickerStoreDisplay.h"
#include "TestSupport.h"
#include "ui/stickers/StickerStoreTableView.h"

namespace {

struct Move {
  int from;
  int to;
};

class StickerStoreDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bodies run on a real display (StickerStoreDisplay.h): here, or in a child whose
    // result this test takes.
    runHere = stickerstoretest::onRealDisplay();
    if (!runHere) return;
    window = std::make_unique<QWidget>();
    window->resize(441, 400);
    list = new StickerStoreTableView(window.get());
    list->setGeometry(0, 40, 441, 360);
    list->rowCount = [] { return 5; };
    list->rowMoved = [this](int from, int to) { moves.push_back({from, to}); };
    list->setReorderable(true);
    other = new QWidget(window.get());
    other->setGeometry(0, 0, 441, 40);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->reloadData();
  }

  QPoint rowCentre(int row) const { return list->viewport()->mapTo(window.get(), list->rowRect(row).center()); }

  // Presses at `from`, moves past the drag distance (the list starts its drag there) and, once
  // the drag runs, moves to `to` and releases.
  void dragInWindow(QPoint from, QPoint to) {
    QWindow* handle = window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTimer::singleShot(0, handle, [this, handle, to] {
      // The pointer moves on until the list has the drag over it (the display server may not
      // have placed the window for the drag yet); it is released there.
      int step = 0;
      testsupport::spinUntil([&] {
        QTest::mouseMove(handle, to + QPoint(step++ % 2, 0));
        return list->dropIndicatorRow() >= 0;
      });
      QTest::mouseMove(handle, to + QPoint(1, 0));
      QTest::mouseRelease(handle, Qt::LeftButton, {}, to + QPoint(1, 0));
    });
    QTest::mouseMove(handle, from + QPoint(0, 12));
  }

  std::unique_ptr<QWidget> window;
  StickerStoreTableView* list = nullptr;
  QWidget* other = nullptr;
  std::vector<Move> moves;
  bool runHere = false;
};

TEST_F(StickerStoreDragTest, DraggingTheFirstRowBelowTheLastDropsAtTheEnd) {
  if (!runHere) return;
  const QRect last = list->rowRect(4);
  dragInWindow(rowCentre(0), list->viewport()->mapTo(window.get(), QPoint(last.center().x(), last.bottom() - 3)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !moves.empty(); }));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].from, 0);
  EXPECT_EQ(moves[0].to, 5);
  EXPECT_EQ(StickerStoreTableView::tableRowAfterMove(0, 5), 4);
}

TEST_F(StickerStoreDragTest, DropRowsFollowThePointer) {
  if (!runHere) return;
  struct Case {
    int row;
    int dy;  // from the row's centre
    int expected;
  };
  for (const Case& c : {Case{0, -10, 0}, Case{0, 10, 1}, Case{2, -5, 2}, Case{2, 5, 3}, Case{4, 20, 5}}) {
    EXPECT_EQ(list->dropRowAt(list->rowRect(c.row).center() + QPoint(0, c.dy)), c.expected) << c.row << " " << c.dy;
  }
  EXPECT_EQ(list->dropRowAt(QPoint(10, list->rowRect(4).bottom() + 40)), 5);
}

TEST_F(StickerStoreDragTest, DroppingARowOnItselfKeepsItsPlace) {
  if (!runHere) return;
  dragInWindow(rowCentre(2), rowCentre(2) + QPoint(0, 14));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !moves.empty(); }));
  // Dropped in its own lower half: the gap below it, which the move leaves where it was.
  EXPECT_EQ(moves[0].from, 2);
  EXPECT_EQ(moves[0].to, 3);
  EXPECT_EQ(StickerStoreTableView::tableRowAfterMove(moves[0].from, moves[0].to), 2);
}

// A drag from another widget, with the list's own type and a valid index, is refused; so is one
// from the list that carries something other than a plain row index.
TEST_F(StickerStoreDragTest, ForeignAndMalformedDropsAreRefused) {
  if (!runHere) return;
  struct Case {
    const char* what;
    QObject* source;
    QByteArray payload;
  };
  const QList<Case> cases{{"another widget", other, "1"},
                          {"not a number", list, "bplist00\x01"},
                          {"out of range", list, "7"},
                          {"negative", list, "-1"}};
  for (const Case& c : cases) {
    auto* mime = new QMimeData;
    mime->setData(StickerStoreTableView::dragType(), c.payload);
    const QPoint target = list->rowRect(1).center();
    QDragEnterEvent enter(target, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list->viewport(), &enter);
    // QDropEvent::source() is the drag's source only during a real drag: make the event's
    // source answer through a drag object of that source.
    QDrag drag(c.source);
    drag.setMimeData(mime);
    QDropEvent drop(target, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted()) << c.what;
  }
  EXPECT_TRUE(moves.empty());
  // And a real drag from the other widget onto the list is refused too.
  QWindow* handle = window->windowHandle();
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 20));
  Qt::DropAction result = Qt::CopyAction;
  QTimer::singleShot(0, handle, [&] {
    QTest::mouseMove(handle, rowCentre(1));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, rowCentre(1));
  });
  auto* drag = new QDrag(other);
  auto* mime = new QMimeData;
  mime->setData(StickerStoreTableView::dragType(), "0");
  drag->setMimeData(mime);
  result = drag->exec(Qt::MoveAction);
  EXPECT_EQ(result, Qt::IgnoreAction);
  EXPECT_TRUE(moves.empty());
}

}  // namespace
