#include "ui/foundation/AnimatedPicture.h"

#include <rlottie.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMovie>
#include <algorithm>

namespace foundation {

namespace {
// GIFs written with no (or a near-zero) delay are shown at the pace other viewers use.
constexpr int kMinimumDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
// A picture that fell this far behind (its row was scrolled away) starts again from where the
// clock is instead of decoding every frame it missed.
constexpr qint64 kMaxCatchUpMs = 2000;
// Lottie frames are kept while all of them together stay under this size; larger animations
// render every frame they show.
constexpr qint64 kLottieCacheBytes = 8 * 1024 * 1024;

int frameDelay(int delay) {
  return delay < kMinimumDelayMs ? kDefaultDelayMs : delay;
}

// Outside animations may name image assets by path; only embedded ("data:") pictures are drawn,
// so a payload cannot make the renderer read files of the machine.
std::string withoutExternalAssets(const QByteArray& json, bool* ok) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  *ok = error.error == QJsonParseError::NoError && doc.isObject();
  if (!*ok) return {};
  QJsonObject root = doc.object();
  QJsonArray assets = root.value(QStringLiteral("assets")).toArray();
  bool changed = false;
  for (qsizetype i = 0; i < assets.size(); ++i) {
    QJsonObject asset = assets.at(i).toObject();
    const QJsonValue p = asset.value(QStringLiteral("p"));
    if (!p.isString() || p.toString().startsWith(QLatin1String("data:"))) continue;
    asset.insert(QStringLiteral("p"), QString());
    asset.insert(QStringLiteral("u"), QString());
    assets.replace(i, asset);
    changed = true;
  }
  if (!changed) return json.toStdString();
  root.insert(QStringLiteral("assets"), assets);
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}
}  // namespace

struct AnimatedPicture::Movie {
  QByteArray data;
  QBuffer buffer;
  std::unique_ptr<QMovie> movie;  // null for a still picture
  QImage still;
  QImage current;
  qint64 startMs = -1;
  qint64 frameEndMs = 0;
  bool done = false;
  bool loopsForever = false;
};

struct AnimatedPicture::Lottie {
  std::unique_ptr<rlottie::Animation> animation;
  size_t frames = 0;
  double rate = 0;
  QSize size;
  QSize cachedSize;
  QList<QImage> cache;  // by frame number; null entries not rendered yet
  bool cacheAll = false;
  qint64 startMs = -1;
  QImage last;
  size_t lastFrame = 0;

  QImage render(size_t frameNo, QSize drawSize) {
    if (drawSize.isEmpty()) drawSize = size;
    if (drawSize != cachedSize) {
      cachedSize = drawSize;
      const qint64 bytes = qint64(drawSize.width()) * drawSize.height() * 4 * qint64(frames);
      cacheAll = bytes <= kLottieCacheBytes;
      cache = cacheAll ? QList<QImage>(qsizetype(frames)) : QList<QImage>();
      last = QImage();
    }
    if (cacheAll && !cache.at(qsizetype(frameNo)).isNull()) return cache.at(qsizetype(frameNo));
    if (!cacheAll && !last.isNull() && lastFrame == frameNo) return last;
    QImage image(drawSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(image.width()), size_t(image.height()),
                             size_t(image.bytesPerLine()));
    animation->renderSync(frameNo, surface);
    if (cacheAll) {
      cache[qsizetype(frameNo)] = image;
    } else {
      last = image;
      lastFrame = frameNo;
    }
    return image;
  }
};

AnimatedPicture::AnimatedPicture() = default;
AnimatedPicture::~AnimatedPicture() = default;

AnimatedPicturePtr AnimatedPicture::fromData(const QByteArray& data) {
  if (data.isEmpty()) return nullptr;
  AnimatedPicturePtr picture(new AnimatedPicture());
  auto movie = std::make_unique<Movie>();
  movie->data = data;
  movie->buffer.setData(movie->data);
  {
    QBuffer probe;
    probe.setData(movie->data);
    QImageReader reader(&probe);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return nullptr;
    if (!reader.supportsAnimation() || reader.imageCount() == 1) {
      movie->still = reader.read();
      if (movie->still.isNull()) return nullptr;
    }
  }
  if (movie->still.isNull()) {
    movie->buffer.open(QIODevice::ReadOnly);
    movie->movie = std::make_unique<QMovie>(&movie->buffer);
    movie->movie->setCacheMode(QMovie::CacheNone);
    if (!movie->movie->isValid() || !movie->movie->jumpToFrame(0)) return nullptr;
    movie->current = movie->movie->currentImage();
    if (movie->current.isNull()) return nullptr;
  } else {
    movie->current = movie->still;
  }
  picture->movie_ = std::move(movie);
  return picture;
}

