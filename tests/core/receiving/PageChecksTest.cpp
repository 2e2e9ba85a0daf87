// What a page's checks find stored among its own ids, read once for the page: the same answer
// whether the page's span of ids holds few other rows (read by span) or many (read by value), and
// a stored fraction or an id past a double's precision is matched only by its exact value.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include "ReceivingTestSupport.h"
#include "core/database/Connection.h"
#include "core/receiving/ReceivePageChecks.h"

using database::Connection;

namespace {

struct Case {
  const char* name;
  QStringList stored;    // SQL literals of the ids stored before the page
  QList<qint64> page;    // the page's global and sequence ids
  QSet<qint64> present;  // the page's ids the checks must find stored
};

QStringList range(int first, int last) {
  QStringList ids;
  for (int id = first; id <= last; ++id) ids.append(QString::number(id));
  return ids;
}

}  // namespace

class PageChecksTest : public receivetest::ReceiveTest {};

TEST_F(PageChecksTest, StoredIdsOfThePageAreFoundWhateverElseLiesInTheirSpan) {
  const Case cases[] = {
      {"only the page's ids in the span", {"1001", "1003"}, {1001, 1002, 1003}, {1001, 1003}},
      {"the span crowded with other rows", range(1, 300), {1, 300, 5000}, {1, 300}},
      {"a stored fraction inside the span", {"1500.5"}, {1500, 1501}, {}},
      {"ids past a double's precision", {"9007199254740993"}, {9007199254740993, 9007199254740995}, {9007199254740993}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inDB([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message")));
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM ProcessedSequenceId")));
      for (const QString& id : c.stored) {
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO Message (global_id, msg_type, status) VALUES (%1, 1, 2)").arg(id)));
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ProcessedSequenceId VALUES (%1, 1)").arg(id)));
      }
    });
    engine::FetchedPage page;
    for (const qint64 id : c.page) page.append(fetched(messageBoxTopic(), QJsonObject{{"type", 0}}, id, id, 1));
    receiving::PageChecks checks(page, receiving::PageChecks::Form::OneToOne, accountName);
    inDB([&](Connection& db) {
      for (const qint64 id : c.page) {
        EXPECT_EQ(checks.noStoredMessage(id, db), !c.present.contains(id)) << "message " << id;
        EXPECT_EQ(checks.isProcessed(id, db), c.present.contains(id)) << "sequence id " << id;
      }
    });
  }
}
