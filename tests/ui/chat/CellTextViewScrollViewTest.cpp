// The cell text scroll view: no scroll bars, and the wheel over it scrolls the list around it
// while its own text stays put.
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "TestSupport.h"
#include "ui/chat/CellTextViewScrollView.h"

namespace {

QString manyLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << QStringLiteral("Line %1 of the card's description").arg(i + 1);
  return lines.join(QLatin1Char('\n'));
}

// An outer scrolling list whose tall content holds one text area of the given kind.
template <typename Inner>
struct List {
  QScrollArea outer;
  Inner* inner = nullptr;
  List() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addSpacing(40);
    inner = new Inner;
    auto* text = new QLabel(manyLines(30));
    inner->setWidget(text);
    inner->setFixedHeight(80);
    layout->addWidget(inner);
    layout->addSpacing(1200);
    outer.setWidget(content);
    outer.setWidgetResizable(true);
    outer.resize(300, 300);
  }
  void wheelDownOverInner() {
    QWidget* target = inner->viewport();
    const QPointF local(20, 20);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the window system: only such wheel events travel up to the parents (sendEvent
    // would mark it as synthesized again, so it goes to notify directly, as Qt Test does).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
  }
};

}  // namespace

TEST(CellTextViewScrollViewTest, HidesItsScrollersWhenBuilt) {
  List<CellTextViewScrollView> list;
  list.inner->awakeFromNib();
  list.outer.show();
  EXPECT_EQ(list.inner->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list.inner->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(list.inner->verticalScrollBar()->isVisible());
  EXPECT_FALSE(list.inner->horizontalScrollBar()->isVisible());
  // The text is taller than the view, so a plain scroll area would have shown a scroller.
  EXPECT_GT(list.inner->widget()->height(), list.inner->viewport()->height());
  EXPECT_FALSE(testsupport::saveSnapshot(&list.outer, QStringLiteral("CellTextViewScrollView")).isNull());
}

TEST(CellTextViewScrollViewTest, TheWheelScrollsTheSurroundingListNotTheText) {
  List<CellTextViewScrollView> list;
  list.inner->awakeFromNib();
  list.outer.show();
  ASSERT_GT(list.inner->verticalScrollBar()->maximum(), 0);
  list.wheelDownOverInner();
  EXPECT_EQ(list.inner->verticalScrollBar()->value(), 0);
  EXPECT_GT(list.outer.verticalScrollBar()->value(), 0);

  // The same event over a plain scroll area scrolls the text instead: the set-up can tell.
  List<QScrollArea> plain;
  plain.outer.show();
  plain.wheelDownOverInner();
  EXPECT_GT(plain.inner->verticalScrollBar()->value(), 0);
  EXPECT_EQ(plain.outer.verticalScrollBar()->value(), 0);
}
