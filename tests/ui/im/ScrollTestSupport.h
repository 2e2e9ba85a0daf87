#pragma once
// Fixture of the scrolling tests: stored histories written in one transaction, rows made in
// memory, and a view's reads counted.
#include <QScrollBar>

#include "RowsTestSupport.h"
#include "ui/chat/IMTableView.h"

struct IMViewScrollTestAccess {
  // Reads started by the view so far.
  static quint64 reads(IMViewController& vc) { return vc.paging().readsStarted(); }
};

namespace imtest {

class IMScrollTest : public IMRowsTest {
 protected:
  // `count` stored peer texts, one a minute from `start`, all read, written at once; their ids.
  QList<qint64> addHistory(int count, double start = 1700000000, qint64 firstGlobalId = 100000) {
    QList<qint64> ids;
    ids.reserve(count);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("BEGIN"), {}));
      for (int i = 0; i < count; ++i) {
        const double t = start + 60.0 * i;
        db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, time, "
                                        "read_count, status, owner, global_id, msg) VALUES (?, 0, 1, ?, ?, 1, 2, "
                                        "'peer', ?, ?)"),
                         {roomId, t, t, firstGlobalId + i, textPayload(QStringLiteral("message %1").arg(i))});
        ids.append(db.lastInsertRowId());
      }
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("COMMIT"), {}));
    });
    return ids;
  }
  // A text row of a record made in memory.
  IMMessageUIModelPtr textRow(qint64 id, double time, std::optional<qint64> globalId, const QString& text = "hi") {
    ChatPtr chat = record(id, 0, QStringLiteral("peer"), time, time, textPayload(text));
    chat->global_id = globalId;
    IMMessageUIModelPtr row = view->createTextInfoUIModel(chat);
    EXPECT_TRUE(row && row->item);
    return row;
  }
  // The stored record of a row id.
  ChatPtr storedChat(qint64 id) {
    for (const ChatPtr& c : ChatRoom::readByID(roomId)->loadMessageswithOffset(0, 100000))
      if (c->chatId() == id) return c;
    return nullptr;
  }
  // A shown view of `count` stored messages whose newest page is in; their ids.
  QList<qint64> showHistory(int count) {
    const QList<qint64> ids = addHistory(count);
    makeView();
    showView();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
    testsupport::spinFor(0);
    return ids;
  }
  // Waits until the view's page read is applied.
  static bool pageApplied(IMViewController& vc) {
    return testsupport::spinUntil([&] { return !vc.loadingMore && !vc.pageReadPending(); });
  }
  static void scrollTo(IMViewController& vc, int y) { vc.tableView()->verticalScrollBar()->setValue(y); }
  static int scrollY(IMViewController& vc) { return vc.tableView()->verticalScrollBar()->value(); }
};

}  // namespace imtest
