/*
 * Checks the helpers that read and change a widget's geometry one part at a time, and those that
 * place a widget inside a container. The accessor test is one chain on a single view: each
 * expected rectangle carries the result of every setter before it, so reordering the calls changes
 * the numbers. The placement test resets the view before each case.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "ui/foundation/DNMRRect.h"

TEST(DNMRRect, FrameAccessorsReadAndReplaceOnePart) {
  QWidget parent;
  auto* view = new QWidget(&parent);
  view->setGeometry(10, 20, 30, 40);
  EXPECT_EQ(foundation::x(view), 10);
  EXPECT_EQ(foundation::y(view), 20);
  EXPECT_EQ(foundation::width(view), 30);
  EXPECT_EQ(foundation::height(view), 40);
  EXPECT_EQ(foundation::origin(view), QPointF(10, 20));
  EXPECT_EQ(foundation::size(view), QSizeF(30, 40));

  // Fractions are rounded, not cut off: 11.4 becomes 11, while 21.6 below becomes 22.
  foundation::setX(view, 11.4);
  EXPECT_EQ(view->geometry(), QRect(11, 20, 30, 40));
  foundation::setY(view, 21.6);
  EXPECT_EQ(view->geometry(), QRect(11, 22, 30, 40));
  foundation::setWidth(view, 50);
  EXPECT_EQ(view->geometry(), QRect(11, 22, 50, 40));
  foundation::setHeight(view, 60);
  EXPECT_EQ(view->geometry(), QRect(11, 22, 50, 60));
  foundation::setOrigin(view, QPointF(1, 2));
  EXPECT_EQ(view->geometry(), QRect(1, 2, 50, 60));
  foundation::setSize(view, QSizeF(7, 8));
  EXPECT_EQ(view->geometry(), QRect(1, 2, 7, 8));

  // The bounds are the view's own rectangle.
  EXPECT_EQ(foundation::b_x(view), 0);
  EXPECT_EQ(foundation::b_y(view), 0);
  EXPECT_EQ(foundation::b_width(view), 7);
  EXPECT_EQ(foundation::b_height(view), 8);
  EXPECT_EQ(foundation::b_origin(view), QPointF(0, 0));
  EXPECT_EQ(foundation::b_size(view), QSizeF(7, 8));
}

TEST(DNMRRect, PlacementsUseOnlyTheContainersSize) {
  QWidget window;
  auto* container = new QWidget(&window);
  container->setGeometry(40, 70, 300, 200);  // its position must not matter
  auto* view = new QWidget(container);

  struct Case {
    const char* name;
    void (*place)(QWidget*, const QWidget*);
    QPoint start;
    QPoint expected;
  };
  // With a 100 by 50 view in a 300 by 200 container, centring gives (300 - 100) / 2 = 100 and (200
  // - 50) / 2 = 75. A placement along one axis leaves the other at its start value.
  const std::vector<Case> cases = {
      {"horizontalCenterAt", foundation::horizontalCenterAt, {5, 6}, {100, 6}},
      {"verticalCenterAt", foundation::verticalCenterAt, {5, 6}, {5, 75}},
      {"centerAt", foundation::centerAt, {5, 6}, {100, 75}},
      {"horizontalRightAt", foundation::horizontalRightAt, {5, 6}, {200, 6}},
      {"verticalBottomAt (coordinates run from the top)", foundation::verticalBottomAt, {5, 6}, {5, 150}},
  };
  for (const Case& c : cases) {
    view->setGeometry(QRect(c.start, QSize(100, 50)));
    c.place(view, container);
    EXPECT_EQ(view->geometry(), QRect(c.expected, QSize(100, 50))) << c.name;
  }

  // Larger than the container: negative positions, half pixels rounded.
  view->setGeometry(0, 0, 401, 251);
  // (300 - 401) / 2 is -50.5 and (200 - 251) / 2 is -25.5.
  foundation::centerAt(view, container);
  EXPECT_EQ(view->pos(), QPoint(qRound(-50.5), qRound(-25.5)));
}
