// The message search index's backlog waits while the user works in a window (a list scrolling, a
// chat opening), and is built once the window has been quiet.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "ChatTestSupport.h"
#include "SearchIndexTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/ForegroundActivity.h"
#include "core/foundation/MiscUtil.h"

using searchindex::kMessageTable;

namespace {

class MessageSearchForegroundTest : public chattest::ChatTest {};

TEST_F(MessageSearchForegroundTest, TheBacklogWaitsWhileTheUserWorksAndIsBuiltOnceTheyStop) {
  constexpr int kBacklog = 2000;
  // From before the rows exist: no run may slip in between.
  foreground::noteActivity();
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->beginTransaction());
  const QString insert = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, 0, 1, 2, ?, ?, ?)");
  for (int i = 0; i < kBacklog; ++i) {
    const QString body = MiscUtil::dictionaryToString(QJsonObject{{"msg", QStringLiteral("harbour %1").arg(i)}});
    ASSERT_TRUE(db->executeUpdate(insert, {1600000000 + i, accountName, body}));
  }
  ASSERT_TRUE(db->commit());
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(indexer);
  const int deferredBefore = indexer->deferralsForTesting();
  indexer->kick();

  // Input keeps coming: every run the indexer schedules finds the window busy and waits again.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        foreground::noteActivity();
        return indexer->deferralsForTesting() >= deferredBefore + 3;
      },
      20000));
  EXPECT_EQ(searchtest::waiting(*db, kMessageTable), kBacklog) << "a batch ran while the user worked";

  EXPECT_TRUE(testsupport::spinUntil([&] { return searchtest::waiting(*db, kMessageTable) == 0; }, 60000))
      << "the backlog was not built once the window was quiet";
}

}  // namespace
