/*
 * Lays picture rows out in one column and paints the visible ones for a given clock time, then
 * times that work frame by frame. runBareMedia drives it: setRows computes the row tops,
 * scrollToEnd shows the newest rows, and each frame scrolls and paints. paint asks frameOf for
 * each visible row's image, which decodes an asset on first use and steps a GIF or renders a
 * Lottie frame to fit the clock. Rows with the same asset share one Picture, so the clock passed
 * in should not run backwards.
 */
#include "BareMediaList.h"

#include <rlottie.h>

#include <QElapsedTimer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <map>

#include "../common/BenchSupport.h"
#include "BareWallpaper.h"

namespace bench {

namespace {

// Rows 12 apart, pictures 60 points in from the side of their sender (the avatar's room), 12 of
// corner radius.
constexpr double kRowSpacing = 12;
constexpr double kSideRoom = 60;
constexpr double kRadius = 12;
// A GIF frame is shown at least this long, as browsers and the list's player do.
constexpr int kMinimumDelayMs = 20;

}  // namespace

// Decoder state of one asset, made when a row first shows it. Only one of still, movie and lottie
// is filled, depending on the kind.
struct BareMediaList::Picture {
  QImage still;
  // GIFs: the decoder, the current frame and when it ends on the clock.
  std::unique_ptr<QMovie> movie;
  QImage current;
  // -1 means that the animation has not been shown yet; its timing starts at the clock of its
  // first paint.
  qint64 frameEndMs = -1;
  qint64 steppedAtMs = -1;
  // Lottie: the animation and its last rendered frame per drawn size.
  std::unique_ptr<rlottie::Animation> lottie;
  qint64 startMs = -1;
  // Keyed by width and height, with the frame number beside the image, so rows that draw one
  // animation at two sizes do not overwrite each other.
  std::map<std::pair<int, int>, std::pair<size_t, QImage>> rendered;
  // Set once when the asset is opened; later calls return a null image without trying again.
  bool failed = false;
};

QSizeF fallbackDrawnSize(const MediaAsset& asset) {
  if (isSticker(asset.kind)) return {180, 180};
  const QSizeF size(asset.size);
  // Only shrinks: 600 x 400 gets scale 0.5 and becomes 300 x 200, while 200 x 100 stays as it is.
  // An empty size takes the scale of 1, so nothing is divided by zero.
  const double scale = std::max(size.width(), size.height()) > 300 ? 300 / std::max(size.width(), size.height()) : 1;
  return size * scale;
}

BareMediaList::BareMediaList(int width, int height, std::vector<MediaAsset> assets)
    : width_(width), height_(height), assets_(std::move(assets)) {
  // One empty slot per asset, at the same index as in assets_.
  pictures_.resize(assets_.size());
}

// Defined here because destroying the unique_ptr members needs the full Picture type, which the
// header only declares.
BareMediaList::~BareMediaList() = default;

void BareMediaList::setRows(std::vector<BareMediaRow> oldestFirst) {
  rows_ = std::move(oldestFirst);
  tops_.clear();
  // The gap comes before the first row and after each one: heights 100 and 200 give tops 12 and
  // 124 and a content height of 336.
  double y = kRowSpacing;
  for (const BareMediaRow& row : rows_) {
    tops_.push_back(y);
    y += row.size.height() + kRowSpacing;
  }
  contentHeight_ = y;
  top_ = 0;
}

void BareMediaList::scrollToEnd() {
  top_ = std::max(0.0, contentHeight_ - height_);
}

void BareMediaList::scrollBy(double dy) {
  // The inner max keeps the upper bound from falling below 0 when the content is shorter than the
  // view; std::clamp needs its bounds in order.
  top_ = std::clamp(top_ + dy, 0.0, std::max(0.0, contentHeight_ - height_));
}

int BareMediaList::topRow() const {
  // Finds the last row whose top is at or above the visible top. With tops 12 and 124, a top_ of
  // 130 gives row 1 and a top_ of 5 gives row 0. tops_ must be ascending for the search.
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), top_);
  return it == tops_.begin() ? 0 : static_cast<int>(it - tops_.begin()) - 1;
}

