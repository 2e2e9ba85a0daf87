/*
 * Makes the sticker files of the benchmark and the room that shows them. Each sticker is generated
 * from a seed, decoded again to prove that it reads as drawn, and only then written beside a still
 * PNG. The mix then assigns an asset to each message number, with the two watched stickers kept
 * for the newest and the oldest message alone. The files have to be written first, because the mix
 * and the room refer to assets by their index in the returned vector.
 */
#include "StickerConversation.h"

#include <rlottie.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "StickerPictures.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace bench {

namespace {

// The downloaded set the room's stickers come from.
constexpr qint64 kStickerSet = 990002;
constexpr int kSide = 180;
const QString kUniquePrefix = QStringLiteral("sticker-");
// The mix leaves this id and the next out of its cycle, so that no other row can render their
// frames.
const QString kNewestWatch = QStringLiteral("st2_bench_watch_newest");
const QString kOldestWatch = QStringLiteral("st2_bench_watch_oldest");

// Frames over fps give the length: 180 at 60 plays for 3 seconds, while a watched sticker's 60 at
// 10 takes 6.
struct LottieSpec {
  QString id;
  int frames;
  int fps;
};

// A delay of 4 over 24 frames makes a loop of 0.96 seconds.
struct GifSpec {
  QString id;
  int side;
  int frames;
  int delay;  // centiseconds
};

bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
  QFile file(path);
  // A short write counts as a failure too, and an empty path is refused before the file is opened.
  if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    error = QStringLiteral("could not write %1").arg(path.isEmpty() ? QStringLiteral("(no path)") : path);
    return false;
  }
  return true;
}

// The GIF reads back as the frames drawn, pixel for pixel on its palette.
bool gifReadsBack(const QByteArray& gif, const QList<QImage>& frames, QString& error) {
  QBuffer buffer;
  buffer.setData(gif);
  QImageReader reader(&buffer, "gif");
  // Checked first, since the loop below reads exactly as many images as were drawn.
  if (reader.imageCount() != frames.size()) {
    error = QStringLiteral("the GIF sticker reads %1 frames of %2").arg(reader.imageCount()).arg(frames.size());
    return false;
  }
  for (qsizetype f = 0; f < frames.size(); ++f) {
    const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = frames[f].convertToFormat(QImage::Format_ARGB32);
    // A failed read gives a null image of size 0 by 0, which stops here before its scan lines are
    // touched.
    if (read.size() != drawn.size()) {
      error = QStringLiteral("frame %1 of the GIF sticker does not read").arg(f);
      return false;
    }
    for (int y = 0; y < drawn.height(); ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(read.constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      for (int x = 0; x < drawn.width(); ++x) {
        // GIF pixels are either opaque or clear, so a drawn alpha of 128 or more has to read as
        // 255 and a lower one as 0. The colour under a clear pixel is not compared. A step of 51
        // has a half of 25.5, hence the limit of 26 for red and blue; green is held to 22.
        const bool seen = qAlpha(b[x]) >= 128;
        // The palette keeps each channel within half a step of 255 / 5.
        const bool same = seen ? qAlpha(a[x]) == 255 && std::abs(qRed(a[x]) - qRed(b[x])) <= 26 &&
                                     std::abs(qGreen(a[x]) - qGreen(b[x])) <= 22 &&
                                     std::abs(qBlue(a[x]) - qBlue(b[x])) <= 26
                               : qAlpha(a[x]) == 0;
        if (!same) {
          error = QStringLiteral("frame %1 of the GIF sticker reads another picture at %2, %3").arg(f).arg(x).arg(y);
          return false;
        }
      }
    }
  }
  return true;
}

// rlottie reads the animation with its frames, and they move.
bool lottieReadsBack(const QByteArray& json, int frames, QString& error) {
  // The last argument turns off rlottie's model cache, so the check parses the JSON it was given.
  auto animation = rlottie::Animation::loadFromData(json.toStdString(), std::string(), std::string(), false);
  if (!animation || animation->totalFrame() != size_t(frames)) {
    error = QStringLiteral("the Lottie sticker does not read with %1 frames").arg(frames);
    return false;
  }
  QList<QImage> shown;
  // Two moments a quarter of the animation apart: frames 0 and 45 of 180, or 0 and 15 of 60.
  for (const size_t frame : {size_t(0), size_t(frames / 4)}) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would spoil the comparisons below.
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), kSide, kSide, size_t(image.bytesPerLine()));
    animation->renderSync(frame, surface);
    shown << image;
  }
  const QImage empty = [] {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }();
  // Only the first frame is held against the empty image; the second has to differ from the first.
  if (shown[0] == empty || shown[0] == shown[1]) {
    error = QStringLiteral("the Lottie sticker renders nothing, or does not move");
    return false;
  }
  return true;
}

MediaAsset stickerAsset(MediaKind kind, const QString& id) {
  MediaAsset a;
  a.kind = kind;
  a.size = QSize(kSide, kSide);
  a.stickerSetId = kStickerSet;
  a.stickerId = id;
  // The still's path; the callers derive the path of the animation from it.
  a.path = DNMRMediaFileManager::getStickerPathByStickerSetID(QString::number(kStickerSet), id);
  return a;
}

