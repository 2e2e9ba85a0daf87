#pragma once
// The list side of the media case: the media conversation opened in a real one-to-one chat view
// (IMViewController, shown on its own at the screen's size, its rows built by the view with the
// bubble items the program registers), then scrolled towards older messages by small steps, one
// step a frame at the frame clock's rate, the view's own paging reading the older pages as the
// user's scrolling makes it, until the oldest message is on screen. Every frame runs the GUI
// thread's due events (page answers, the frame clock's tick, the view's timers) and paints the
// table through its window; only that work is timed, not the wait for the next frame. The view
// may first be held still for some frames, its moving pictures playing.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "MediaConversation.h"
#include "core/rooms/ChatRoom.h"

class IMViewController;

namespace bench {

struct MediaRun {
  double firstScreen = 0;  // seconds, from the view's making to its first painted screen
  std::vector<double> frames;
  std::vector<qint64> clockMs;  // the frame clock's time at each frame's paint
  int held = 0;                 // the first frames, in which the view stood still
  int rows = 0;
  int scrolledPast = 0;
  double rssAtMark = 0;  // after the memory mark's rows went past
  double rss = 0;
  int pagesApplied = 0;
  int framesAtTop = 0;     // frames that could not move: the table at its top, an older page not in
  int visibleHeight = 0;   // the table's visible height (the view less its header and input)
  int framesAnimated = 0;  // frames in which the frame clock ran (a moving picture on screen)
  // Per message, the size its content was drawn at (the item's display size, a GIF row's GIF
  // size); empty when the row had neither.
  std::vector<QSizeF> drawnSizes;
  QImage firstScreenImage;
};

class MediaScroll {
 public:
  MediaScroll(QString account, int width, int height, double step, int memoryMark);

  // The sticker look-up answers the conversation's stickers from their files when nothing else
  // registered one (the user's downloaded sets); the addresses GIF and sticker rows fetch are
  // served from the assets' files.
  static void installStickerLookUp(const std::vector<MediaAsset>& assets);

  // Nullopt, with error(), when the view did not load, a page did not come, its rows are not
  // the conversation's media rows in order, or an observer failed. The view stands still for
  // `holdFrames` frames before it scrolls.
  std::optional<MediaRun> run(const ChatRoomPtr& room, const MediaConversation& conversation,
                              const std::vector<MediaAsset>& assets, const MediaMix& mix, int holdFrames = 0);
  const QString& error() const { return error_; }

  // Called after every frame (untimed), and once the oldest message is on screen before the view
  // closes; false, with the reason, fails the run.
  using Observer = std::function<bool(IMViewController& view, QString& problem)>;
  void setFrameObserver(Observer observer) { frameObserver_ = std::move(observer); }
  void setEndObserver(Observer observer) { endObserver_ = std::move(observer); }

 private:
  QString account_;
  int width_;
  int height_;
  double step_;
  int memoryMark_;
  Observer frameObserver_;
  Observer endObserver_;
  QString error_;
};

}  // namespace bench
