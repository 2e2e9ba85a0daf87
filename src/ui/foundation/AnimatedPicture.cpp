#include "ui/foundation/AnimatedPicture.h"

#include <rlottie.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace foundation {

namespace {
// GIFs written with no (or a near-zero) delay are shown at the pace other viewers use.
constexpr int kMinimumDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
// Lottie frames are kept while all of them together stay under this size; larger animations
// render every frame they show.
constexpr qint64 kLottieCacheBytes = 8 * 1024 * 1024;

int frameDelay(int delay) {
  return delay < kMinimumDelayMs ? kDefaultDelayMs : delay;
}

// One thread decodes the frames of every picture ahead. Frames decoded on the many threads of a
// pool landed in as many heap arenas, each keeping freed frames' memory for itself, so the
// program grew as pictures played; one thread keeps them in one arena.
class DecodeThread {
 public:
  static DecodeThread& instance() {
    static DecodeThread thread;
    return thread;
  }
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  DecodeThread() : thread_([this] { run(); }) {}
  ~DecodeThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      tasks_.clear();  // frames nobody will show
    }
    wake_.notify_one();
    thread_.join();
  }
  void run() {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  std::thread thread_;
};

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

// Shared with the task decoding its next frame, which may outlive the picture. The frames are
// read with QImageReader, which any thread may use (QMovie keeps pixmaps, which only the GUI
// thread may touch); the reader is used by one thread at a time: the playing thread touches it
// only while no task decodes.
struct AnimatedPicture::Movie {
  QByteArray data;
  QBuffer buffer;
  std::unique_ptr<QImageReader> reader;  // null for a still picture
  int frameCount = 0;
  int loopCount = 0;  // further plays the file asks for; -1: without end
  int loopsDone = 0;
  QImage still;  // set once when made: a still picture has no reader
  QImage first;  // kept while it plays, for rows that show its first frame
  QImage current;
  int currentDelay = 0;
  qint64 startMs = -1;
  qint64 frameEndMs = 0;
  bool done = false;
  bool loopsForever = false;

  // The frame after `current`, decoded off the playing thread while `current` shows, so that
  // painting only swaps it in. A task not yet running when its frame is due is called off and
  // the frame decoded in place; one already running is waited for (one frame's decoding).
  std::mutex mutex;
  std::condition_variable finished;
  bool queued = false;    // a task is on its way
  bool running = false;   // ... and decoding
  quint64 ticket = 0;     // which task: one called off may still start after a newer one is queued
  bool ahead = false;     // its frame is in
  bool aheadEnd = false;  // it found no next frame
  QImage aheadImage;
  int aheadDelay = 0;

  // The first frame, the file read again from its start. Holds the reader.
  bool readFirst(QImage& image, int& delay) {
    buffer.seek(0);
    reader = std::make_unique<QImageReader>(&buffer);
    reader->setDecideFormatFromContent(true);
    image = reader->read();
    delay = frameDelay(reader->nextImageDelay());
    return !image.isNull();
  }

  // One frame on, looping as the file (or `loops`) asks; false at the end. Holds the reader.
  bool step(bool loops, QImage& image, int& delay) {
    if (reader->canRead()) {
      image = reader->read();
      if (!image.isNull()) {
        delay = frameDelay(reader->nextImageDelay());
        return true;
      }
    }
    if (!loops && loopCount >= 0 && loopsDone >= loopCount) return false;
    ++loopsDone;
    return readFirst(image, delay);
  }

  // Until no task holds the reader: one not yet running is called off. `lock` holds `mutex`.
  void takeDecoder(std::unique_lock<std::mutex>& lock) {
    if (queued && !running) queued = false;
    finished.wait(lock, [this] { return !queued; });
  }

  // The next frame due: the one decoded ahead, else decoded now. False at the end.
  bool next(std::unique_lock<std::mutex>& lock, QImage& image, int& delay) {
    takeDecoder(lock);
    if (ahead) {
      ahead = false;
      image = std::move(aheadImage);
      delay = aheadDelay;
      return !aheadEnd;
    }
    return step(loopsForever, image, delay);
  }

