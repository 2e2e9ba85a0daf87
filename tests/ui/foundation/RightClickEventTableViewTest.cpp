// The two key-swallowing tables: keys neither move the selection nor reach the parent; the
// right-click table reports right presses to its delegate without selecting or a context menu.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "ui/foundation/NoKeyBoardEventTableView.h"
#include "ui/foundation/RightClickEventTableView.h"

namespace {

// Counts the key presses and context menus that reach it.
class Parent : public QWidget {
 public:
  int keys = 0;
  int menus = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++keys;
    event->accept();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    ++menus;
    event->accept();
  }
};

class Delegate : public QObject, public RightClickEventTableViewDelegate {
 public:
  void tableViewRightClick(QMouseEvent* event) override { positions.push_back(event->position().toPoint()); }
  QObject* delegateObject() override { return this; }
  std::vector<QPoint> positions;
};

template <typename Table>
struct Fixture {
  Parent parent;
  Table* table;
  QStandardItemModel model{6, 2};
  Fixture() {
    parent.resize(300, 300);
    table = new Table(&parent);
    table->setGeometry(0, 0, 300, 300);
    for (int r = 0; r < 6; ++r) model.setItem(r, 0, new QStandardItem(QStringLiteral("row %1").arg(r)));
    table->setModel(&model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    parent.show();
    table->setFocus();
    table->selectRow(2);
  }
  QPoint pointOfRow(int row) const { return table->visualRect(model.index(row, 0)).center(); }
};

template <typename Table>
void expectKeysSwallowed() {
  Fixture<Table> f;
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Right,
                            Qt::Key_A, Qt::Key_Space, Qt::Key_Tab}) {
    QTest::keyClick(f.table, key);
  }
  QTest::keyClick(f.table, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(f.table->currentIndex().row(), 2);
  ASSERT_EQ(f.table->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(f.table->selectionModel()->selectedRows().first().row(), 2);
  EXPECT_EQ(f.parent.keys, 0);
}

}  // namespace

TEST(RightClickEventTableViewTest, KeyPressesChangeNothing) {
  expectKeysSwallowed<RightClickEventTableView>();
  expectKeysSwallowed<NoKeyBoardEventTableView>();
}

TEST(RightClickEventTableViewTest, RightPressesGoToTheDelegateOnly) {
  Fixture<RightClickEventTableView> f;
  auto delegate = std::make_unique<Delegate>();
  f.table->setRightClickDelegate(delegate.get());
  // Through the window, as the platform delivers it (a context-menu event would follow a right
  // press there).
  const QPoint at = f.pointOfRow(4);
  const QPoint inWindow = f.table->viewport()->mapTo(&f.parent, at);
  QTest::mouseClick(f.parent.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
  ASSERT_EQ(delegate->positions.size(), 1u);
  EXPECT_EQ(delegate->positions[0], at);
  EXPECT_EQ(f.table->currentIndex().row(), 2);
  EXPECT_EQ(f.table->selectionModel()->selectedRows().first().row(), 2);
  EXPECT_EQ(f.parent.menus, 0);
  // (The same press on a table that allows menus passes one on.)
  f.table->setContextMenuPolicy(Qt::DefaultContextMenu);
  QTest::mouseClick(f.parent.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
  EXPECT_EQ(f.parent.menus, 1);
  f.table->setContextMenuPolicy(Qt::PreventContextMenu);

  // A left click still selects as in any table.
  QTest::mouseClick(f.table->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOfRow(4));
  EXPECT_EQ(f.table->currentIndex().row(), 4);

  // The delegate is held weakly.
  delegate.reset();
  EXPECT_EQ(f.table->rightClickDelegate(), nullptr);
  QTest::mouseClick(f.table->viewport(), Qt::RightButton, Qt::NoModifier, f.pointOfRow(1));
  EXPECT_EQ(f.table->currentIndex().row(), 4);
}

TEST(RightClickEventTableViewTest, NoKeyBoardTableSelectsByMouse) {
  Fixture<NoKeyBoardEventTableView> f;
  QTest::mouseClick(f.table->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOfRow(5));
  EXPECT_EQ(f.table->currentIndex().row(), 5);
}
