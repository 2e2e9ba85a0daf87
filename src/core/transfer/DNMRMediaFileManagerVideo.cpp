// Video reading and MP4 export of DNMRMediaFileManager (the GStreamer work is in GstMedia.cpp and
// GstVideoExport.cpp).
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "core/transfer/GstMedia.h"
#include "core/transfer/GstVideoExport.h"

namespace {

constexpr int kVideoMaxResizeLength = 1280;

using foundation::kTypeFile;
using foundation::kTypeImage;
using foundation::kTypeVideo;

const char* const kOutputTimeFormat = "yyyy-MM-dd-HH:mm:ss";
constexpr int kMaxOutputsPerSecond = 1000;

// H.264 in 4:2:0 needs even sides.
int evenSide(double side) {
  // Rounds to the nearest even number: 405 gives 202.5, then 203, then 406. The floor of 2 keeps a
  // very short side from becoming 0.
  return std::max(2, qRound(side / 2.0) * 2);
}

void logResizeSize(const QString& outputPath) {
  DLogDebug("resize size : %@",
            DNMRMediaFileManager::getfileSizeString(static_cast<double>(QFileInfo(outputPath).size())));
}

// The reserved path may be null. The export is still created then, and its run fails on the empty
// path, so the caller hears of it through the normal completion.
std::shared_ptr<GstVideoExport> newExport(const QUrl& source, VideoExportSession::Progress progress) {
  const QString output = DNMRMediaFileManager::reserveExportOutputPath(LoginManager::instance().loginAccountName(),
                                                                       QDateTime::currentDateTime());
  return std::make_shared<GstVideoExport>(source, output, std::move(progress));
}

}  // namespace

int DNMRMediaFileManager::videoMaxResizeLength() {
  return kVideoMaxResizeLength;
}

// Works on the size as shown, so the sides are swapped before the bound is applied. 1920x1080 with
// a quarter turn becomes 1080x1920, gets the factor 1280 / 1920 and ends as 720x1280. Smaller
// videos are not enlarged, apart from an odd side that rounds up by one.
QSize DNMRMediaFileManager::boundedVideoSize(const QSize& naturalSize, bool quarterTurned) {
  if (naturalSize.isEmpty()) return QSize(0, 0);
  double width = naturalSize.width();
  double height = naturalSize.height();
  if (quarterTurned) std::swap(width, height);
  const double longest = std::max(width, height);
  if (longest > kVideoMaxResizeLength) {
    const double factor = kVideoMaxResizeLength / longest;
    width *= factor;
    height *= factor;
  }
  return QSize(evenSide(width), evenSide(height));
}

QSize DNMRMediaFileManager::videoDisplaySize(const QUrl& videoURL) {
  const gstmedia::MediaInfo info = gstmedia::probe(videoURL);
  if (!info.hasVideo) return QSize(0, 0);
  return boundedVideoSize(info.videoSize, gstmedia::swapsSides(info.orientation));
}

QImage DNMRMediaFileManager::thumbnailImageFromURL(const QUrl& videoURL) {
  // A position above zero makes frameAt seek, here to about 16.7 ms, instead of taking the first
  // prerolled frame.
  return gstmedia::frameAt(videoURL, GST_SECOND / 60);
}

qint64 DNMRMediaFileManager::durationFromURL(const QUrl& mediaURL) {
  const gstmedia::MediaInfo info = gstmedia::probe(mediaURL);
  // Whole seconds, rounded down: 1.9 s gives 1. An unknown duration is -1 in MediaInfo and becomes
  // 0 here.
  return info.durationNs > 0 ? info.durationNs / static_cast<qint64>(GST_SECOND) : 0;
}

quint64 DNMRMediaFileManager::fileSizrFromPath(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.exists() ? static_cast<quint64>(info.size()) : 0;
}

std::optional<int> DNMRMediaFileManager::fileTypeWithURL(const QUrl& fileURL) {
  if (!fileURL.isLocalFile() || !QFileInfo(fileURL.toLocalFile()).isFile()) {
    DLogError("fileTypeWithURL - error:%@", QStringLiteral("no readable local file"));
    return std::nullopt;
  }
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileURL.toLocalFile());
  if (!type.isValid()) {
    DLogError("fileTypeWithURL - error:%@", QStringLiteral("unknown type"));
    return std::nullopt;
  }
  if (type.name().startsWith(QLatin1String("video/"))) return kTypeVideo;
  for (const char* picture : {"image/jpeg", "image/png", "image/bmp", "image/tiff"}) {
    // inherits also accepts types derived from the listed one. A picture of another type falls
    // through to kTypeFile.
    if (type.inherits(QLatin1String(picture))) return kTypeImage;
  }
  return kTypeFile;
}

