#pragma once
// The room a short chat keeps above its first row for the date tip, checked alike for every kind
// of conversation: the one-to-one, group and broadcast tests show their real view with two
// stored messages and hand it here with the name of its snapshot.
#include <gtest/gtest.h>
#include <QString>

#include "TestSupport.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"

namespace topinsetcases {

// Points between the top of the list and its first row when scrolled fully up: the tip's band.
inline constexpr int kInset = IMDateTipView::kTableTopBand;

// Where the first row starts below the list's top edge.
inline double firstRowFromTop(const IMTableView& table) {
  return table.viewport()->y() + table.rectOfRow(0).top() - table.visibleRect().top();
}

template <class View>
void expectFirstRowBelowTheTop(View& view, const QString& snapshot) {
  const IMTableView& table = *view.tableView();
  EXPECT_EQ(firstRowFromTop(table), kInset);
  EXPECT_FALSE(testsupport::saveSnapshot(&view, snapshot).isNull());
}

}  // namespace topinsetcases
