// The held run of rows: at most 400 once a page came in, never within 100 rows of the screen.
#include <gtest/gtest.h>

#include "core/conversation/HeldRows.h"

namespace {

using conversation::RowSpan;

TEST(ConversationHeldRows, TheRowsFarFromTheScreenAtTheOtherEndGo) {
  struct Case {
    int rows;
    int firstVisible;
    int lastVisible;
    bool olderCame;
    RowSpan gone;
  };
  const QList<Case> cases = {
      // Under or at the limit nothing goes.
      {400, 0, 10, true, {}},
      {400, 390, 399, false, {}},
      // Older rows came at the top: the bottom past the limit goes.
      {425, 0, 10, true, {400, 425}},
      // ... but never within 100 rows below the screen.
      {425, 300, 320, true, {421, 425}},
      {425, 330, 340, true, {425, 425}},
      // Newer rows came at the bottom: the top goes, as much as is over the limit.
      {425, 400, 424, false, {0, 25}},
      // ... but never within 100 rows above the screen.
      {425, 110, 130, false, {0, 10}},
      {425, 90, 130, false, {0, 0}},
      // No rows on screen (-1): counted from the first row.
      {450, -1, -1, true, {400, 450}},
      {450, -1, -1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " " << c.firstVisible << ".." << c.lastVisible);
    const RowSpan span = conversation::rowsToLetGo(c.rows, c.firstVisible, c.lastVisible, c.olderCame);
    EXPECT_EQ(span.empty(), c.gone.empty());
    if (!c.gone.empty()) {
      EXPECT_EQ(span, c.gone);
    }
  }
}

}  // namespace