QImage BareMediaList::frameOf(int asset, QSize drawn, qint64 clockMs) {
  const MediaAsset& a = assets_[static_cast<size_t>(asset)];
  std::unique_ptr<Picture>& slot = pictures_[static_cast<size_t>(asset)];
  if (!slot) {
    // Decoded once: the still, or the player of the moving picture.
    slot = std::make_unique<Picture>();
    if (a.kind == MediaKind::Gif || a.kind == MediaKind::AnimatedPhoto || a.kind == MediaKind::GifSticker) {
      slot->movie = std::make_unique<QMovie>(a.kind == MediaKind::Gif ? a.path : a.gifPath);
      slot->movie->setCacheMode(QMovie::CacheNone);
      // Jumping to frame 0 decodes it, so that currentImage has something to return on the first
      // paint.
      slot->failed = !slot->movie->isValid() || !slot->movie->jumpToFrame(0);
    } else if (a.kind == MediaKind::LottieSticker) {
      slot->lottie = rlottie::Animation::loadFromFile(a.lottiePath.toStdString(), false);
      // An animation without frames counts as failed, which also keeps the modulo below from
      // dividing by zero.
      slot->failed = !slot->lottie || slot->lottie->totalFrame() == 0;
    } else {
      QImageReader reader(a.path);
      slot->still = reader.read();
      slot->failed = slot->still.isNull();
    }
  }
  Picture& p = *slot;
  if (p.failed) return {};
  if (p.movie) {
    // A second row with the same asset in one paint has the same clock time and gets the current
    // frame without another step.
    if (p.steppedAtMs != clockMs) {
      p.steppedAtMs = clockMs;
      if (p.frameEndMs < 0) {
        p.current = p.movie->currentImage();
        p.frameEndMs = clockMs + std::max(kMinimumDelayMs, p.movie->nextFrameDelay());
      }
      // As far as the clock went, one frame at a time (a GIF decodes in order), looping.
      for (int guard = 0; clockMs >= p.frameEndMs && guard < 1000; ++guard) {
        // jumpToNextFrame fails after the last frame, and the jump to frame 0 starts the loop
        // again. The guard ends the catching up after 1000 frames in one call, which is at least
        // 20 seconds of animation.
        if (!p.movie->jumpToNextFrame() && !p.movie->jumpToFrame(0)) return {};
        // The delay is added to the frame's planned end and not to the clock, so late paints cause
        // no drift. With 20 ms frames and a first end at 20, a clock of 50 steps twice and leaves
        // the end at 60.
        p.frameEndMs += std::max(kMinimumDelayMs, p.movie->nextFrameDelay());
        p.current = p.movie->currentImage();
      }
    }
    return p.current;
  }
  if (p.lottie) {
    if (p.startMs < 0) p.startMs = clockMs;
    const size_t frames = p.lottie->totalFrame();
    // Elapsed time picks the frame directly, so skipped frames are not rendered. At 60 frames a
    // second and 120 frames, 2500 ms gives 150 % 120 = frame 30.
    const size_t frame = static_cast<size_t>((clockMs - p.startMs) * p.lottie->frameRate() / 1000.0) % frames;
    auto& [shown, image] = p.rendered[{drawn.width(), drawn.height()}];
    // A new map entry has frame number 0 and a null image, so the null test is what gets frame 0
    // rendered the first time.
    if (image.isNull() || shown != frame) {
      if (image.size() != drawn) image = QImage(drawn, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(image.width()), size_t(image.height()),
                               size_t(image.bytesPerLine()));
      p.lottie->renderSync(frame, surface);
      shown = frame;
    }
    return image;
  }
  return p.still;
}

