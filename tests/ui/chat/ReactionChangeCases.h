#pragma once
// A live change of a shown message that only brings reactions, checked alike for every kind of
// conversation: the rows stay the same objects, the changed one takes the new record and is
// measured again in place (no whole reload), the gallery is left alone, and a later change with
// the same reactions keeps its height. The one-to-one and the group live-batch tests hand their
// real shown view's hooks here.
#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/database/records/MessageProtocol.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/IMTableView.h"

namespace reactionchangecases {

// What a kind's shown view and live-update fixture offer the check.
struct Live {
  std::function<QList<IMMessageUIModelPtr>()> rows;
  std::function<IMTableView*()> table;
  // A new copy of the record the row shows, as a later read of it would give.
  std::function<std::shared_ptr<MessageProtocol>(int row)> copyOfRow;
  std::function<void(const std::shared_ptr<MessageProtocol>&)> postChange;
  // Adds a row the table is not told of: only a whole reload makes it count.
  std::function<void()> addUnannouncedRow;
  std::function<bool()> wholeTableReloaded;
  std::function<bool()> galleryReloaded;
};

// Row 1 of a view of at least three plain texts gets reactions.
inline void expectReactionsRedrawInPlace(const Live& live) {
  const QList<IMMessageUIModelPtr> before = live.rows();
  ASSERT_GE(before.size(), 3);
  const double plain = live.table()->rectOfRow(1).height();
  const std::shared_ptr<MessageProtocol> reacted = live.copyOfRow(1);
  ASSERT_TRUE(reacted);
  reacted->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"2,0,1\"}"));
  live.addUnannouncedRow();
  live.postChange(reacted);
  EXPECT_EQ(live.rows().mid(0, before.size()), before);
  EXPECT_EQ(live.rows()[1]->tag, reacted);
  EXPECT_GT(live.table()->rectOfRow(1).height(), plain);
  // Redrawn in place: the row the table was not told of is still unknown to it.
  EXPECT_FALSE(live.wholeTableReloaded());
  EXPECT_FALSE(live.galleryReloaded());

  // A change with the same reactions keeps the heights.
  const double withReactions = live.table()->rectOfRow(1).height();
  const std::shared_ptr<MessageProtocol> readAgain = live.copyOfRow(1);
  ASSERT_TRUE(readAgain);
  readAgain->readCount = 1;
  live.postChange(readAgain);
  EXPECT_EQ(live.table()->rectOfRow(1).height(), withReactions);
  EXPECT_EQ(live.rows()[1]->tag, readAgain);
}

}  // namespace reactionchangecases
