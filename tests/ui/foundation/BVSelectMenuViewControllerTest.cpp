// The select menu: one 64-point row per title with its icon, the row spacing, and which clicks
// report an index.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>

#include "TestSupport.h"
#include "ui/foundation/BVSelectMenuTableViewCell.h"
#include "ui/foundation/BVSelectMenuViewController.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kAlert = QStringLiteral("icom_sign_alert_fill");
const QString kClose = QStringLiteral("icon_sign_close");

// The controller in a window of 416 x 80 per row, as its owner shows it, with every index it reports.
struct Menu {
  BVSelectMenuViewController controller;
  QList<qint64> reported;

  explicit Menu(const QStringList& titles, const QStringList& icons = {}) {
    controller.setIconArray(icons);
    controller.setTitleArray(titles);
    QObject::connect(&controller, &BVSelectMenuViewController::menuSelectedIndexWithIndex,
                     [this](qint64 index) { reported.append(index); });
    controller.resize(416, 80 * std::max<qsizetype>(1, titles.size()));
    controller.show();
    testsupport::spinUntil([this] {
      BVSelectMenuTableViewCell* cell = controller.cellAtRow(0);
      return controller.numberOfRowsInTableView() == 0 || (cell && cell->isVisible() && cell->height() > 0);
    });
  }

  // A click on the row's tile, as the pointer sends it (the tile passes it on to the list).
  void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    BVSelectMenuTableViewCell* cell = controller.cellAtRow(row);
    ASSERT_NE(cell, nullptr);
    const QPoint at(cell->width() / 2, cell->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(cell, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(cell, &release);
  }
};

}  // namespace

TEST(BVSelectMenuViewControllerTest, StartsEmpty) {
  Menu menu({});
  EXPECT_TRUE(menu.controller.iconArray().isEmpty());
  EXPECT_TRUE(menu.controller.titleArray().isEmpty());
  EXPECT_EQ(menu.controller.numberOfRowsInTableView(), 0);
  EXPECT_EQ(menu.controller.tableView()->model()->rowCount(), 0);
  EXPECT_EQ(menu.controller.cellAtRow(0), nullptr);

  // Clicks on the empty list report nothing.
  QWidget* viewport = menu.controller.tableView()->viewport();
  const QPoint at(100, 30);
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  EXPECT_TRUE(menu.reported.isEmpty());
  EXPECT_FALSE(
      testsupport::saveSnapshot(&menu.controller, QStringLiteral("BVSelectMenuViewController-empty")).isNull());
}

TEST(BVSelectMenuViewControllerTest, RowsShowTitleAndIconWithFixedHeightAndSpacing) {
  const QString longTitle = QStringLiteral("A title long enough to need far more room than the row has across it");
  // Four titles, three icon names: one names no image, the fourth row has no entry at all.
  Menu menu({QStringLiteral("Photos"), QStringLiteral("Files"), longTitle, QStringLiteral("Notes")},
            {kAlert, QStringLiteral("no_such_image_anywhere"), kClose});
  ASSERT_EQ(menu.controller.numberOfRowsInTableView(), 4);
  ASSERT_EQ(menu.controller.tableView()->model()->rowCount(), 4);

  const QStringList titles = menu.controller.titleArray();
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    BVSelectMenuTableViewCell* cell = menu.controller.cellAtRow(row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title(), titles.at(row));
    EXPECT_EQ(cell->titleLabel()->text(), titles.at(row));
    EXPECT_EQ(menu.controller.heightOfRow(row), 64);
    // Every row 64 high, 8 apart down and inset 8 on each side (half the spacing on each side).
    const QRect frame(cell->mapTo(&menu.controller, QPoint(0, 0)), cell->size());
    EXPECT_EQ(frame.height(), 64);
    EXPECT_EQ(frame.top(), 4 + row * 72);
    EXPECT_EQ(frame.left(), 8);
    EXPECT_EQ(frame.width(), 416 - 16);
  }

  const QImage alert = StyleUtil::getImageByName(kAlert);
  ASSERT_FALSE(alert.isNull());
  EXPECT_EQ(menu.controller.cellAtRow(0)->iconImage(), alert);
  EXPECT_FALSE(menu.controller.cellAtRow(0)->iconImageView()->pixmap().isNull());
  EXPECT_EQ(menu.controller.cellAtRow(2)->iconImage(), StyleUtil::getImageByName(kClose));
  // No image by that name, and no name at all: title alone.
  for (int row : {1, 3}) {
    EXPECT_TRUE(menu.controller.cellAtRow(row)->iconImage().isNull()) << row;
    EXPECT_TRUE(menu.controller.cellAtRow(row)->iconImageView()->pixmap().isNull()) << row;
  }

  // A row without an icon can still be chosen.
  menu.clickRow(1);
  EXPECT_EQ(menu.reported, QList<qint64>{1});
  EXPECT_FALSE(testsupport::saveSnapshot(&menu.controller, QStringLiteral("BVSelectMenuViewController-rows")).isNull());
}

