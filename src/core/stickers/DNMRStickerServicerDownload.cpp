// Fetching a set's pictures into the sticker folder: for every sticker (main and tab included)
// the still picture "<id>.png", and for animated kinds their own picture beside it ("<id>.json",
// "<id>.gif"). A picture already on disk is not fetched again. Each answer is written to a
// temporary file that replaces the name only when whole; a broken-off or oversized answer leaves
// nothing behind. Every answer is counted on the servicer's queue and announced, so the store can
// show the fetch's progress and its failure.
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/stickers/StickerLocation.h"

namespace {

using stickers::StickerLocation;

constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kPictureTimeoutMs = 60 * 1000;

struct Fetch {
  QUrl url;
  QString destination;
};

using Answered = std::function<void(bool arrived)>;

// `answered` runs once on the servicer's queue, after the picture is written (or not).
void fetchOne(const Fetch& fetch, const platform::DispatchQueue::Ptr& queue, Answered answered) {
  api::UrlSession::shared().perform([fetch, queue, answered](QNetworkAccessManager& manager) {
    QNetworkRequest request = api::UrlSession::makeRequest(fetch.url);
    request.setTransferTimeout(kPictureTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, queue, tooLarge, answered] {
      reply->deleteLater();
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (*tooLarge || status != 200 || reply->error() != QNetworkReply::NoError) {
        DLogWarn("stickerServicer picture fetch failed (HTTP %d, %@)", status, fetch.url.path());
        queue->async([answered] { answered(false); });
        return;
      }
      const QByteArray body = reply->readAll();
      // Disk work: on the servicer's queue, not the session's thread.
      queue->async([fetch, body, answered] {
        const bool written = StickerLocation::writeFile(fetch.destination, body);
        if (!written) DLogWarn("stickerServicer picture write failed %@", fetch.destination);
        answered(written);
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

}  // namespace

std::optional<DNMRStickerServicer::SetDownloadState> DNMRStickerServicer::downloadStateOf(qint64 stickerSetID) const {
  std::lock_guard lock(downloadMutex_);
  const auto found = setDownloads_.constFind(stickerSetID);
  if (found == setDownloads_.cend()) return std::nullopt;
  const SetDownload& held = *found;
  return SetDownloadState{held.done, held.total, held.failed > 0 && held.done + held.failed >= held.total};
}

void DNMRStickerServicer::postDownloadUpdate(qint64 stickerSetID) const {
  platform::NotificationCenter::defaultCenter().post(
      stickers::kSetDownloadUpdateNotification, {},
      QVariantMap{{QString::fromLatin1(stickers::kSetDownloadSetIdKey), stickerSetID}});
}

void DNMRStickerServicer::downloadStickerSetFiles(const StickerSetPtr& set) {
  if (!set || set->stickerSetID <= 0) return;
  QList<StickerPtr> all = set->stickers;
  if (set->main) all << set->main;
  if (set->tab) all << set->tab;
  QList<Fetch> fetches;
  for (const StickerPtr& sticker : all) {
    const QString still = sticker->filePath();
    if (still.isEmpty()) {
      DLogWarn("stickerServicer refused sticker ids of set %lld", static_cast<long long>(set->stickerSetID));
      continue;
    }
    StickerLocation::noteFileWork();
    if (!QFileInfo::exists(still)) fetches << Fetch{sticker->URL(), still};
    if (sticker->stickerType() == stickers::kStickerTypeLottie) {
      const QString json = StickerLocation::besideStill(still, "json");
      if (!QFileInfo::exists(json)) fetches << Fetch{sticker->lottieURL(), json};
    } else if (sticker->stickerType() == stickers::kStickerTypeCustomGif) {
      const QString gif = StickerLocation::besideStill(still, "gif");
      if (!QFileInfo::exists(gif)) fetches << Fetch{sticker->customGifURL(), gif};
    }
  }
  // A picture without an address (no file store host) can never arrive: it counts as failed.
  const qsizetype unreachable =
      std::count_if(fetches.cbegin(), fetches.cend(), [](const Fetch& f) { return f.url.isEmpty(); });
  const qint64 id = set->stickerSetID;
  quint64 generation = 0;
  {
    std::lock_guard lock(downloadMutex_);
    generation = ++nextDownloadGeneration_;
    setDownloads_.insert(id,
                         SetDownload{generation, 0, static_cast<int>(unreachable), static_cast<int>(fetches.size())});
  }
  postDownloadUpdate(id);
  std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  for (const Fetch& fetch : fetches) {
    if (fetch.url.isEmpty()) continue;
    fetchOne(fetch, queue_, [weak, id, generation](bool arrived) {
      if (const Ptr self = weak.lock()) self->onSetPictureAnswered(id, generation, arrived);
    });
  }
}

void DNMRStickerServicer::onSetPictureAnswered(qint64 stickerSetID, quint64 generation, bool arrived) {
  {
    std::lock_guard lock(downloadMutex_);
    const auto found = setDownloads_.find(stickerSetID);
    if (found == setDownloads_.end() || found->generation != generation) return;
    (arrived ? found->done : found->failed) += 1;
  }
  postDownloadUpdate(stickerSetID);
}
