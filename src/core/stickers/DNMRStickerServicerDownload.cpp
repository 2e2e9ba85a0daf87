// Fetching a set's pictures into the sticker folder: for every sticker (main and tab included)
// the still picture "<id>.png", and for animated kinds their own picture beside it ("<id>.json",
// "<id>.gif"). A picture already on disk is not fetched again. Each answer is written to a
// temporary file that replaces the name only when whole; a broken-off or oversized answer leaves
// nothing behind.
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kPictureTimeoutMs = 60 * 1000;

struct Fetch {
  QUrl url;
  QString destination;
};

bool writeWhole(const QString& destination, const QByteArray& body) {
  QSaveFile file(destination);
  return file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
}

void fetchOne(const Fetch& fetch, const platform::DispatchQueue::Ptr& queue) {
  api::UrlSession::shared().perform([fetch, queue](QNetworkAccessManager& manager) {
    QNetworkRequest request = api::UrlSession::makeRequest(fetch.url);
    request.setTransferTimeout(kPictureTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, queue, tooLarge] {
      reply->deleteLater();
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (*tooLarge || status != 200 || reply->error() != QNetworkReply::NoError) {
        DLogWarn("stickerServicer picture fetch failed (HTTP %d, %@)", status, fetch.url.path());
        return;
      }
      const QByteArray body = reply->readAll();
      // Disk work: on the servicer's queue, not the session's thread.
      queue->async([fetch, body] {
        if (!writeWhole(fetch.destination, body)) {
          DLogWarn("stickerServicer picture write failed %@", fetch.destination);
        }
      });
    });
    auto check = [reply, tooLarge](qint64 bytes) {
      if (bytes <= kMaxPictureBytes || *tooLarge) return;
      *tooLarge = true;
      reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid()) check(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [check](qint64 received, qint64) { check(received); });
  });
}

// The kind's own picture beside the still one: "<set folder>/<id>.json" or ".gif".
QString besideStill(const QString& stillPath, const char* ending) {
  QString path = stillPath;
  path.chop(4);  // ".png"
  return path + QLatin1String(ending);
}

}  // namespace

void DNMRStickerServicer::downloadStickerSetFiles(const StickerSetPtr& set) {
  if (!set || set->stickerSetID <= 0) return;
  QList<StickerPtr> all = set->stickers;
  if (set->main) all << set->main;
  if (set->tab) all << set->tab;
  QList<Fetch> fetches;
  for (const StickerPtr& sticker : all) {
    // filePath refuses (and logs) ids that are not plain.
    const QString still = sticker->filePath();
    if (still.isEmpty()) continue;
    if (!QFileInfo::exists(still)) fetches << Fetch{sticker->URL(), still};
    if (sticker->stickerType() == stickers::kStickerTypeLottie) {
      const QString json = besideStill(still, ".json");
      if (!QFileInfo::exists(json)) fetches << Fetch{sticker->lottieURL(), json};
    } else if (sticker->stickerType() == stickers::kStickerTypeCustomGif) {
      const QString gif = besideStill(still, ".gif");
      if (!QFileInfo::exists(gif)) fetches << Fetch{sticker->customGifURL(), gif};
    }
  }
  for (const Fetch& fetch : fetches) {
    if (!fetch.url.isEmpty()) fetchOne(fetch, queue_);
  }
}