TEST(BVSelectMenuViewControllerTest, ReportsEachNewChoiceOnce) {
  Menu menu({QStringLiteral("Photos"), QStringLiteral("Files"), QStringLiteral("Notes")}, {kAlert, kClose, kAlert});

  menu.clickRow(1);
  EXPECT_EQ(menu.reported, QList<qint64>{1});
  // The row already selected: nothing (the controller never clears the selection).
  menu.clickRow(1);
  EXPECT_EQ(menu.reported, QList<qint64>{1});
  menu.clickRow(2);
  EXPECT_EQ(menu.reported, (QList<qint64>{1, 2}));
  // Clearing the selection reports nothing; choosing the row after that reports it again.
  menu.clickRow(2, Qt::ControlModifier);
  EXPECT_TRUE(menu.controller.tableView()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(menu.reported, (QList<qint64>{1, 2}));
  menu.clickRow(2);
  EXPECT_EQ(menu.reported, (QList<qint64>{1, 2, 2}));
  menu.clickRow(0);
  EXPECT_EQ(menu.reported, (QList<qint64>{1, 2, 2, 0}));

  // Without anyone connected a choice is dropped quietly.
  BVSelectMenuViewController alone;
  alone.setTitleArray({QStringLiteral("Photos")});
  alone.tableView()->setCurrentIndex(alone.tableView()->model()->index(0, 0));
  EXPECT_EQ(alone.tableView()->selectionModel()->selectedRows().size(), 1);
}

TEST(BVSelectMenuViewControllerTest, SettingTheArraysAgainRebuildsTheRows) {
  Menu menu({QStringLiteral("Photos"), QStringLiteral("Files")}, {kAlert, kClose});
  menu.clickRow(1);
  ASSERT_EQ(menu.reported, QList<qint64>{1});

  // The owner sets the arrays again before showing the menu again.
  menu.controller.setIconArray({kClose});
  menu.controller.setTitleArray({QStringLiteral("Camera"), QStringLiteral("Files"), QStringLiteral("Link")});
  ASSERT_TRUE(testsupport::spinUntil([&] {
    BVSelectMenuTableViewCell* cell = menu.controller.cellAtRow(2);
    return cell && cell->isVisible() && cell->height() == 64;
  }));
  EXPECT_EQ(menu.controller.numberOfRowsInTableView(), 3);
  EXPECT_EQ(menu.controller.cellAtRow(0)->title(), QStringLiteral("Camera"));
  EXPECT_EQ(menu.controller.cellAtRow(0)->iconImage(), StyleUtil::getImageByName(kClose));
  EXPECT_TRUE(menu.controller.cellAtRow(1)->iconImage().isNull());
  EXPECT_EQ(menu.controller.cellAtRow(2)->title(), QStringLiteral("Link"));
  // The rows of the earlier list are gone from sight.
  int visibleCells = 0;
  for (auto* cell : menu.controller.tableView()->findChildren<BVSelectMenuTableViewCell*>())
    visibleCells += cell->isVisible();
  EXPECT_EQ(visibleCells, 3);

  // The new list starts without a selection, so the same index is reported again.
  menu.clickRow(1);
  EXPECT_EQ(menu.reported, (QList<qint64>{1, 1}));
}
