/*
 * Opens a group several times in the program's view and in a bare reader, scrolls both towards
 * older messages and prints their times side by side. Before any timing, pages read through the
 * record API are compared with the bare query's, and after the scrolls the rows both sides hold
 * are compared too, so the figures are printed only when the two sides worked on the same
 * messages. The reader and the screen image of the last open carry on into the bare scroll.
 */
#include "GroupCase.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "../common/BenchSupport.h"
#include "BareGroupList.h"
#include "BareWallpaper.h"
#include "GroupScroll.h"
#include "ListFigures.h"
#include "PageChecks.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"

namespace bench {

namespace {

constexpr int kPage = 25;

// Writes nothing unless the environment variable names a folder; the side ends up in the file
// name, as in group-list-first-screen.png.
void saveScreen(const QImage& screen, const char* side) {
  const QString folder = qEnvironmentVariable("DNMR_BENCH_SCREENS");
  if (!folder.isEmpty()) screen.save(QStringLiteral("%1/group-%2-first-screen.png").arg(folder, QLatin1String(side)));
}

// The record API's page and the bare one (newest first) hold the same messages.
bool pagesAgree(const GroupInfo& info, BareGroupList& bare, const QString& account, bool withUndecrypted, int offset,
                QString& problem) {
  // The flag for undecrypted rows reaches only the bare query, so the caller has to pass the value
  // that fits what the record's own query does for this account.
  const QList<GroupChatPtr> program = info.loadMessageswithOffsetAvoidInprogressAndExpired(offset, kPage, account);
  std::vector<BarePageRow> rows;
  if (!bare.readPage(*info.groupId, offset, kPage, withUndecrypted, rows)) {
    problem = QStringLiteral("bare: the group page at %1 failed: %2").arg(offset).arg(bare.error());
    return false;
  }
  if (pageAgrees(program, rows, offset, problem)) return true;
  problem = QStringLiteral("group: %1").arg(problem);
  return false;
}

struct BareRun {
  std::vector<double> frames;
  int scrolledPast = 0;
  int pages = 0;
};

// The bare side's scroll: a screen a frame, the older page read in the frame that leaves less
// than a screen of rows above.
bool runBareScroll(BareGroupList& bare, qint64 groupId, double step, int rowsToScroll, QImage& screen, BareRun& run,
                   QString& problem) {
  BareMessageList& list = bare.list();
  QElapsedTimer timer;
  bool more = true;
  while (run.scrolledPast < rowsToScroll && more) {
    // Restarted for every frame, so a frame that needs an older page carries the cost of reading
    // it and laying it out as well as the painting.
    timer.start();
    const double before = list.visibleTop();
    list.scrollBy(-step);
    int added = 0;
    // With a step of 800, a scroll from 1000 to 200 leaves less than a screen above, so a page is
    // read now. Its rows go in above and push the visible top down the content, which gives the
    // next frame room to scroll.
    if (list.visibleTop() < step) {
      if (!bare.readOlder(groupId, added)) {
        problem = QStringLiteral("bare: an older group page failed: %1").arg(bare.error());
        return false;
      }
      if (added > 0) ++run.pages;
    }
    list.paint(screen);
    run.frames.push_back(timer.nsecsElapsed() / 1e9);
    // The scroll ends early only after a frame that began at the very top and got no more rows; a
    // frame that just arrives there is followed by one more try.
    more = added > 0 || before > 0;
    // Counts from the top visible row down to the newest, including those on screen: 100 rows with
    // row 60 at the top give 40.
    run.scrolledPast = list.rowCount() - list.topRow();
  }
  return true;
}

// The view's rows (a run of consecutive messages: it lets rows far below the screen go) are
// the same messages, in the same order, as a run of the bare side's rows.
bool rowsAgree(const std::vector<qint64>& view, const std::vector<qint64>& bare, QString& problem) {
  // The view's first id fixes where the run must start: view 4, 5, 6 matches bare 2, 3, 4, 5, 6, 7
  // from its third row. An empty view counts as a mismatch. The length is checked before
  // std::equal, which reads as many bare rows as the view has and would otherwise run past the
  // end.
  const auto at = view.empty() ? bare.end() : std::find(bare.begin(), bare.end(), view.front());
  if (at == bare.end() || static_cast<size_t>(bare.end() - at) < view.size() ||
      !std::equal(view.begin(), view.end(), at)) {
    problem = QStringLiteral("the group view's %1 rows are not a run of the bare side's %2 rows")
                  .arg(view.size())
                  .arg(bare.size());
    return false;
  }
  return true;
}

}  // namespace

bool runGroupCase(const QString& path, const QByteArray& passPhrase, const QString& account,
                  const GroupConversation& group, const std::vector<MediaAsset>& assets, const GroupCaseSizes& sizes,
                  bool withUndecrypted, int width, int height, QString& problem) {
  const GroupInfoPtr info = GroupInfo::readByGroupID(group.groupId);
  {
    BareGroupList checker(width, height, account, assets);
    if (!info || !checker.open(path, passPhrase)) {
      problem = info ? QStringLiteral("bare: %1").arg(checker.error()) : QStringLiteral("the group did not read");
      return false;
    }
    // Compares the newest page and one from the middle of the group. The checker's scope closes
    // after this, so its connection is gone before the first timed open.
    for (const int offset : {0, group.messages / 2})
      if (!pagesAgree(*info, checker, account, withUndecrypted, offset, problem)) return false;
  }

  GroupScroll list(account, width, height, sizes.memoryMark, assets);
  std::vector<GroupOpen> opens;
  std::vector<double> bareOpens;
  std::unique_ptr<BareGroupList> bare;
  // The group view shows a wallpaper under its rows; the bare readers keep one for the case.
  BareWallpaper wallpaper;
  QImage screen;
  // At least one open is needed, because the scroll below uses the bare reader and the screen size
  // that the last pass leaves behind.
  for (int i = 0; i < sizes.opens; ++i) {
    const std::optional<GroupOpen> open = list.openOnce(group);
    if (!open) {
      problem = QStringLiteral("group open %1: %2").arg(i + 1).arg(list.error());
      return false;
    }
    opens.push_back(*open);
    if (i == 0) saveScreen(list.grab(), "list");
    // The bare screen is the list's table: its visible rows.
    const QSize visible = list.visibleSize();
    screen = QImage(visible, QImage::Format_ARGB32_Premultiplied);
    bare = std::make_unique<BareGroupList>(visible.width(), visible.height(), account, assets);
    bare->list().setWallpaper(&wallpaper);
    // The connection is opened before the timer starts, so the bare time covers the queries, the
    // layout and the painting but not the keying of the file.
    if (!bare->open(path, passPhrase)) {
      problem = QStringLiteral("bare group reader %1: %2").arg(i + 1).arg(bare->error());
      return false;
    }
    QElapsedTimer timer;
    timer.start();
    if (!bare->firstScreen(group.groupId, withUndecrypted, screen)) {
      problem = QStringLiteral("bare group first screen %1: %2").arg(i + 1).arg(bare->error());
      return false;
    }
    bareOpens.push_back(timer.nsecsElapsed() / 1e9);
    if (i == 0) saveScreen(screen, "bare");
  }

  const std::optional<GroupRun> run = list.scroll(group, sizes.rowsToScroll);
  if (!run) {
    problem = QStringLiteral("group scroll: %1").arg(list.error());
    return false;
  }
  // Taken while the view is still open and before the bare scroll adds its rows, so the figure
  // includes what the view holds after its scroll.
  const double rss = benchsupport::residentMegabytes();
  list.close();
  BareRun bareRun;
  // The bare side moves one screen height a frame towards the same row target. The ids are
  // compared only once its scroll has succeeded.
  if (!runBareScroll(*bare, group.groupId, screen.height(), sizes.rowsToScroll, screen, bareRun, problem) ||
      !rowsAgree(run->ids, bare->ids(), problem))
    return false;

  std::vector<double> painted, applied;
  for (const GroupOpen& o : opens) {
    painted.push_back(o.painted);
    applied.push_back(o.applied);
  }
  const double listOpen = percentile(painted, 0.5), bareOpen = percentile(bareOpens, 0.5);
  const double listMedian = percentile(run->frames, 0.5), bareMedian = percentile(bareRun.frames, 0.5);
  const double listP99 = percentile(run->frames, 0.99), bareP99 = percentile(bareRun.frames, 0.99);
  // Times are held in seconds and multiplied by 1e3 for print. A ratio whose bare figure is 0 is
  // shown as 0.00 instead of being divided.
  std::printf(
      "\ngroup: %d members, %d messages; %d opens on a fresh view, then a screen (%d x %d) a frame at the frame "
      "clock's rate\n"
      "  open   median %8.2f ms   worst %8.2f ms   (page applied %.2f ms)\n"
      "  bare   median %8.2f ms   worst %8.2f ms   (member list, unread reads, page, laid out and painted)\n"
      "  list   %zu frames   median %6.3f ms   p99 %6.3f ms   rows %d (%d past), %d older pages read, %d frames held "
      "at the top for one; RSS after %d rows %.1f MiB, at the end %.1f MiB\n"
      "  bare   %zu frames   median %6.3f ms   p99 %6.3f ms   rows %d (%d past), %d older pages read\n"
      "list/bare: open median %.2f, frame median %.2f, p99 %.2f\n",
      group.members, group.messages, sizes.opens, screen.width(), screen.height(), listOpen * 1e3,
      percentile(painted, 1.0) * 1e3, percentile(applied, 0.5) * 1e3, bareOpen * 1e3, percentile(bareOpens, 1.0) * 1e3,
      run->frames.size(), listMedian * 1e3, listP99 * 1e3, run->rows, run->scrolledPast, run->pagesApplied,
      run->framesAtTop, sizes.memoryMark, run->rssAtMark, rss, bareRun.frames.size(), bareMedian * 1e3, bareP99 * 1e3,
      bare->list().rowCount(), bareRun.scrolledPast, bareRun.pages, bareOpen > 0 ? listOpen / bareOpen : 0.0,
      bareMedian > 0 ? listMedian / bareMedian : 0.0, bareP99 > 0 ? listP99 / bareP99 : 0.0);
  std::fflush(stdout);
  return true;
}

}  // namespace bench
