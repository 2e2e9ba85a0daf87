// The operations every image view carries: dropped file, full-size picture, drawn scale and
// rectangle, drag entry, and GIFs by name through the shared cache.
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <cmath>

#include "platform/AppFolders.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/StyleUtil.h"

namespace foundation {

namespace {

// Stands for "no reuse key": while gifReuseKey_ holds it, deliverGif() accepts an arrival whatever
// key it was asked with.
const QString kNoReuseKey = QStringLiteral("none");
constexpr double kPdfFactor = 2.5;

// A name used as a file name inside a folder: its last path component, so that "/", "\" and ".."
// never lead outside the folder. A null QString for an empty or dots-only name.
QString bareFileName(const QString& name) {
  // Backslashes become slashes first, so one split handles both: "a\..\b" gives "b", while "a/"
  // and ".." give a null QString.
  QString unified = name;
  unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString last = unified.section(QLatin1Char('/'), -1);
  if (last.isEmpty() || last.count(QLatin1Char('.')) == last.size()) return {};
  return last;
}

}  // namespace

// One view's ask for a GIF that is still being read. The QPointer turns null when the view is
// destroyed; request and reuseKey are the values at the time of asking, compared later in
// deliverGif().
struct ImageView::GifWaiter {
  QPointer<ImageView> view;
  quint64 request = 0;
  QString reuseKey;
};

void ImageView::setFileURL(const QUrl& url) {
  fileURL_ = url;
}

void ImageView::setGifReuseKey(const QString& key) {
  gifReuseKey_ = key;
}

QImage ImageView::originalImage() const {
  double factor = 1;
  if (fileURL_.isLocalFile()) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileURL_.toLocalFile());
    if (type.inherits(QStringLiteral("application/pdf"))) factor = kPdfFactor;
  }
  const QImage representation = image();
  if (representation.isNull()) return {};
  const QSizeF points = representation.deviceIndependentSize();
  // For 200 × 100 pixels at device pixel ratio 2 the point size is 100 × 50, so the pixel size
  // wins; a PDF then gives 500 × 250.
  const float width = std::max(float(points.width()), float(representation.width()));
  const float height = std::max(float(points.height()), float(representation.height()));
  QImage result = representation.scaled(QSize(qRound(width * factor), qRound(height * factor)), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
  // With ratio 1 the point size equals the pixel size, so originalImageRatio() measures the full
  // enlarged picture.
  result.setDevicePixelRatio(1);
  return result;
}

// Scale per axis for a picture of `size` points; an empty size answers (1, 1) before it can divide
// by zero. With 100 × 60 available, a 200 × 80 picture has rx 0.5 and ry 0.75, so both
// proportional modes use 0.5 and AxesIndependently keeps the two. A 50 × 20 picture has 2 and 3:
// ProportionallyUpOrDown enlarges by 2, ProportionallyDown stays at 1.
QSizeF ImageView::ratioForImageSize(const QSizeF& size) const {
  if (size.isEmpty()) return {1, 1};
  const QRectF drawing = drawingRect();
  const double rx = drawing.width() / size.width();
  const double ry = drawing.height() / size.height();
  // fminf answers the other value when one is not a number.
  const double m = std::fmin(float(rx), float(ry));
  switch (imageScaling_) {
    case Scaling::ProportionallyUpOrDown:
      return {m, m};
    case Scaling::AxesIndependently:
      return {rx, ry};
    case Scaling::ProportionallyDown: {
      const double k = std::min(m, 1.0);
      return {k, k};
    }
    case Scaling::None:
    default:
      return {1, 1};
  }
}

QSizeF ImageView::imageRatio() const {
  return ratioForImageSize(image().deviceIndependentSize());
}

QSizeF ImageView::originalImageRatio() const {
  return ratioForImageSize(originalImage().deviceIndependentSize());
}

QRectF ImageView::scaledImageRect() const {
  const QSizeF imageSize = image().deviceIndependentSize();
  if (imageSize.width() < 1 || imageSize.height() < 1) return {};
  const QRectF drawing = drawingRect();
  const QSizeF ratio = imageRatio();
  const QSizeF size(ratio.width() * imageSize.width(), ratio.height() * imageSize.height());
  // A 200 × 100 picture scaled down into 100 × 100 takes 100 × 50 and leaves 0 and 50 to spare: y
  // is 25 when centred and 50 at the bottom. An unscaled picture larger than the drawing rectangle
  // gives negative values, so centring cuts both sides equally.
  const double spareW = drawing.width() - size.width();
  const double spareH = drawing.height() - size.height();
  QPointF origin;
  switch (imageAlignment_) {
    case Alignment::Center:
      origin = {spareW / 2, spareH / 2};
      break;
    case Alignment::Top:
      origin = {spareW / 2, 0};
      break;
    case Alignment::TopLeft:
      origin = {0, 0};
      break;
    case Alignment::TopRight:
      origin = {spareW, 0};
      break;
    case Alignment::Left:
      origin = {0, spareH / 2};
      break;
    case Alignment::Bottom:
      origin = {spareW / 2, spareH};
      break;
    case Alignment::BottomLeft:
      origin = {0, spareH};
      break;
    case Alignment::BottomRight:
      origin = {spareW, spareH};
      break;
    case Alignment::Right:
      origin = {spareW, spareH / 2};
      break;
    default:
      return QRectF(drawing.topLeft(), QSizeF(0, 0));
  }
  // The origin so far is relative to the drawing rectangle; adding that rectangle's corner takes
  // the contents margins into account.
  return QRectF(origin + drawing.topLeft(), size);
}