bool DNMRMediaFileManager::isVideoPortrait(const QUrl& videoURL) {
  const gstmedia::MediaInfo info = gstmedia::probe(videoURL);
  // Decided by the orientation tag alone; the stored width and height are not compared.
  return info.hasVideo && gstmedia::isQuarterTurn(info.orientation);
}

// On success an empty file stays behind under the returned name. Whoever takes the path has to
// fill or remove it; GstVideoExport removes it when the export fails.
QString DNMRMediaFileManager::reserveExportOutputPath(const QString& accountName, const QDateTime& time) {
  const QString stamp = time.toString(QLatin1String(kOutputTimeFormat));
  // Creating the file only when it is not there yet claims the name, also against another
  // process; a name already claimed moves on to the next number.
  for (int number = 1; number <= kMaxOutputsPerSecond; ++number) {
    // The first name has no suffix, the second ends in "-2" and the last in "-1000".
    const QString name = number == 1 ? stamp : stamp + QStringLiteral("-%1").arg(number);
    const QString path = getFilePathByFileName(name, accountName);
    if (path.isNull()) return QString();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
    // A failed open has two meanings. If the file exists, the name is taken and the loop goes on;
    // if not, the folder cannot be written and further numbers would fail as well.
    if (!QFileInfo::exists(path)) {
      DLogError("video export output cannot be created: %@", file.errorString());
      return QString();
    }
  }
  DLogError("video export output: every name of this second is taken");
  return QString();
}

// The exports are started together and the completion is called once, by the one that ends last.
// Results are in order of finishing, not of the input, and a failed video is left out, so callers
// cannot match them by index. Entry i of the data does belong to entry i of the URLs.
void DNMRMediaFileManager::compressVideoWithAssets(const QList<QUrl>& videoUrls, CompressCompletion completion) {
  if (videoUrls.isEmpty()) {
    if (completion) completion({}, {});
    return;
  }
  struct Results {
    std::mutex mutex;
    QList<QByteArray> data;
    QList<QUrl> urls;
    qsizetype remaining = 0;
    CompressCompletion completion;
  };
  auto results = std::make_shared<Results>();
  // The full count is set before the first start, because an export may finish while the loop is
  // still starting others.
  results->remaining = videoUrls.size();
  results->completion = std::move(completion);
  for (const QUrl& url : videoUrls) {
    auto exporter = newExport(url, nullptr);
    const QString output = exporter->outputPath();
    exporter->start([results, output](bool completed) {
      std::optional<QByteArray> data;
      if (completed) {
        QFile file(output);
        // An output that cannot be opened leaves data empty and is skipped like a failed export,
        // but it still counts down below.
        if (file.open(QIODevice::ReadOnly)) data = file.readAll();
        logResizeSize(output);
      }
      QList<QByteArray> allData;
      QList<QUrl> allUrls;
      {
        std::lock_guard<std::mutex> lock(results->mutex);
        if (data) {
          results->data.append(*data);
          results->urls.append(QUrl::fromLocalFile(output));
        }
        // Countdown and appends share the lock, so exactly one callback sees zero, and by then
        // every result is in. The lists are copied out so that the completion runs without holding
        // the mutex.
        if (--results->remaining > 0) return;
        allData = results->data;
        allUrls = results->urls;
      }
      if (results->completion) results->completion(allData, allUrls);
    });
  }
}

// A null return means nothing was started and the completion will not be called. Otherwise the
// returned session can be used to cancel; dropping it does not stop the export, whose task holds
// its own reference.
VideoExportSession::Ptr DNMRMediaFileManager::convertVideoToMP4(const QUrl& videoURL, const QString& path,
                                                                VideoExportSession::Progress progress,
                                                                VideoExportSession::Completion completion) {
  if (videoURL.isEmpty()) {
    DLogError("Conver video to mp4 fail! videoURL is nil");
    return nullptr;
  }
  if (path.isEmpty()) {
    DLogError("Conver video to mp4 fail! path is nil");
    return nullptr;
  }
  auto exporter = newExport(videoURL, std::move(progress));
  const QString output = exporter->outputPath();
  exporter->start([output, path, completion = std::move(completion)](bool completed) {
    bool written = false;
    if (completed) {
      logResizeSize(output);
      // The working output becomes the destination; on the same disk this is a rename.
      written = QFile::rename(output, path);
      // QFile::rename does not overwrite, so an existing destination also ends here. The finished
      // working file is then deleted, since the export itself cleans up only after its own
      // failure.
      if (!written) {
        DLogError("%s copy file error", "convertVideoToMP4");
        QFile::remove(output);
      }
    }
    if (completion) completion(written);
  });
  return exporter;
}