AnimatedPicturePtr AnimatedPicture::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return fromData(file.readAll());
}

AnimatedPicturePtr AnimatedPicture::fromLottieData(const QByteArray& json) {
  bool ok = false;
  std::string text = withoutExternalAssets(json, &ok);
  if (!ok) return nullptr;
  auto lottie = std::make_unique<Lottie>();
  lottie->animation = rlottie::Animation::loadFromData(std::move(text), std::string(), std::string(), false);
  if (!lottie->animation) return nullptr;
  lottie->frames = lottie->animation->totalFrame();
  lottie->rate = lottie->animation->frameRate();
  size_t w = 0;
  size_t h = 0;
  lottie->animation->size(w, h);
  lottie->size = QSize(int(w), int(h));
  if (lottie->frames == 0 || lottie->size.isEmpty() || lottie->rate <= 0) return nullptr;
  AnimatedPicturePtr picture(new AnimatedPicture());
  picture->lottie_ = std::move(lottie);
  return picture;
}

AnimatedPicturePtr AnimatedPicture::fromLottieFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return fromLottieData(file.readAll());
}

bool AnimatedPicture::isLottie() const {
  return lottie_ != nullptr;
}

bool AnimatedPicture::isAnimated() const {
  if (lottie_) return lottie_->frames > 1;
  return movie_ && movie_->movie && movie_->movie->frameCount() != 1;
}

QSize AnimatedPicture::size() const {
  if (lottie_) return lottie_->size;
  return movie_ ? movie_->current.size() : QSize();
}

QImage AnimatedPicture::firstFrame(QSize drawSize) {
  if (lottie_) return lottie_->render(0, drawSize);
  if (!movie_) return {};
  if (!movie_->movie) return movie_->still;
  if (movie_->startMs < 0) return movie_->current;
  // Playing: the first frame is read on its own so the animation keeps its place.
  QBuffer buffer;
  buffer.setData(movie_->data);
  QImageReader reader(&buffer);
  return reader.read();
}

QImage AnimatedPicture::frameAt(qint64 clockMs, QSize drawSize) {
  if (lottie_) {
    Lottie& l = *lottie_;
    if (l.startMs < 0 || clockMs < l.startMs) l.startMs = clockMs;
    const double elapsed = double(clockMs - l.startMs) / 1000.0;
    const size_t frameNo = size_t(elapsed * l.rate) % l.frames;
    return l.render(frameNo, drawSize);
  }
  if (!movie_) return {};
  Movie& m = *movie_;
  if (!m.movie) return m.still;
  if (m.startMs < 0 || clockMs < m.startMs) {
    m.startMs = clockMs;
    m.frameEndMs = clockMs + frameDelay(m.movie->nextFrameDelay());
    return m.current;
  }
  if (m.done) return m.current;
  if (clockMs - m.frameEndMs > kMaxCatchUpMs) m.frameEndMs = clockMs;
  while (clockMs >= m.frameEndMs) {
    if (!m.movie->jumpToNextFrame()) {
      if (m.loopsForever && m.movie->jumpToFrame(0)) {
        m.frameEndMs += frameDelay(m.movie->nextFrameDelay());
        continue;
      }
      m.done = true;  // played as often as the file asks: rests on the last frame
      break;
    }
    m.frameEndMs += frameDelay(m.movie->nextFrameDelay());
  }
  m.current = m.movie->currentImage();
  return m.current;
}

void AnimatedPicture::restart() {
  if (lottie_) lottie_->startMs = -1;
  if (!movie_ || !movie_->movie) return;
  movie_->done = false;
  movie_->startMs = -1;
  movie_->movie->jumpToFrame(0);
  movie_->current = movie_->movie->currentImage();
}

void AnimatedPicture::setLoopsForever(bool value) {
  if (movie_) movie_->loopsForever = value;
}

qint64 AnimatedPicture::heldBytes() const {
  qint64 bytes = 0;
  if (lottie_) {
    for (const QImage& image : lottie_->cache) bytes += image.sizeInBytes();
    bytes += lottie_->last.sizeInBytes();
  }
  if (movie_) bytes += movie_->current.sizeInBytes() + movie_->data.size();
  return bytes;
}

}  // namespace foundation