bool BareMediaList::paint(QImage& screen, qint64 clockMs) {
  QPainter painter(&screen);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (wallpaper_)
    wallpaper_->paint(painter, screen.size());
  else
    painter.fillRect(screen.rect(), Qt::white);
  // Stops at the first row that starts below height_. The image may be taller than that, and the
  // background still covers all of it.
  for (int r = topRow(); r < rowCount() && tops_[static_cast<size_t>(r)] < top_ + height_; ++r) {
    const BareMediaRow& row = rows_[static_cast<size_t>(r)];
    const QSize drawn = row.size.toSize();
    const QImage image = frameOf(row.asset, drawn, clockMs);
    if (image.isNull()) {
      error_ = QStringLiteral("the picture of row %1 (%2) could not be read")
                   .arg(r)
                   .arg(assets_[static_cast<size_t>(row.asset)].path);
      return false;
    }
    // In a view 400 wide, an own picture 150 wide starts at 400 - 60 - 150 = 190; the others start
    // at 60.
    const double x = row.own ? width_ - kSideRoom - row.size.width() : kSideRoom;
    const QRectF frame(QPointF(x, tops_[static_cast<size_t>(r)] - top_), row.size);
    const MediaKind kind = assets_[static_cast<size_t>(row.asset)].kind;
    if (isSticker(kind)) {
      painter.drawImage(frame, image);
      continue;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(frame, kRadius, kRadius);
    // Save and restore confine the rounded clip to this picture; without them it would also cut
    // the following rows.
    painter.save();
    painter.setClipPath(rounded);
    painter.drawImage(frame, image);
    painter.restore();
  }
  return true;
}

std::optional<MediaRun> runBareMedia(const std::vector<MediaAsset>& assets, const MediaConversation& conversation,
                                     const MediaMix& mix, const MediaRun& list, int width, int height, double step,
                                     int memoryMark, QString& error) {
  MediaRun result;
  std::vector<BareMediaRow> rows;
  rows.reserve(static_cast<size_t>(conversation.messages));
  for (int i = 0; i < conversation.messages; ++i) {
    const int asset = mix.assetOf(i);
    if (asset < 0) {
      error = QStringLiteral("bare: no picture for message %1").arg(i);
      return std::nullopt;
    }
    // An index past the end of drawnSizes gives an empty size too, so both cases end at the
    // fallback size below.
    const QSizeF drawn =
        static_cast<size_t>(i) < list.drawnSizes.size() ? list.drawnSizes[static_cast<size_t>(i)] : QSizeF();
    rows.push_back(
        {asset, mediaIsOwn(i), drawn.isEmpty() ? fallbackDrawnSize(assets[static_cast<size_t>(asset)]) : drawn});
  }
  QImage screen(width, height, QImage::Format_ARGB32_Premultiplied);
  // The rows fill as much of the image as the list's table showed of them.
  BareMediaList bare(width, list.visibleHeight > 0 ? std::min(height, list.visibleHeight) : height, assets);
  // bare holds only a pointer to it, so it has to stay alive until the last paint.
  BareWallpaper wallpaper;
  bare.setWallpaper(&wallpaper);
  QElapsedTimer timer;
  // The first-screen time covers the layout, the scroll and a paint that includes the first
  // decoding of the visible pictures.
  timer.start();
  bare.setRows(std::move(rows));
  bare.scrollToEnd();
  if (!bare.paint(screen, 0)) {
    error = bare.error();
    return std::nullopt;
  }
  result.firstScreen = timer.nsecsElapsed() / 1e9;
  if (!qEnvironmentVariableIsEmpty("DNMR_BENCH_SCREENS")) result.firstScreenImage = screen.copy();
  const qint64 start = list.clockMs.empty() ? 0 : list.clockMs.front();
  result.held = list.held;
  for (size_t f = 0; f < list.clockMs.size(); ++f) {
    const qint64 clock = list.clockMs[f];
    timer.restart();
    // Still while the list was held still.
    bare.scrollBy(static_cast<int>(f) < list.held ? 0 : -step);
    if (!bare.paint(screen, clock - start)) {
      error = bare.error();
      return std::nullopt;
    }
    result.frames.push_back(timer.nsecsElapsed() / 1e9);
    result.clockMs.push_back(clock - start);
    // Counts the rows from the top visible one to the newest: with 1000 rows and top row 990 it is
    // 10. Memory is read in the frame where the count reaches memoryMark, after that frame's time
    // was taken.
    const int past = bare.rowCount() - bare.topRow();
    if (result.scrolledPast < memoryMark && past >= memoryMark) result.rssAtMark = benchsupport::residentMegabytes();
    result.scrolledPast = past;
  }
  result.rows = bare.rowCount();
  result.rss = benchsupport::residentMegabytes();
  return result;
}

}  // namespace bench