void ImageView::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  const QList<QUrl> urls = data && data->hasUrls() ? data->urls() : QList<QUrl>();
  if (!urls.isEmpty() && (event->possibleActions() & kGenericDropAction)) {
    fileURL_ = urls.first();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

AnimatedImageCache& ImageView::imageCache() {
  static AnimatedImageCache cache;
  return cache;
}

QHash<QString, QList<ImageView::GifWaiter>>& ImageView::pendingGifLoads() {
  // Touched on the GUI thread only: asks are made there and arrivals are delivered there.
  static QHash<QString, QList<GifWaiter>> pending;
  return pending;
}

QString ImageView::emojiFilePath(const QString& name) {
  const QString bare = bareFileName(name);
  if (bare.isNull()) return {};
  // The shared emoji folder of the media files ("Emoji" in the program's support folder).
  return QDir(platform::AppFolders::bundleSupport() + QStringLiteral("/Emoji")).filePath(bare + QStringLiteral(".gif"));
}

AnimatedImagePtr ImageView::resourceImage(const QString& name) {
  const QString bare = bareFileName(name);
  if (bare.isNull()) return nullptr;
  const QString gif = QStringLiteral(":/images/") + bare + QStringLiteral(".gif");
  if (QFile::exists(gif)) {
    AnimatedImagePtr image = AnimatedImage::fromFile(gif);
    // A GIF resource that decodes to nothing falls through to the still image of the same name.
    if (!image->isEmpty()) return image;
  }
  const QImage still = StyleUtil::getImageByName(bare);
  return still.isNull() ? nullptr : AnimatedImage::fromImage(still);
}

void ImageView::loadGifWithName(const QString& name) {
  loadGifWithName(name, kNoReuseKey);
}

void ImageView::loadGifWithName(const QString& name, const QString& reuseKey) {
  gifReuseKey_ = reuseKey;
  // Counted before the cache lookup, so that even a cached answer makes earlier loads out of date.
  const quint64 request = ++imageRequest_;

  if (AnimatedImagePtr cached = imageCache().objectForKey(name)) {
    showGif(cached);
    return;
  }
  if (AnimatedImagePtr resource = resourceImage(name)) {
    imageCache().setObject(resource, name);
    showGif(resource);
    return;
  }

  // One read per name: later asks for a name already on its way wait for the same result.
  auto& pending = pendingGifLoads();
  const bool alreadyLoading = pending.contains(name);
  // A second ask by the same view is recorded too: if a new view asks for A, B and A again while A
  // is being read, A's list holds requests 1 and 3, and just 3 still matches on arrival.
  pending[name].append(GifWaiter{QPointer<ImageView>(this), request, reuseKey});
  if (alreadyLoading) return;

  const QString path = emojiFilePath(name);
  foundation::runOffGuiThread(
      [path] { return path.isNull() ? AnimatedImage::fromImage(QImage()) : AnimatedImage::fromFile(path); },
      [name](const AnimatedImagePtr& image) {
        imageCache().setObject(image, name);
        // take() removes the entry before delivery, so the loop runs on its own list and a later
        // ask cannot join a finished read.
        const QList<GifWaiter> waiters = pendingGifLoads().take(name);
        for (const GifWaiter& waiter : waiters) {
          if (waiter.view) waiter.view->deliverGif(image, waiter.request, waiter.reuseKey);
        }
      });
}

// The two checks cover different changes: a newer load or picture setter raises imageRequest_,
// while setGifReuseKey() changes just the key and leaves the number alone.
void ImageView::deliverGif(const AnimatedImagePtr& image, quint64 request, const QString& reuseKey) {
  if (request != imageRequest_) return;                                 // the view was asked for something else since
  if (gifReuseKey_ != kNoReuseKey && gifReuseKey_ != reuseKey) return;  // the view was reused
  showGif(image);
}

// Replaces scaling and animation settings made earlier on the view. animates_ is written directly
// because applyImage() already restarts from frame 0 and schedules the next one.
void ImageView::showGif(const AnimatedImagePtr& image) {
  imageScaling_ = Scaling::ProportionallyDown;
  animates_ = true;
  applyImage(image);
}

}  // namespace foundation
