/*
 * Runs the sticker room through the real chat view and then through the bare renderer, and
 * compares their frame times. Observers hooked into the scroll watch the newest message's sticker
 * and count paints on each frame; an end observer then looks at the oldest sticker, first on
 * screen and then with the view hidden. The list has to run first, because the bare side takes its
 * run as input. Slow frames are only reported; the run fails when a side fails, the stickers do
 * not play, or the newest one plays on after leaving the screen.
 */
#include "StickerCase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "BareMediaList.h"
#include "ListFigures.h"
#include "StickerConversation.h"
#include "core/rooms/ChatRoom.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/FrameClock.h"
#include "ui/im/IMViewController.h"

namespace bench {

namespace {

// Frames of the view standing on its oldest screen, then hidden.
constexpr int kEndFrames = 30;
// Has to equal the size the stickers are drawn at, since frames are counted by dividing held bytes
// by the bytes of one frame.
constexpr int kSide = 180;

// The distinct frames a watched Lottie sticker has rendered at the drawn size: the watched ones
// are short enough for the picture to keep every frame it rendered, so its held bytes count them.
int renderedFrames(const QString& key) {
  // One frame is 180 * 180 * 4 = 129600 bytes, so 1296000 held bytes mean 10 frames. A picture the
  // cache does not hold counts as 0.
  const foundation::AnimatedPicturePtr picture = cells::AnimatedPictureCache::shared().objectForKey(key);
  return picture ? static_cast<int>(picture->heldBytes() / (qint64(kSide) * kSide * 4)) : 0;
}

// The string form of the Lottie URL is the key the picture cache is asked with; it is empty when
// no location can be made.
QString lottieKey(const MediaAsset& asset) {
  const auto location = cells::StickerLocation::make(asset.stickerSetId, asset.stickerId);
  return location ? location->lottieURL.toString() : QString();
}

// The row of the message stored with the unique id; -1 when the view does not hold it.
int rowOf(const IMViewController& view, const QString& uniqueId) {
  // Searched anew on each call, because a row's index shifts when older pages are put in above it.
  for (int r = 0; r < view.messages.size(); ++r) {
    const IMMessageUIModelPtr& model = view.messages[r];
    const ChatPtr record = model ? std::dynamic_pointer_cast<Chat>(model->tag) : nullptr;
    if (record && record->unique_id == uniqueId) return r;
  }
  return -1;
}

// The frames one row's sticker, shown by no other row, rendered while the row was on screen and
// after it had left it.
struct RowWatch {
  // The first two are set by the caller, the rest by observe().
  QString key;
  QString uniqueId;
  bool seen = false;
  bool left = false;
  int shown = 0;  // rendered frames, up to its last frame on screen
  // The count when the row was first found off screen, the base for afterLeave.
  int atLeave = 0;
  int afterLeave = 0;
  int framesOff = 0;

