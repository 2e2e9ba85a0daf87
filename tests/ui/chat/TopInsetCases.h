#pragma once
// The room a short chat keeps above its first row, under the date tip, checked alike for every
// kind of conversation: the one-to-one, group and broadcast tests show their real view with two
// stored messages and hand it here with the name of its snapshot.
#include <gtest/gtest.h>
#include <QString>

#include "TestSupport.h"
#include "ui/chat/IMTableView.h"

namespace topinsetcases {

// Points between the top of the rows and the first row of a chat shorter than the view.
inline constexpr int kInset = 25;

template <class View>
void expectFirstRowBelowTheTop(View& view, const QString& snapshot) {
  const IMTableView& table = *view.tableView();
  EXPECT_EQ(table.rectOfRow(0).top() - table.visibleRect().top(), kInset);
  EXPECT_FALSE(testsupport::saveSnapshot(&view, snapshot).isNull());
}

}  // namespace topinsetcases
