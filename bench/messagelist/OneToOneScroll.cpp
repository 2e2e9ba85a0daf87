/*
 * Times two message lists over the same conversation, a real table widget and a bare one, and
 * compares the pages each side reads. Both runs open at the newest page, then repeat one frame:
 * move up a step, read an older page if little is left above, paint, store the time. The number of
 * messages read so far is the offset of the next page, so it grows by what a read returned and not
 * by the page size asked for.
 */
#include "OneToOneScroll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "../common/BenchSupport.h"
#include "ListRows.h"
#include "MediaCase.h"
#include "PageChecks.h"
#include "ui/chat/IMTableView.h"

namespace bench {

namespace {

// The window's paint as the event loop makes it (into the window's backing store), then whatever
// else the list posted.
void paintFrame(IMTableView& table) {
  // repaint paints before it returns, so a clock read after this call includes the paint; update
  // would only post a request.
  table.repaint();
  QCoreApplication::sendPostedEvents();
}

// Messages from the top of the screen to the newest: the rows below it and those let go.
int scrolledPast(const IMTableView& table, const ListRows& rows) {
  const int top = table.topVisibleRow();
  // Rows let go are added back, so the count keeps rising while the table drops rows: 300 rows
  // with row 40 on top and 120 let go give 300 - 40 + 120 = 380. Without a top row the count is 0.
  return top < 0 ? 0 : table.numberOfRows() - top + rows.rowsLetGo();
}

}  // namespace

SideResult runList(const ListScrollSetup& setup, const ChatRoomPtr& room, int messages, int rowsToScroll) {
  SideResult result;
  IMTableView table;
  table.resize(setup.width, setup.height);
  table.show();
  // The window's first show and layout are handled here, before the clock starts, and so stay out
  // of the first screen's time.
  QCoreApplication::processEvents();

  QElapsedTimer timer;
  timer.start();
  // Pages come oldest first.
  QList<ChatPtr> page = room->loadMessageswithOffsetAvoidInprogressAndExpired(0, setup.page, setup.account);
  std::unique_ptr<ListRows> rows = buildListRows(table, page, room, setup.account);
  int loaded = static_cast<int>(page.size());
  table.setDataSource(rows.get());
  table.scrollToEndOfDocument();
  paintFrame(table);
  result.firstScreen = timer.nsecsElapsed() / 1e9;
  if (!qEnvironmentVariableIsEmpty("DNMR_BENCH_SCREENS"))
    saveFirstScreen(table.grab().toImage(), QStringLiteral("list"));

  bool more = true;
  while (result.scrolledPast < rowsToScroll && more) {
    timer.restart();
    const double before = table.visibleRect().top();
    table.scrollToPoint(before - setup.frameStep);
    bool read = false;
    // The read falls inside the timed frame, so a frame that needs an older page carries the cost
    // of the query and of building its rows.
    if (table.visibleRect().top() < setup.height && loaded < messages) {
      const QList<ChatPtr> older =
          room->loadMessageswithOffsetAvoidInprogressAndExpired(loaded, setup.page, setup.account);
      loaded += static_cast<int>(older.size());
      read = rows->prependOlder(older) > 0;
    }
    paintFrame(table);
    result.frames.push_back(timer.nsecsElapsed() / 1e9);
    // before is the position ahead of this frame's step. The loop ends after a frame that began at
    // the top and added no rows; a frame that only arrives at the top is followed by another.
    more = read || before > 0;
    const int past = scrolledPast(table, *rows);
    // result.scrolledPast still holds the last frame's count, which makes this the crossing test:
    // with a mark of 1000, going from 990 to 1010 reads the memory. It must stay ahead of the
    // assignment below. If the mark is not reached, rssAtMark stays 0.
    if (result.scrolledPast < setup.memoryMark && past >= setup.memoryMark)
      result.rssAtMark = benchsupport::residentMegabytes();
    result.scrolledPast = past;
  }
  result.rows = table.numberOfRows();
  result.rss = benchsupport::residentMegabytes();
  // rows is declared after table and so is destroyed before it; the table has to drop its pointer
  // first.
  table.setDataSource(nullptr);
  return result;
}

std::optional<double> bareFirstScreen(const ListScrollSetup& setup, BareMessageList& bare, qint64 roomId,
                                      bool withUndecrypted, QImage& screen, std::vector<BarePageRow>& page) {
  QElapsedTimer timer;
  timer.start();
  if (!bare.readPage(roomId, 0, setup.page, withUndecrypted, page)) return std::nullopt;
  bare.addOlder(page);
  bare.scrollToEnd();
  bare.paint(screen);
  return timer.nsecsElapsed() / 1e9;
}

std::optional<SideResult> runBare(const ListScrollSetup& setup, BareMessageList& bare, qint64 roomId, int messages,
                                  int rowsToScroll, bool withUndecrypted) {
  SideResult result;
  QImage screen(setup.width, setup.height, QImage::Format_ARGB32_Premultiplied);
  std::vector<BarePageRow> page;
  const std::optional<double> first = bareFirstScreen(setup, bare, roomId, withUndecrypted, screen, page);
  if (!first) return std::nullopt;
  result.firstScreen = *first;
  // page is reused for every read and its size taken as that read's count, so each read must
  // replace what it held.
  int loaded = static_cast<int>(page.size());
  saveFirstScreen(screen, QStringLiteral("bare"));
  QElapsedTimer timer;
  timer.start();

  bool more = true;
  while (result.scrolledPast < rowsToScroll && more) {
    timer.restart();
    const double before = bare.visibleTop();
    bare.scrollBy(-setup.frameStep);
    bool read = false;
    if (bare.visibleTop() < setup.height && loaded < messages) {
      // A read that fails midway discards the whole run, including the frames already timed.
      if (!bare.readPage(roomId, loaded, setup.page, withUndecrypted, page)) return std::nullopt;
      loaded += static_cast<int>(page.size());
      bare.addOlder(page);
      read = !page.empty();
    }
    bare.paint(screen);
    result.frames.push_back(timer.nsecsElapsed() / 1e9);
    more = read || before > 0;
    const int past = bare.rowCount() - bare.topRow();
    if (result.scrolledPast < setup.memoryMark && past >= setup.memoryMark)
      result.rssAtMark = benchsupport::residentMegabytes();
    result.scrolledPast = past;
  }
  result.rows = bare.rowCount();
  result.rss = benchsupport::residentMegabytes();
  return result;
}

// Reads one page from each side at the same offset into local lists; no rows are added to bare and
// nothing is painted. When the bare read fails, problem names the offset and the reader's error.
bool pagesAgree(const ListScrollSetup& setup, const ChatRoomPtr& room, BareMessageList& bare, qint64 roomId,
                bool withUndecrypted, int offset, QString& problem) {
  const QList<ChatPtr> program =
      room->loadMessageswithOffsetAvoidInprogressAndExpired(offset, setup.page, setup.account);
  std::vector<BarePageRow> rows;
  if (!bare.readPage(roomId, offset, setup.page, withUndecrypted, rows)) {
    problem = QStringLiteral("bare: the page at %1 failed: %2").arg(offset).arg(bare.error());
    return false;
  }
  return pageAgrees(program, rows, offset, problem);
}

}  // namespace bench