  void observe(const IMViewController& view) {
    const IMTableView* table = view.tableView();
    const int row = rowOf(view, uniqueId);
    const bool onScreen = row >= 0 && table->rectOfRow(row).intersects(table->visibleRect());
    const int rendered = renderedFrames(key);
    // Leaving is final: a row that comes back into view after left is set changes nothing more.
    if (onScreen && !left) {
      seen = true;
      shown = rendered;
    } else if (seen && !onScreen) {
      // The base is taken at the first look off screen, so a frame rendered on the way out is not
      // held against the sticker. With 12 rendered then and 12 at later looks, afterLeave stays 0;
      // a 13th frame makes it 1.
      if (!left) atLeave = rendered;
      left = true;
      afterLeave = rendered - atLeave;
      ++framesOff;
    }
  }
};

// The paints of the table's rows, counted as the held and the scrolled frames go.
class PaintCount : public QObject {
 public:
  int held = 0;
  int scrolled = 0;
  bool holding = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The conditional picks the counter itself, so one increment serves both. The event is only
    // counted and still reaches the viewport.
    if (event->type() == QEvent::Paint) ++(holding ? held : scrolled);
    return QObject::eventFilter(watched, event);
  }
};

// Paced frames of the GUI thread's due events alone, at the frame clock's rate; answers the
// frames in which the clock ran.
int idleFrames(int frames) {
  // Nothing scrolls or forces a paint here, so frames rendered meanwhile come from the animations
  // alone. An interval of 16 ms becomes a sleep of 16000 microseconds.
  const foundation::FrameClock& clock = foundation::FrameClock::instance();
  int running = 0;
  for (int f = 0; f < frames; ++f) {
    QThread::usleep(static_cast<unsigned long>(clock.intervalMs()) * 1000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    if (clock.isRunning()) ++running;
  }
  return running;
}

std::vector<double> slice(const std::vector<double>& frames, size_t from, size_t to) {
  // Both ends are clamped, so a run shorter than asked gives fewer frames or none: of 100 frames,
  // 90 to 120 gives ten and 120 to 130 gives an empty vector.
  to = std::min(to, frames.size());
  from = std::min(from, to);
  return std::vector<double>(frames.begin() + static_cast<std::ptrdiff_t>(from),
                             frames.begin() + static_cast<std::ptrdiff_t>(to));
}

// Answers 0 when there is nothing to divide by, such as a run without scrolled frames.
double ratio(double a, double b) {
  return b > 0 ? a / b : 0.0;
}

}  // namespace

bool runStickerCase(const MediaCaseSettings& settings, int holdFrames, const MediaConversation& stickers,
                    const std::vector<MediaAsset>& assets, QString& problem) {
  const ChatRoomPtr room = ChatRoom::readByContactID(stickers.contactId, 0);
  const int newest = newestWatchAsset(assets);
  const int oldest = oldestWatchAsset(assets);
  if (!room || newest < 0 || oldest < 0) {
    problem = QStringLiteral("the sticker room did not read, or its watched stickers are missing");
    return false;
  }
  const MediaMix mix = stickerMix(assets, stickers.messages);
  // Message numbers start at 0 with the oldest, so the newest is messages - 1.
  RowWatch watch{lottieKey(assets[size_t(newest)]), mix.uniqueId(stickers.messages - 1)};
  const QString oldestKey = lottieKey(assets[size_t(oldest)]);
  int oldestShown = 0;
  int oldestHidden = 0;
  int clockWhileHidden = 0;

  MediaScroll scroll(settings.account, settings.width, settings.height, settings.step, settings.memoryMark);
  PaintCount paints;
  int observed = 0;
  scroll.setFrameObserver([&](IMViewController& view, QString&) {
    // Installed after the first frame: its paints are counted from the second on.
    if (observed++ == 0) view.tableView()->viewport()->installEventFilter(&paints);
    // The flag set here applies to the next frame's paints. With holdFrames at 60 it turns false
    // at the 60th look, so held takes the paints of frames 2 to 60 and scrolled those from frame
    // 61 on.
    paints.holding = observed < holdFrames;
    watch.observe(view);
    return true;
  });
  scroll.setEndObserver([&](IMViewController& view, QString&) {
    // The counts belong to the timed frames alone, and the filter is a local that must not stay
    // installed.
    view.tableView()->viewport()->removeEventFilter(&paints);
    const int before = renderedFrames(oldestKey);
    idleFrames(kEndFrames);
    oldestShown = renderedFrames(oldestKey) - before;
    view.hide();
    // A new base taken after hiding, so that frames rendered by the hide itself are not charged to
    // the hidden stretch.
    const int hiddenFrom = renderedFrames(oldestKey);
    clockWhileHidden = idleFrames(kEndFrames);
    oldestHidden = renderedFrames(oldestKey) - hiddenFrom;
    return true;
  });
  const std::optional<MediaRun> list = scroll.run(room, stickers, assets, mix, holdFrames);
  if (!list) {
    problem = scroll.error();
    return false;
  }
  saveFirstScreen(list->firstScreenImage, QStringLiteral("stickers-list"));
  // Takes the list's run so that both sides go over the same frames, and fills problem itself on
  // failure.
  const std::optional<MediaRun> bare = runBareMedia(assets, stickers, mix, *list, settings.width, settings.height,
                                                    settings.step, settings.memoryMark, problem);
  if (!bare) return false;
  saveFirstScreen(bare->firstScreenImage, QStringLiteral("stickers-bare"));

  // The frame times are in order, the held ones first, so this index splits both runs into still
  // and moving parts.
  const size_t held = static_cast<size_t>(list->held);
  const auto line = [held](const char* name, const MediaRun& r) {
    const std::vector<double> still = slice(r.frames, 0, held);
    const std::vector<double> moving = slice(r.frames, held, r.frames.size());
    std::printf(
        "%-6s first screen %7.2f ms   held: median %6.3f, p99 %6.3f ms   scrolled: median %6.3f, p99 %6.3f ms   "
        "all: p99 %6.3f ms   RSS at the end %6.1f MiB\n",
        name, r.firstScreen * 1e3, percentile(still, 0.5) * 1e3, percentile(still, 0.99) * 1e3,
        percentile(moving, 0.5) * 1e3, percentile(moving, 0.99) * 1e3, percentile(r.frames, 0.99) * 1e3, r.rss);
  };
  std::printf(
      "\nstickers: %d animated stickers (Lottie and GIF, a screen of them), %zu frames at the frame clock's rate: "
      "%d held still, then scrolled %.0f points a frame; %d pages read; the clock running in %d frames; the table "
      "shows %d points of rows\n",
      stickers.messages, list->frames.size(), list->held, settings.step, list->pagesApplied, list->framesAnimated,
      list->visibleHeight);
  line("list", *list);
  line("bare", *bare);
  const double listP99 = percentile(list->frames, 0.99);
  const double bareP99 = percentile(bare->frames, 0.99);
  std::printf("list/bare: held p99 %.2f, scrolled p99 %.2f, all p99 %.2f, all median %.2f\n",
              ratio(percentile(slice(list->frames, 0, held), 0.99), percentile(slice(bare->frames, 0, held), 0.99)),
              ratio(percentile(slice(list->frames, held, list->frames.size()), 0.99),
                    percentile(slice(bare->frames, held, bare->frames.size()), 0.99)),
              ratio(listP99, bareP99), ratio(percentile(list->frames, 0.5), percentile(bare->frames, 0.5)));
  const int scrolledFrames = static_cast<int>(list->frames.size()) - list->held;
  // One less than holdFrames because the first frame was painted before the counter was installed:
  // 59 paints over 60 held frames print as 1.00.
  std::printf("the table's rows painted %.2f times a frame while held still, %.2f while scrolled\n",
              ratio(paints.held, holdFrames - 1), ratio(paints.scrolled, scrolledFrames));
  std::printf(
      "the newest message's own sticker: %d frames rendered while its row was on screen, %d in the %d frames after "
      "it left\n"
      "the oldest message's own sticker: %d frames rendered in %d frames on screen at the end; the view then hidden "
      "for %d frames: %d rendered, the frame clock running in %d of them\n",
      watch.shown, watch.afterLeave, watch.framesOff, oldestShown, kEndFrames, kEndFrames, oldestHidden,
      clockWhileHidden);
  // A bare p99 of 4 ms allows the list up to 6 ms. A missed aim is printed and does not make the
  // case fail.
  std::printf("aims: p99 frame within 1.5x of bare %s\n", bareP99 > 0 && listP99 <= 1.5 * bareP99 ? "met" : "missed");
  std::fflush(stdout);
  // One rendered frame would also come from a still picture; it takes a second to show that the
  // sticker moved.
  if (list->framesAnimated == 0 || watch.shown < 2) {
    problem = QStringLiteral("the stickers did not play: the clock ran in %1 frames, the newest sticker rendered %2")
                  .arg(list->framesAnimated)
                  .arg(watch.shown);
    return false;
  }
  // A row that never left would make afterLeave 0 without proving anything, so leaving is required
  // as well. The oldest sticker's figures are printed only.
  if (!watch.left || watch.afterLeave > 0) {
    problem = watch.left ? QStringLiteral("the newest sticker rendered %1 frames after its row left the screen")
                               .arg(watch.afterLeave)
                         : QStringLiteral("the newest sticker's row never left the screen");
    return false;
  }
  return true;
}

}  // namespace bench