// Gives the first match, or -1 when the id is not among the assets.
int assetWithId(const std::vector<MediaAsset>& assets, const QString& id) {
  for (size_t a = 0; a < assets.size(); ++a)
    if (assets[a].stickerId == id) return static_cast<int>(a);
  return -1;
}

}  // namespace

// Stops at the first sticker that fails and returns an empty vector with error set; files written
// before that stay on disk.
std::vector<MediaAsset> writeStickerFiles(QString& error) {
  std::vector<MediaAsset> assets;
  // Raised once per sticker, so the five Lottie ones get 41 to 45 and the GIFs 46 and 47, and no
  // two share a seed.
  int seed = 40;
  // Vector stickers as sets ship them (three seconds at 60 frames a second, and shorter ones);
  // the two watched ones run slowly, so that their frames come one by one.
  for (const LottieSpec& l : {LottieSpec{QStringLiteral("st2_bench_bounce_180"), 180, 60},
                              LottieSpec{QStringLiteral("st2_bench_bounce_120"), 120, 60},
                              LottieSpec{QStringLiteral("st2_bench_wave_60"), 60, 30}, LottieSpec{kNewestWatch, 60, 10},
                              LottieSpec{kOldestWatch, 60, 10}}) {
    MediaAsset a = stickerAsset(MediaKind::LottieSticker, l.id);
    // Relies on the path ending in a dot and three letters: x.png loses four characters and
    // becomes x.json.
    a.lottiePath = a.path.isEmpty() ? QString() : a.path.chopped(4) + QStringLiteral(".json");
    const QByteArray json = makeStickerLottie(l.frames, l.fps, ++seed);
    if (!lottieReadsBack(json, l.frames, error)) return {};
    // The still is frame 0 drawn with the seed of the JSON. QImage::save gives no reason when it
    // fails, so an error still empty below is filled with the PNG's path.
    if (!drawStickerFrame(a.size, 0, l.frames, seed).save(a.path, "PNG") || !writeFile(a.lottiePath, json, error)) {
      if (error.isEmpty()) error = QStringLiteral("could not write %1").arg(a.path);
      return {};
    }
    assets.push_back(a);
  }
  for (const GifSpec& g : {GifSpec{QStringLiteral("st3_bench_party_200"), 200, 24, 4},
                           GifSpec{QStringLiteral("st3_bench_party_240"), 240, 20, 5}}) {
    MediaAsset a = stickerAsset(MediaKind::GifSticker, g.id);
    a.gifPath = a.path.isEmpty() ? QString() : a.path.chopped(4) + QStringLiteral(".gif");
    ++seed;
    QList<QImage> frames;
    for (int f = 0; f < g.frames; ++f) frames << drawStickerFrame(QSize(g.side, g.side), f, g.frames, seed);
    const QByteArray gif = encodeGif(frames, g.delay);
    if (!gifReadsBack(gif, frames, error)) return {};
    // The GIF keeps its own side of 200 or 240, while the still is its first frame scaled to 180.
    if (!frames.first().scaled(a.size).save(a.path, "PNG") || !writeFile(a.gifPath, gif, error)) {
      if (error.isEmpty()) error = QStringLiteral("could not write %1").arg(a.path);
      return {};
    }
    assets.push_back(a);
  }
  return assets;
}

int newestWatchAsset(const std::vector<MediaAsset>& assets) {
  return assetWithId(assets, kNewestWatch);
}

int oldestWatchAsset(const std::vector<MediaAsset>& assets) {
  return assetWithId(assets, kOldestWatch);
}

MediaMix stickerMix(const std::vector<MediaAsset>& assets, int messages) {
  std::vector<int> cycle;
  // With the assets in the order writeStickerFiles returns them, cycle holds 0, 1, 2, 5, 6 and
  // order becomes 0, 5, 1, 6, 2. With another count the cycle is used as it stands.
  for (size_t a = 0; a < assets.size(); ++a)
    if (assets[a].stickerId != kNewestWatch && assets[a].stickerId != kOldestWatch) cycle.push_back(int(a));
  // Lottie and GIF stickers in turn: 180, 200, 120, 240, 60.
  const std::vector<int> order =
      cycle.size() == 5 ? std::vector<int>{cycle[0], cycle[3], cycle[1], cycle[4], cycle[2]} : cycle;
  const int newest = newestWatchAsset(assets);
  const int oldest = oldestWatchAsset(assets);
  // The function outlives this call, so it captures its values by copy.
  return {[order, newest, oldest, messages](int i) {
            // Tested before the oldest, so a room of one message shows the newest watched sticker.
            // Between the ends the order repeats: message 7 takes entry 7 % 5 = 2, which is asset
            // 1.
            if (i == messages - 1) return newest;
            if (i == 0) return oldest;
            return order.empty() ? -1 : order[static_cast<size_t>(i) % order.size()];
          },
          kUniquePrefix};
}

// runStickerCase builds its mix again from its assets and message count, so both have to be the
// ones used here for the rows to match.
bool writeStickerConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                              const std::vector<MediaAsset>& assets, MediaConversation& conversation, QString& error) {
  return writeMediaRoom(path, passPhrase, account, messages, assets, stickerMix(assets, messages),
                        QStringLiteral("stickertalk"), QStringLiteral("Sticker Talk"), conversation, error);
}

}  // namespace bench