  static void decodeAhead(const std::shared_ptr<Movie>& self, std::unique_lock<std::mutex>& lock) {
    if (self->queued || self->ahead || self->done) return;
    self->queued = true;
    const quint64 ticket = ++self->ticket;
    const bool loops = self->loopsForever;
    lock.unlock();
    DecodeThread::instance().post([self, loops, ticket] {
      {
        std::lock_guard guard(self->mutex);
        if (!self->queued || self->ticket != ticket) return;  // called off: decoded in place
        self->running = true;
      }
      QImage image;
      int delay = 0;
      const bool more = self->step(loops, image, delay);
      std::lock_guard guard(self->mutex);
      self->aheadImage = std::move(image);
      self->aheadDelay = delay;
      self->aheadEnd = !more;
      self->ahead = true;
      self->running = false;
      self->queued = false;
      self->finished.notify_all();
    });
    lock.lock();
  }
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
  auto movie = std::make_shared<Movie>();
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
    } else {
      movie->frameCount = reader.imageCount();
      movie->loopCount = reader.loopCount();
    }
  }
  if (movie->still.isNull()) {
    movie->buffer.open(QIODevice::ReadOnly);
    if (!movie->readFirst(movie->current, movie->currentDelay)) return nullptr;
    movie->first = movie->current;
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
  // `reader` is replaced by the decoding thread when it loops: `still` tells the kinds apart.
  return movie_ && movie_->still.isNull() && movie_->frameCount != 1;
}

QSize AnimatedPicture::size() const {
  if (lottie_) return lottie_->size;
  return movie_ ? movie_->current.size() : QSize();
}

QImage AnimatedPicture::firstFrame(QSize drawSize) {
  if (lottie_) return lottie_->render(0, drawSize);
  if (!movie_) return {};
  return movie_->still.isNull() ? movie_->first : movie_->still;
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
  if (!m.still.isNull()) return m.still;
  std::unique_lock lock(m.mutex);
  if (m.startMs < 0 || clockMs < m.startMs) {
    m.startMs = clockMs;
    m.frameEndMs = clockMs + m.currentDelay;
    Movie::decodeAhead(movie_, lock);
    return m.current;
  }
  if (m.done) return m.current;
  if (clockMs >= m.frameEndMs) {
    QImage image;
    int delay = 0;
    if (m.next(lock, image, delay)) {
      m.current = std::move(image);
      m.currentDelay = delay;
      m.frameEndMs += delay;
      // Further behind (its row was off screen): it goes on from here instead of decoding every
      // frame it missed in this paint.
      if (clockMs >= m.frameEndMs) m.frameEndMs = clockMs + delay;
    } else {
      m.done = true;  // played as often as the file asks: rests on the last frame
    }
  }
  Movie::decodeAhead(movie_, lock);
  return m.current;
}

void AnimatedPicture::restart() {
  if (lottie_) lottie_->startMs = -1;
  if (!movie_ || !movie_->still.isNull()) return;
  std::unique_lock lock(movie_->mutex);
  movie_->takeDecoder(lock);
  movie_->ahead = false;
  movie_->done = false;
  movie_->startMs = -1;
  movie_->loopsDone = 0;
  QImage first;
  int delay = 0;
  if (movie_->readFirst(first, delay)) {
    movie_->current = std::move(first);
    movie_->first = movie_->current;
    movie_->currentDelay = delay;
  }
}

void AnimatedPicture::setLoopsForever(bool value) {
  if (!movie_) return;
  std::unique_lock lock(movie_->mutex);
  if (movie_->loopsForever == value) return;
  // A frame decoded ahead under the other rule would end or loop wrongly.
  movie_->takeDecoder(lock);
  if (movie_->ahead && movie_->aheadEnd) movie_->ahead = false;
  movie_->loopsForever = value;
}

qint64 AnimatedPicture::heldBytes() const {
  qint64 bytes = 0;
  if (lottie_) {
    for (const QImage& image : lottie_->cache) bytes += image.sizeInBytes();
    bytes += lottie_->last.sizeInBytes();
  }
  if (movie_) {
    std::lock_guard lock(movie_->mutex);
    bytes += movie_->current.sizeInBytes() + movie_->aheadImage.sizeInBytes() + movie_->data.size();
    // The first frame is counted once it is no longer the one shown.
    if (movie_->first.cacheKey() != movie_->current.cacheKey()) bytes += movie_->first.sizeInBytes();
  }
  return bytes;
}

}  // namespace foundation
