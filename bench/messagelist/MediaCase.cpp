/*
 * Runs the media benchmark on the chat view and then on the bare list, and prints both sets of
 * figures, their ratios and whether the aims were met. The chat view's run comes first because its
 * result is handed to the bare run. Times stay in seconds and memory in MiB throughout;
 * milliseconds appear in the printed text. A side that fails ends the case before any figures are
 * printed.
 */
#include "MediaCase.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "BareMediaList.h"
#include "ListFigures.h"
#include "core/rooms/ChatRoom.h"

namespace bench {

// Does nothing when the variable is unset or empty or the image is null. MediaScroll grabs its
// image under the same variable, so without it there is nothing to save.
void saveFirstScreen(const QImage& screen, const QString& name) {
  const QString folder = qEnvironmentVariable("DNMR_BENCH_SCREENS");
  if (!folder.isEmpty() && !screen.isNull()) screen.save(QStringLiteral("%1/%2-first-screen.png").arg(folder, name));
}

void printMediaSide(const char* name, const MediaRun& r, int memoryMark) {
  // A mark of 0 means the scroll ended before it passed memoryMark rows.
  const QString atMark =
      r.rssAtMark > 0 ? QString::number(r.rssAtMark, 'f', 1) + QStringLiteral(" MiB") : QStringLiteral("(not reached)");
  std::printf(
      "%-6s first screen %8.2f ms   frame median %6.3f ms   p99 %6.3f ms   rows %6d (%d past)   RSS after %d rows "
      "%s, at the end %7.1f MiB\n",
      name, r.firstScreen * 1e3, percentile(r.frames, 0.5) * 1e3, percentile(r.frames, 0.99) * 1e3, r.rows,
      r.scrolledPast, memoryMark, qPrintable(atMark), r.rss);
}

bool runMediaCase(const MediaCaseSettings& settings, const MediaConversation& media,
                  const std::vector<MediaAsset>& assets, QString& problem) {
  const ChatRoomPtr room = ChatRoom::readByContactID(media.contactId, 0);
  if (!room) {
    problem = QStringLiteral("the media room did not read");
    return false;
  }
  const MediaMix mix = mediaMix(assets);
  MediaScroll scroll(settings.account, settings.width, settings.height, settings.step, settings.memoryMark);
  const std::optional<MediaRun> list = scroll.run(room, media, assets, mix);
  if (!list) {
    problem = scroll.error();
    return false;
  }
  saveFirstScreen(list->firstScreenImage, QStringLiteral("media-list"));
  const std::optional<MediaRun> bare = runBareMedia(assets, media, mix, *list, settings.width, settings.height,
                                                    settings.step, settings.memoryMark, problem);
  if (!bare) return false;
  saveFirstScreen(bare->firstScreenImage, QStringLiteral("media-bare"));
  // drawnSizes has one entry per message, and one that was never noted stays empty. The count
  // therefore tells how many messages have a known drawn size.
  const int drawn = static_cast<int>(
      std::count_if(list->drawnSizes.begin(), list->drawnSizes.end(), [](const QSizeF& s) { return !s.isEmpty(); }));
  std::printf(
      "\nmedia: %d photos, GIFs and stickers, %zu frames of %.0f points at the frame clock's rate; %d pages read, "
      "%d frames held at the top for one, the clock running in %d frames; %d rows drawn at the list's sizes; "
      "the table shows %d points of rows\n",
      media.messages, list->frames.size(), settings.step, list->pagesApplied, list->framesAtTop, list->framesAnimated,
      drawn, list->visibleHeight);
  printMediaSide("list", *list, settings.memoryMark);
  printMediaSide("bare", *bare, settings.memoryMark);
  const double listP99 = percentile(list->frames, 0.99);
  const double bareP99 = percentile(bare->frames, 0.99);
  const double bareMedian = percentile(bare->frames, 0.5);
  // A zero figure on the bare side prints 0.00 instead of dividing by it. A list median of 6 ms
  // over a bare median of 4 ms prints 1.50.
  std::printf("list/bare: first screen %.2f, frame median %.2f, p99 %.2f\n",
              bare->firstScreen > 0 ? list->firstScreen / bare->firstScreen : 0.0,
              bareMedian > 0 ? percentile(list->frames, 0.5) / bareMedian : 0.0, bareP99 > 0 ? listP99 / bareP99 : 0.0);
  // The aims are reported, not enforced: a missed one still lets the case return true. The limit
  // is compared in seconds, so 0.008 stands for 8 ms.
  std::printf(
      "aims: p99 frame under 8 ms %s, p99 within 1.5x of bare %s, list memory from %d rows to the end %+.1f MiB\n",
      listP99 < 0.008 ? "met" : "missed", bareP99 > 0 && listP99 <= 1.5 * bareP99 ? "met" : "missed",
      settings.memoryMark, list->rss - list->rssAtMark);
  std::fflush(stdout);
  return true;
}

}  // namespace bench
