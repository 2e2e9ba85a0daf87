// A child pinned to its parent covers it while the parent changes size; pinning twice is one pin,
// and a child moved to another parent no longer follows the old one.
#include <gtest/gtest.h>

#include <QWidget>

#include "ui/foundation/PinToParent.h"

TEST(PinToParentTest, TheChildFollowsItsParentUntilItLeavesIt) {
  QWidget parent;
  parent.resize(300, 200);
  parent.show();  // a hidden widget delivers its resize only when shown
  auto* child = new QWidget(&parent);
  foundation::pinToParent(child);
  foundation::pinToParent(child);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 300, 200));
  EXPECT_EQ(child->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1) << "one pin";
  parent.resize(500, 320);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 500, 320));

  QWidget other;
  other.resize(100, 100);
  other.show();
  child->setParent(&other);
  child->setGeometry(5, 5, 10, 10);
  parent.resize(400, 400);
  EXPECT_EQ(child->geometry(), QRect(5, 5, 10, 10));
  foundation::pinToParent(child);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 100));
}
