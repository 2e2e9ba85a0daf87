/*
 * Sends synthetic Qt events straight to table, scroll, clip, divider and cell widgets and checks
 * the signals, scroll positions and geometry that follow. Small fixtures build the view trees: a
 * table with fixed row heights, two nested scroll areas, and a clip view around a document. Their
 * sizes feed the expected numbers, so a changed size also changes the assertions. The two cell
 * classes serve the identifier and nib test; they carry Q_OBJECT, which is why the moc output is
 * included at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "TestSupport.h"
#include "ui/foundation/BVSpiltLine.h"
#include "ui/foundation/CenterClipView.h"
#include "ui/foundation/DNMRTableView.h"
#include "ui/foundation/DefaultTableCellView.h"
#include "ui/foundation/DisableScrollView.h"
#include "ui/foundation/ScrollClipView.h"

class SettingsRowCellForTest : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit SettingsRowCellForTest(QWidget* parent = nullptr) : DefaultTableCellView(parent) {}
};

namespace cellsfortest {
// Sits in a namespace so that the test can check that the reuse identifier leaves the qualifier
// out.
class NamespacedCell : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit NamespacedCell(QWidget* parent = nullptr) : DefaultTableCellView(parent) {}
};
}  // namespace cellsfortest

namespace {

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  // Qt's buttons() is the state after the event: the pressed button is included on a press or
  // double click, but no longer on its release.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void click(QWidget* target, Qt::MouseButton button, QPoint at) {
  sendMouse(target, QEvent::MouseButtonPress, button, at);
  sendMouse(target, QEvent::MouseButtonRelease, button, at);
}

// Follows Qt's order for a double click: press, release, double click, release. The second press
// arrives as MouseButtonDblClick, not as another MouseButtonPress.
void doubleClick(QWidget* target, Qt::MouseButton button, QPoint at) {
  click(target, button, at);
  sendMouse(target, QEvent::MouseButtonDblClick, button, at);
  sendMouse(target, QEvent::MouseButtonRelease, button, at);
}

void wheelDown(QWidget* target) {
  const QPointF at(10, 10);
  // An angle delta of -120 is one wheel notch downwards; the pixel delta stays null, as with an
  // ordinary mouse wheel.
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
}

// A table of `rows` rows of 30 in a 300 x 300 view.
struct Table {
  DNMRTableView view;
  QStandardItemModel model;
  QList<std::pair<int, int>> clicked;  // (row, selected row at the time)
  QList<int> rightClicked;

  explicit Table(int rows) : model(rows, 2) {
    for (int r = 0; r < rows; ++r) model.setItem(r, 0, new QStandardItem(QString::number(r)));
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed 30-pixel rows and hidden headers put row r at viewport y from 30r to 30r + 29, which
    // rowPoint relies on.
    view.verticalHeader()->setDefaultSectionSize(30);
    view.verticalHeader()->hide();
    view.horizontalHeader()->hide();
    view.resize(300, 300);
    QObject::connect(&view, &DNMRTableView::tableViewDidClickedRow, [this](DNMRTableView* table, int row) {
      EXPECT_EQ(table, &view);
      // The current row is read while the signal is being delivered, so a matching pair shows that
      // the selection moved before the report.
      clicked.append({row, view.currentIndex().row()});
    });
    QObject::connect(&view, &DNMRTableView::tableViewDidRightClickedRow, [this](DNMRTableView* table, int row) {
      EXPECT_EQ(table, &view);
      rightClicked.append(row);
    });
  }
  // The middle of a row in viewport coordinates, for example y = 75 for row 2. It holds only while
  // the table is not scrolled.
  QPoint rowPoint(int row) const { return QPoint(20, row * 30 + 15); }
};

}  // namespace

TEST(DNMRTableView, ReportsTheClickedRowAfterSelectingIt) {
  Table table(3);
  click(table.view.viewport(), Qt::LeftButton, table.rowPoint(1));
  ASSERT_EQ(table.clicked.size(), 1);
  EXPECT_EQ(table.clicked[0], std::make_pair(1, 1));
  EXPECT_TRUE(table.rightClicked.isEmpty());

  click(table.view.viewport(), Qt::LeftButton, table.rowPoint(2));
  ASSERT_EQ(table.clicked.size(), 2);
  EXPECT_EQ(table.clicked[1], std::make_pair(2, 2));
}

TEST(DNMRTableView, DoubleClickReportsEachPress) {
  Table table(3);
  doubleClick(table.view.viewport(), Qt::LeftButton, table.rowPoint(0));
  // Two reports, one for the press and one for the double click event; the releases add none.
  EXPECT_EQ(table.clicked, (QList<std::pair<int, int>>{{0, 0}, {0, 0}}));

  // A double click on another row than the first press (the view treats it as a press).
  table.clicked.clear();
  click(table.view.viewport(), Qt::LeftButton, table.rowPoint(1));
  // Sent without a press on row 2 first, so the second report can come only from the double click
  // event.
  sendMouse(table.view.viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, table.rowPoint(2));
  EXPECT_EQ(table.clicked, (QList<std::pair<int, int>>{{1, 1}, {2, 2}}));
}

TEST(DNMRTableView, RightClicksReportSeparatelyAndEmptyAreaReportsNothing) {
  Table table(3);
  click(table.view.viewport(), Qt::RightButton, table.rowPoint(2));
  EXPECT_EQ(table.rightClicked, QList<int>({2}));
  EXPECT_TRUE(table.clicked.isEmpty());

  doubleClick(table.view.viewport(), Qt::RightButton, table.rowPoint(1));
  // The single click gave the 2; the double click adds row 1 twice.
  EXPECT_EQ(table.rightClicked, QList<int>({2, 1, 1}));

  // Below the last row, and the middle button, report nothing.
  click(table.view.viewport(), Qt::LeftButton, QPoint(20, 200));
  // Three rows end at y = 90, so y = 200 hits no row.
  click(table.view.viewport(), Qt::RightButton, QPoint(20, 200));
  click(table.view.viewport(), Qt::MiddleButton, table.rowPoint(0));
  EXPECT_TRUE(table.clicked.isEmpty());
  EXPECT_EQ(table.rightClicked.size(), 3);

  // With no rows at all, even the point where row 0 would be reports nothing.
  Table empty(0);
  click(empty.view.viewport(), Qt::LeftButton, QPoint(20, 15));
  EXPECT_TRUE(empty.clicked.isEmpty());
}

TEST(DNMRTableView, RowIndexFollowsScrolling) {
  Table table(40);
  table.view.show();
  // Forty rows of 30 need 1200 pixels in a view 300 high, so the maximum brings the last row to
  // the bottom.
  table.view.verticalScrollBar()->setValue(table.view.verticalScrollBar()->maximum());
  // rowAt takes viewport coordinates and allows for the scroll offset, which makes it an
  // independent check of the row that the click reports.
  const int lastVisible = table.view.rowAt(table.view.viewport()->height() - 5);
  ASSERT_GT(lastVisible, 30);
  click(table.view.viewport(), Qt::LeftButton, QPoint(20, table.view.viewport()->height() - 5));
  ASSERT_EQ(table.clicked.size(), 1);
  EXPECT_EQ(table.clicked[0].first, lastVisible);
  EXPECT_EQ(table.clicked[0].first, 39);
  EXPECT_FALSE(testsupport::saveSnapshot(&table.view, QStringLiteral("DNMRTableView")).isNull());
}

namespace {

// An outer scroll area holding a tall column with an inner scroll area of its own.
struct NestedScroll {
  // Both areas have room to scroll: the inner shows 120 of 1000 pixels, and the outer shows 300 of
  // a column more than 1500 high. Without that, a scroll bar staying at 0 would prove nothing.
  QScrollArea outer;
  // Belongs to the column once the layout takes it in, and the column to the outer area, so it is
  // destroyed with the outer area.
  DisableScrollView* inner = new DisableScrollView;

  NestedScroll() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* innerContent = new QWidget;
    innerContent->setFixedSize(200, 1000);
    inner->setWidget(innerContent);
    inner->setFixedSize(220, 120);
    layout->addWidget(inner);
    auto* filler = new QWidget;
    filler->setFixedSize(200, 1500);
    layout->addWidget(filler);
    // Comes after the layout is filled, because setWidget sizes a widget that was never resized
    // from its size hint at that moment.
    outer.setWidget(column);
    outer.resize(300, 300);
    outer.show();
  }
};

}  // namespace

TEST(DisableScrollView, WheelScrollsTheOuterViewInstead) {
  NestedScroll nested;
  nested.inner->setParentScrollView(&nested.outer);
  // The event goes to the viewport, where a scroll area receives its wheel input.
  wheelDown(nested.inner->viewport());
  EXPECT_GT(nested.outer.verticalScrollBar()->value(), 0);
  EXPECT_EQ(nested.inner->verticalScrollBar()->value(), 0);
}

TEST(DisableScrollView, ScrollsItselfWithoutAParent) {
  NestedScroll nested;
  wheelDown(nested.inner->viewport());
  EXPECT_GT(nested.inner->verticalScrollBar()->value(), 0);
  // The outer area could scroll too, so its 0 shows that the wheel step was not applied twice.
  EXPECT_EQ(nested.outer.verticalScrollBar()->value(), 0);

  // An outer view that has gone away leaves it scrolling itself.
  DisableScrollView orphan;
  auto* content = new QWidget;
  content->setFixedSize(100, 800);
  orphan.setWidget(content);
  orphan.resize(150, 150);
  orphan.show();
  {
    // Destroyed at the end of this block while still set as the parent; afterwards the getter must
    // give null, not a dangling pointer.
    QScrollArea gone;
    orphan.setParentScrollView(&gone);
  }
  EXPECT_EQ(orphan.parentScrollView(), nullptr);
  wheelDown(orphan.viewport());
  EXPECT_GT(orphan.verticalScrollBar()->value(), 0);
}

TEST(DisableScrollView, HideScrollersTurnsBothOff) {
  DisableScrollView view;
  view.hideScrollers();
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

namespace {

// A shown clip view with a document of a given size. Both are sized before the document is set, so
// the tests can check the resulting position right away.
struct Clip {
  CenterClipView clip;
  QWidget* document = new QWidget;

  Clip(QSize clipSize, QSize documentSize) {
    clip.resize(clipSize);
    document->resize(documentSize);
    clip.setDocumentView(document);
    clip.show();
  }
};

}  // namespace

TEST(CenterClipView, SmallerDocumentStaysCentredWhileTheViewGrows) {
  Clip c(QSize(300, 200), QSize(100, 80));
  // Half of the spare room on each axis: (300 - 100) / 2 = 100 and (200 - 80) / 2 = 60.
  EXPECT_EQ(c.document->pos(), QPoint(100, 60));
  // The bounds are the visible area in document coordinates, so their origin is the document's
  // position negated.
  EXPECT_EQ(c.clip.bounds(), QRectF(-100, -60, 300, 200));

  c.clip.resize(500, 300);
  EXPECT_EQ(c.document->pos(), QPoint(200, 110));

  // Scrolling cannot move it off the centre.
  c.clip.scrollToPoint(QPointF(40, -300));
  EXPECT_EQ(c.document->pos(), QPoint(200, 110));

  // The document grows past the view: no gap at the top left any more.
  c.document->resize(800, 100);
  // Each axis is handled on its own: 800 is wider than the 500 view, so x is 0, while the height
  // still centres at (300 - 100) / 2 = 100. Resizing the document is enough to trigger this.
  EXPECT_EQ(c.document->pos(), QPoint(0, 100));
}

TEST(CenterClipView, LargerDocumentScrollsToEitherEdgeButNotPast) {
  Clip c(QSize(300, 200), QSize(600, 400));
  struct Case {
    QPointF proposed;
    QPointF origin;
  };
  // The origin may run from 0 to document size less view size, here 600 - 300 = 300 and 400 - 200
  // = 200. The last case shows that a fractional proposal is rounded to whole pixels.
  const std::vector<Case> cases = {
      {{100, 50}, {100, 50}}, {{1000, 1000}, {300, 200}}, {{-50, -50}, {0, 0}},
      {{300, 0}, {300, 0}},   {{0, 200}, {0, 200}},       {{299.6, 10.2}, {300, 10}},
  };
  for (const Case& k : cases) {
    c.clip.scrollToPoint(k.proposed);
    EXPECT_EQ(c.clip.bounds().topLeft(), k.origin) << k.proposed.x() << "," << k.proposed.y();
    EXPECT_EQ(QPointF(c.document->pos()), -k.origin);
  }

  // Shrinking the view at the far edge keeps the document against it rather than leaving a gap.
  c.clip.scrollToPoint(QPointF(300, 200));
  c.clip.resize(400, 250);
  // The furthest origin falls as the view grows: 600 - 400 = 200 and 400 - 250 = 150.
  EXPECT_EQ(c.clip.bounds(), QRectF(200, 150, 400, 250));
}

TEST(CenterClipView, ContentInsetsExtendTheScrollableArea) {
  Clip c(QSize(300, 200), QSize(600, 400));
  // The margins are in the order left, top, right, bottom. The origin can then go down to (-10,
  // -20) and up to (330, 240).
  c.clip.setContentInsets(QMarginsF(10, 20, 30, 40));
  c.clip.scrollToPoint(QPointF(-100, -100));
  EXPECT_EQ(c.clip.bounds().topLeft(), QPointF(-10, -20));
  c.clip.scrollToPoint(QPointF(1000, 1000));
  EXPECT_EQ(c.clip.bounds().topLeft(), QPointF(600 + 30 - 300, 400 + 40 - 200));

  // A proposal at twice the width (zoomed out) doubles the insets: the content runs from -20
  // (left inset 2 x 10) to 660, so a proposal starting at -500 stops at -20.
  const QRectF zoomed = c.clip.constrainBoundsRect(QRectF(-500, 0, 600, 400));
  EXPECT_EQ(zoomed, QRectF(-20, 0, 600, 400));
  // Vertically the doubled top inset (40) is the limit.
  EXPECT_EQ(c.clip.constrainBoundsRect(QRectF(0, -500, 600, 400)).y(), -40);

  // Content and insets narrower than the view: centred including the insets.
  Clip small(QSize(300, 200), QSize(100, 100));
  small.clip.setContentInsets(QMarginsF(0, 0, 40, 0));
  EXPECT_EQ(small.clip.bounds().x(), -80);  // (300 - 140) / 2 before the content
}

TEST(CenterClipView, WithoutDocumentKeepsTheProposal) {
  CenterClipView clip;
  clip.resize(300, 200);
  const QRectF proposal(-33.3, 41.7, 300, 200);
  // With nothing to centre or limit, the proposal comes back unchanged, fractions included.
  EXPECT_EQ(clip.constrainBoundsRect(proposal), proposal);
  clip.scrollToPoint(QPointF(-30, 40));
  EXPECT_EQ(clip.bounds().topLeft(), QPointF(-30, 40));

  Clip odd(QSize(300, 200), QSize(101, 80));
  // (300 - 101) / 2 = 99.5: moved to a whole pixel.
  EXPECT_EQ(odd.clip.bounds().x(), std::round(-99.5));
  ScrollClipView scrollClip;
  EXPECT_TRUE(scrollClip.isFlipped());
}

TEST(CenterClipView, Snapshot) {
  Clip c(QSize(240, 160), QSize(120, 80));
  c.clip.setStyleSheet(QStringLiteral("CenterClipView { background: #E8E8E8; }"));
  // A QWidget subclass that does not draw its style sheet background itself shows it only with
  // this attribute.
  c.clip.setAttribute(Qt::WA_StyledBackground);
  c.document->setAttribute(Qt::WA_StyledBackground);
  c.document->setStyleSheet(QStringLiteral("background: #4A90E2;"));
  EXPECT_FALSE(testsupport::saveSnapshot(&c.clip, QStringLiteral("CenterClipView")).isNull());
}

TEST(BVSpiltLine, ShowsTheResizeCursorWhileThePointerIsOver) {
  BVSpiltLine line;
  line.resize(4, 200);
  const QPointF at(2, 100);
  QEnterEvent enter(at, at, line.mapToGlobal(at));
  // The enter event is sent by hand, so the test does not depend on where the real pointer is.
  QCoreApplication::sendEvent(&line, &enter);
  EXPECT_EQ(line.cursor().shape(), Qt::SplitHCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&line, &leave);
  EXPECT_EQ(line.cursor().shape(), Qt::ArrowCursor);
}

TEST(DefaultTableCellView, EachSubclassHasItsOwnIdentifierAndNib) {
  EXPECT_EQ(DefaultTableCellView::cellReuseIdentifier(), QStringLiteral("DefaultTableCellView"));
  EXPECT_EQ(DefaultTableCellView::cellReuseIdentifier<SettingsRowCellForTest>(),
            QStringLiteral("SettingsRowCellForTest"));
  EXPECT_EQ(DefaultTableCellView::cellReuseIdentifier<cellsfortest::NamespacedCell>(),
            QStringLiteral("NamespacedCell"));

  QWidget table;
  const DefaultTableCellView::Nib nib = DefaultTableCellView::nib<SettingsRowCellForTest>();
  // A nib is a callable that builds a cell under the parent it is given; the parent then owns the
  // cell and destroys it.
  DefaultTableCellView* cell = nib(&table);
  ASSERT_NE(qobject_cast<SettingsRowCellForTest*>(cell), nullptr);
  EXPECT_EQ(cell->parentWidget(), &table);
  EXPECT_NE(nib(&table), cell);  // a fresh cell each time
  // The nib without a template argument does not build the subclass.
  EXPECT_EQ(qobject_cast<SettingsRowCellForTest*>(DefaultTableCellView::nib()(&table)), nullptr);
}

#include "ScrollAndTableViewsTest.moc"
