/*
 * Drives a centred flow layout through setGeometry and through resizes of a shown host, and
 * compares the resulting item positions with hand-computed numbers. The geometry tests rest on one
 * rule: as many columns as fit with the minimum gap between them, then the left-over width shared
 * out evenly before, between and after those columns, with fractions dropped. FlowHost builds the
 * host and its items and reads their x positions back, while columnsXs computes the positions
 * expected for rows that wrap. Column count and spacing belong to the last pass that had items, so
 * the order of adding items, laying out and reading values matters here.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "TestSupport.h"
#include "ui/foundation/CenteredFlowLayout.h"

namespace {

// A host widget with `count` fixed-size items in a centred flow layout.
struct FlowHost {
  // Declared before the layout because the layout's initialiser takes its address. The host owns
  // both the layout and the items as Qt children, so the raw pointers below never need deleting.
  QWidget host;
  CenteredFlowLayout* layout = new CenteredFlowLayout(&host);
  QList<QWidget*> items;

  // The gap is set before the items are added and before any geometry exists, so the first layOut
  // already works with it.
  FlowHost(int count, QSize itemSize, double interitemSpacing = 10) {
    layout->setMinimumInteritemSpacing(interitemSpacing);
    for (int i = 0; i < count; ++i) add(itemSize);
  }
  QWidget* add(QSize itemSize) {
    auto* item = new QWidget(&host);
    item->setFixedSize(itemSize);
    layout->addWidget(item);
    items.append(item);
    return item;
  }
  // Calls setGeometry directly, so a test gets its result at once, with no window shown and no
  // event loop running.
  void layOut(int width, int height = 600) { layout->setGeometry(QRect(0, 0, width, height)); }
  QList<int> xs() const {
    QList<int> result;
    for (QWidget* item : items) result.append(item->x());
    return result;
  }
};

// Item i stands in column i % columns, with c item widths and c + 1 gaps to its left. With 9
// columns of 100 and a spacing of 10, item 1 is at 1 * 100 + 2 * 10 = 120, and item 9 wraps to
// column 0 at x = 10.
QList<int> columnsXs(int columns, int itemWidth, int spacing, int count) {
  QList<int> result;
  for (int i = 0; i < count; ++i) {
    const int c = i % columns;
    result.append(c * itemWidth + (c + 1) * spacing);
  }
  return result;
}

}  // namespace

TEST(CenteredFlowLayout, StartsEmpty) {
  CenteredFlowLayout layout;
  EXPECT_EQ(layout.itemCount(), 0u);
  EXPECT_EQ(layout.itemWidth(), 0.0);
  EXPECT_EQ(layout.nColumns(), 0u);
  EXPECT_EQ(layout.gridSpacing(), 0.0);
  EXPECT_EQ(layout.contentsMargins(), QMargins());
}

TEST(CenteredFlowLayout, SpreadsItemsOverEvenlySpacedColumns) {
  struct Case {
    const char* name;
    int count;
    int width;
    QMargins insets;
    quint64 columns;
    double spacing;
    QList<int> xs;
  };
  // The spacing is (width - columns * 100) / (columns + 1), fraction dropped. Three items in 1000
  // give 700 / 4 = 175. Nine columns need 9 * 100 + 8 * 10 = 980, and a tenth would need 1090.
  // Insets of 50 leave 900 to fit columns into, so eight, but the spacing still divides the full
  // width: 200 / 9 gives 22, and the first x is 22, not 72. One item in 301 gives 201 / 2, so 100.
  // A host of 50 gives -50 / 2 = -25, which is kept negative so that the item stays centred.
  const std::vector<Case> cases = {
      {"short row is centred", 3, 1000, {}, 3, 175, {175, 450, 725}},
      {"nine fit, ten would need 1090", 20, 1000, {}, 9, 10, columnsXs(9, 100, 10, 20)},
      {"exactly ten with no room for gaps drops to nine", 10, 1000, {}, 9, 10, columnsXs(9, 100, 10, 10)},
      {"insets narrow the columns but not the spacing's base",
       20,
       1000,
       {50, 0, 50, 0},
       8,
       22,
       columnsXs(8, 100, 22, 20)},
      {"narrower than one item gives one column", 2, 50, {}, 1, -25, {-25, -25}},
      {"one item alone is centred", 1, 301, {}, 1, 100, {100}},
  };
  for (const Case& c : cases) {
    FlowHost flow(c.count, QSize(100, 40));
    flow.layout->setContentsMargins(c.insets);
    flow.layOut(c.width);
    EXPECT_EQ(flow.layout->itemCount(), static_cast<quint64>(c.count)) << c.name;
    EXPECT_EQ(flow.layout->itemWidth(), 100.0) << c.name;
    EXPECT_EQ(flow.layout->nColumns(), c.columns) << c.name;
    EXPECT_EQ(flow.layout->gridSpacing(), c.spacing) << c.name;
    EXPECT_EQ(flow.xs(), c.xs) << c.name;
  }
}

// Centring changes x only: y follows the row pitch of 40 + 6 = 46 below the top inset, so item 9
// is at y = 58. The left and right insets are 0, which keeps the nine columns of a 1000 wide host.
TEST(CenteredFlowLayout, RowsStayWhereTheFlowPutsThem) {
  FlowHost flow(20, QSize(100, 40));
  flow.layout->setMinimumLineSpacing(6);
  flow.layout->setContentsMargins(0, 12, 0, 8);
  flow.layOut(1000);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(flow.items[i]->y(), 12 + (i / 9) * 46) << i;
    EXPECT_EQ(flow.layout->columnForIndexPath(i), static_cast<quint64>(i % 9)) << i;
  }
  // Three rows of 40 with two gaps, and the insets.
  EXPECT_EQ(flow.layout->heightForWidth(1000), 12 + 3 * 40 + 2 * 6 + 8);
  // Three columns would need 320, so 300 holds two and 20 items make ten rows: 12 + 400 + 54 + 8 =
  // 474. The height is worked out for the width passed in, not for the 1000 last laid out.
  EXPECT_EQ(flow.layout->heightForWidth(300), 12 + 10 * 40 + 9 * 6 + 8);  // two a row
}

// Here the host's own resizes drive the layout, which happens in the event loop, so each step
// waits for a value that only the new pass can give before it reads the rest. At 500 the spacing
// is 200 / 4 = 50.
TEST(CenteredFlowLayout, EveryResizeLaysTheItemsOutAgain) {
  FlowHost flow(3, QSize(100, 40));
  flow.host.resize(1000, 200);
  flow.host.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return flow.items[0]->x() == 175; }));
  EXPECT_EQ(flow.xs(), QList<int>({175, 450, 725}));

  flow.host.resize(500, 200);
  ASSERT_TRUE(testsupport::spinUntil([&] { return flow.items[0]->x() == 50; }));
  EXPECT_EQ(flow.xs(), QList<int>({50, 200, 350}));

  // 250 wide fits two: the third starts a second row in the first column.
  flow.host.resize(250, 200);
  ASSERT_TRUE(testsupport::spinUntil([&] { return flow.layout->nColumns() == 2u; }));
  // The spacing is 50 / 3, cut to 16, which puts the second column at 100 + 2 * 16 = 132. The
  // third item's y of 50 below is one row of 40 plus the line spacing of 10 that the layout has
  // when none is set.
  EXPECT_EQ(flow.xs(), QList<int>({16, 132, 16}));
  EXPECT_EQ(flow.items[2]->y(), 50);
  // The answer is yes even for the bounds the layout already has, so a caller need not compare
  // sizes first.
  EXPECT_TRUE(flow.layout->shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 250, 200)));
}

// Walks one layout through three states: never had items, has one item, emptied again. A pass
// without items leaves the column values alone, so they start at 0 and later keep what the last
// filled pass computed.
TEST(CenteredFlowLayout, EmptyLayoutKeepsThePlainFlowAndItsLastValues) {
  QWidget host;
  auto* layout = new CenteredFlowLayout(&host);
  layout->setGeometry(QRect(0, 0, 1000, 300));
  EXPECT_EQ(layout->nColumns(), 0u);
  EXPECT_TRUE(layout->layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 300)).isEmpty());

  // Before any columns are known the plain flow's frames come back unchanged.
  auto* a = new QWidget(&host);
  a->setFixedSize(100, 40);
  layout->addWidget(a);
  // The item is added but no setGeometry has run since, so the column count is still 0 and the
  // frame starts at x = 0. The next setGeometry gives (1000 - 100) / 2 = 450.
  const auto plain = layout->layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 300));
  ASSERT_EQ(plain.size(), 1);
  EXPECT_EQ(plain[0].frame, QRectF(0, 0, 100, 40));

  layout->setGeometry(QRect(0, 0, 1000, 300));
  EXPECT_EQ(layout->nColumns(), 1u);
  EXPECT_EQ(layout->gridSpacing(), 450.0);
  const auto centred = layout->layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 300));
  ASSERT_EQ(centred.size(), 1);
  EXPECT_EQ(centred[0].frame, QRectF(450, 0, 100, 40));

  // Emptied again: the last values stay.
  delete layout->takeAt(0);
  layout->setGeometry(QRect(0, 0, 600, 300));
  // The count of 1 is the one from the last pass with an item, not the number of items held now.
  // The attributes list, by contrast, is empty straight away.
  EXPECT_EQ(layout->itemCount(), 1u);
  EXPECT_EQ(layout->nColumns(), 1u);
  EXPECT_EQ(layout->gridSpacing(), 450.0);
  EXPECT_TRUE(layout->layoutAttributesForElementsInRect(QRectF(0, 0, 600, 300)).isEmpty());
}

TEST(CenteredFlowLayout, ItemsOfNoWidthGiveOneColumnAndOnlyItemsInTheRectAreListed) {
  // A width of 0 gives no usable column count by division, so the result is fixed at one column.
  FlowHost zero(4, QSize(0, 20));
  zero.layOut(300);
  EXPECT_EQ(zero.layout->nColumns(), 1u);

  FlowHost flow(20, QSize(100, 40));
  flow.layOut(1000);
  // The rect covers y from 45 to 75. Row one ends at 40, row two spans 50 to 90 and row three
  // starts at 100, so just the nine items 9 to 17 are listed, with their centred frames.
  const auto secondRow = flow.layout->layoutAttributesForElementsInRect(QRectF(0, 45, 1000, 30));
  ASSERT_EQ(secondRow.size(), 9);
  EXPECT_EQ(secondRow.first().item, 9);
  EXPECT_EQ(secondRow.first().frame, QRectF(10, 50, 100, 40));
}

TEST(CenteredFlowLayout, Snapshot) {
  QWidget host;
  host.setStyleSheet(QStringLiteral("background: #ffffff;"));
  auto* layout = new CenteredFlowLayout(&host);
  layout->setContentsMargins(0, 10, 0, 10);
  const QStringList colours = {QStringLiteral("#4A90E2"), QStringLiteral("#50E3C2"), QStringLiteral("#F5A623"),
                               QStringLiteral("#D0021B"), QStringLiteral("#7ED321")};
  for (int i = 0; i < 11; ++i) {
    auto* item = new QLabel(QString::number(i + 1), &host);
    item->setAlignment(Qt::AlignCenter);
    item->setFixedSize(60, 40);
    item->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(colours[i % colours.size()]));
    layout->addWidget(item);
  }
  // Eleven items in five columns make three rows: 10 + 3 * 40 + 2 * 10 + 10 = 160 high. Five
  // columns of 60 leave 100 of the 400 for gaps, while a sixth would leave 40 for five gaps.
  host.resize(400, layout->heightForWidth(400));
  host.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return layout->nColumns() == 5u; }));
  EXPECT_FALSE(testsupport::saveSnapshot(&host, QStringLiteral("CenteredFlowLayout")).isNull());
}
