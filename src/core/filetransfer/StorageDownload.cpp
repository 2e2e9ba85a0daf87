/*
 * Fetches files from the storage hosts, running at most one GET per download key at a time. A
 * request is turned into a Location or checked against the configured hosts, entered in the shared
 * table of running downloads, and fetched on the network session's thread into a temporary file.
 * The result then moves to the global queue, where it becomes a code (1 for success, otherwise an
 * HTTP status or transport error) and goes to every waiter of the key. Avatars use the same fetch
 * but bypass the table. Cancelling removes the table entry first, so a late result finds nobody to
 * complete.
 */
#include "core/filetransfer/StorageDownload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <map>
#include <mutex>
#include <vector>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/LogMask.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Reachability.h"

namespace filetransfer {

namespace {

const QString kV2Suffix = QStringLiteral("@v2");

// What one GET gave: an HTTP status (0 without one), a transport failure code, the body.
struct FetchResult {
  int status = 0;
  // Set when the transfer itself failed, even if a status had already arrived. The body is then
  // withheld from callers.
  std::optional<qint64> transportError;
  QString errorText;
  std::optional<QByteArray> body;
};

using FetchProgress = std::function<void(qint64 written, qint64 expected)>;
using FetchDone = std::function<void(const FetchResult& result)>;

// Lets a running GET be aborted from any thread: the reply lives on the session's thread, so the
// abort is carried out there.
struct FetchHandle {
  // Guards `cancelled` only. `reply` needs no lock because it stays on one thread.
  std::mutex lock;
  bool cancelled = false;
  QPointer<QNetworkReply> reply;  // touched on the session's thread only

  bool isCancelled() {
    std::lock_guard<std::mutex> locker(lock);
    return cancelled;
  }
  // Takes its own shared pointer so that the queued abort keeps the handle alive until it runs.
  // The flag is set before the abort is queued: a GET that has not started sees the flag, and one
  // that has is reached by the abort.
  void cancel(const std::shared_ptr<FetchHandle>& self) {
    {
      std::lock_guard<std::mutex> locker(lock);
      cancelled = true;
    }
    api::UrlSession::shared().perform([self](QNetworkAccessManager&) {
      // The QPointer turns null once the reply is deleted, so a cancel that comes after the end
      // does nothing.
      if (self->reply) self->reply->abort();
    });
  }
};

// The key as URL path segments under a folder; null when it is no clean relative path.
QString keyPath(const QString& key) {
  if (key.isEmpty()) return QString();
  QStringList encoded;
  for (const QString& segment : key.split(QLatin1Char('/'))) {
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) return QString();
    for (const QChar c : segment)
      if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\')) return QString();
    encoded.append(api::url::pathSegment(segment));
  }
  return encoded.join(QLatin1Char('/'));
}

// Fails only on a bad key. An empty domain still gives a Location, and callers test for that
// separately because it is reported with another code.
std::optional<StorageDownload::Location> locationIn(const QString& domain, const QString& folder, const QString& key,
                                                    StorageDownload::Store store) {
  const QString path = keyPath(key);
  if (path.isNull()) return std::nullopt;
  StorageDownload::Location location;
  location.domain = domain;
  location.store = store;
  location.url = QUrl(api::url::httpsUrl(domain, QLatin1Char('/') + folder + QLatin1Char('/') + path));
  return location;
}

// Separates "no usable answer" from "an answer that says no". A 404 arrives as Qt's error 203 with
// a status, so it is no transport failure and the caller sees 404. A connection closed midway
// through a 200 body is error 1 to 199, so it is one despite its status.
bool isTransportFailure(QNetworkReply::NetworkError error, int status) {
  if (error == QNetworkReply::NoError) return false;
  // Errors 201 to 499 describe an HTTP answer the server did give.
  return status == 0 || int(error) < 200 || int(error) >= 500;
}

// The body's temporary file of one GET (none when it cannot be made) and its idle time-out.
struct FetchState {
  QString path;
  std::unique_ptr<QSaveFile> file;
  bool timedOut = false;
};

std::shared_ptr<FetchState> fetchState() {
  auto state = std::make_shared<FetchState>();
  // A fresh UUID per GET keeps parallel downloads from writing to the same temporary file.
  const QString name = QStringLiteral("download_transfer_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
  state->path = DNMRMediaFileManager::getTempPathForFileName(name);
  if (!state->path.isEmpty()) {
    state->file = std::make_unique<QSaveFile>(state->path);
    // Without an open file the GET still runs, but its result has no body.
    if (!state->file->open(QIODevice::WriteOnly)) state->file.reset();
  }
  return state;
}

// What the finished GET gave; the body is read back from its file, which then goes.
FetchResult finishedFetch(QNetworkReply* reply, FetchState& state) {
  FetchResult result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Tested first because the time-out ends the GET through abort(), which Qt would otherwise
  // report as a cancelled operation.
  if (state.timedOut) {
    result.transportError = platform::urlerror::kTimedOut;
    result.errorText = QStringLiteral("The request timed out.");
  } else if (isTransportFailure(reply->error(), result.status)) {
    result.transportError = api::UrlSession::urlErrorCode(reply->error());
    result.errorText = reply->errorString();
  }
  if (state.file) {
    const QByteArray rest = reply->readAll();
    state.file->write(rest);
    // QSaveFile puts the file at its path only on commit, so reading it back has to wait for that.
    // Commit fails after a short write or cancelWriting, and the body then stays empty instead of
    // being cut short.
    if (!result.transportError && state.file->commit()) {
      QFile saved(state.path);
      if (saved.open(QIODevice::ReadOnly)) result.body = saved.readAll();
      saved.close();
      QFile::remove(state.path);
    } else {
      state.file->cancelWriting();
      state.file->commit();  // only discards the unfinished copy
    }
    state.file.reset();
  }
  return result;
}

// One GET on the process's network session, the body written to a temporary file we name.
void fetch(const QUrl& url, FetchProgress progress, FetchDone done,
           std::shared_ptr<FetchHandle> handle = std::make_shared<FetchHandle>()) {
  // The whole set-up runs on the session's thread, where the reply must be created and used.
  // `done` is called on that thread too, so it should hand its work on quickly.
  api::UrlSession::shared().perform([url, progress, done, handle](QNetworkAccessManager& manager) {
    {
      std::lock_guard<std::mutex> locker(handle->lock);
      if (handle->cancelled) {
        FetchResult result;
        result.transportError = platform::urlerror::kCancelled;
        result.errorText = QStringLiteral("cancelled");
        // The handle's lock is held during this call, so `done` must not call isCancelled or
        // cancel directly. The callers here pass the result to the global queue first.
        done(result);
        return;
      }
    }
    // Being offline is reported at once with its own code, without waiting for a connection
    // attempt to fail.
    if (!platform::Reachability::instance().isReachable()) {
      FetchResult result;
      result.transportError = platform::urlerror::kNotConnectedToInternet;
      result.errorText = QStringLiteral("The Internet connection appears to be offline.");
      done(result);
      return;
    }
    QNetworkRequest request = api::UrlSession::makeRequest(url);
    // A redirect could lead anywhere; the store's hosts answer directly.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    // The body goes to its file as it comes: the reply holds at most this much of it, so a large
    // download never piles up in small blocks the allocator keeps after they are freed.
    reply->setReadBufferSize(StorageDownload::kReadBufferBytes);
    handle->reply = reply;
    const std::shared_ptr<FetchState> state = fetchState();

    // The timer is a child of the reply and is deleted with it. Each sign of progress restarts it,
    // so it limits the silence between two pieces and not the length of the whole download.
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(StorageDownload::kIdleTimeoutSeconds * 1000);
    QObject::connect(idle, &QTimer::timeout, reply, [state, reply] {
      // The flag has to be set before abort(), because aborting emits finished and finishedFetch
      // reads the flag there.
      state->timedOut = true;
      reply->abort();
    });
    idle->start();

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, idle] {
      idle->start();
      // The reply is drained even when there is no file to write to. With a limited read buffer,
      // unread data would hold up the transfer.
      const QByteArray chunk = reply->readAll();
      // After a short write the copy is given up for good: the GET runs on, but commit will refuse
      // the file.
      if (state->file && state->file->write(chunk) != chunk.size()) state->file->cancelWriting();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [idle, progress](qint64 written, qint64 expected) {
      idle->start();
      if (progress) progress(written, expected);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply, idle, done] {
      // Stopped first so that the time-out cannot fire on a reply that has already finished.
      idle->stop();
      const FetchResult result = finishedFetch(reply, *state);
      reply->deleteLater();
      done(result);
    });
  });
}

struct Waiter {
  StorageDownload::Progress progress;
  StorageDownload::Completion completion;
};

struct Entry {
  quint64 id = 0;  // tells a download from a later one of the same key
  std::shared_ptr<FetchHandle> handle;
  std::vector<Waiter> waiters;
};

}  // namespace

// Shared by the StorageDownload and the callbacks of its running GETs, so it outlives whichever
// goes first. Callbacks to waiters are made with the lock released, which lets them call back into
// StorageDownload.
struct StorageDownload::Private {
  mutable std::mutex lock;
  std::map<QString, Entry> downloading;
  quint64 lastId = 0;

  // Enters the waiter; answers the new download's id when none of the key was under way (the
  // caller starts it with `handle`), else 0.
  quint64 enter(const QString& key, Waiter waiter, const std::shared_ptr<FetchHandle>& handle) {
    std::lock_guard<std::mutex> locker(lock);
    auto it = downloading.find(key);
    if (it != downloading.end()) {
      it->second.waiters.push_back(std::move(waiter));
      return 0;
    }
    Entry& entry = downloading[key];
    // Ids start at 1, which leaves 0 free to mean "joined a running download".
    entry.id = ++lastId;
    entry.handle = handle;
    entry.waiters.push_back(std::move(waiter));
    return entry.id;
  }

  // Forgets the key's download and answers its waiters and handle (none when none ran).
  std::optional<Entry> take(const QString& key) {
    std::lock_guard<std::mutex> locker(lock);
    auto it = downloading.find(key);
    if (it == downloading.end()) return std::nullopt;
    // The entry is moved out before the erase, and the caller then owns the waiters and the
    // handle.
    Entry entry = std::move(it->second);
    downloading.erase(it);
    return entry;
  }

  // The targets are copied under the lock and called on the main queue without it. Completions run
  // on the global queue, so a progress call already queued may still arrive after its download has
  // completed.
  void reportProgress(const QString& key, qint64 written, qint64 expected) {
    std::vector<Progress> targets;
    {
      std::lock_guard<std::mutex> locker(lock);
      auto it = downloading.find(key);
      if (it == downloading.end()) return;
      for (const Waiter& waiter : it->second.waiters)
        if (waiter.progress) targets.push_back(waiter.progress);
    }
    if (targets.empty()) return;
    platform::DispatchQueue::main()->async([targets, written, expected] {
      for (const Progress& progress : targets) progress(written, expected);
    });
  }

  // Completes every waiter once; the key stays entered until the last of them (including any
  // that arrived while the others ran) has been completed.
  // A download that was cancelled (or replaced by a later one of the key) completes nobody.
  void finish(const QString& key, quint64 id, const std::optional<QByteArray>& data, qint64 code,
              const QString& errorText) {
    size_t done = 0;
    for (;;) {
      std::vector<Waiter> batch;
      {
        std::lock_guard<std::mutex> locker(lock);
        auto it = downloading.find(key);
        // The id guards against a cancelled key that was requested again: if download 1 was taken
        // out and download 2 entered, the late result of 1 must not reach the waiters of 2.
        if (it == downloading.end() || it->second.id != id) return;
        std::vector<Waiter>& waiters = it->second.waiters;
        if (done >= waiters.size()) {
          downloading.erase(it);
          return;
        }
        // Copied because the vector may grow, and move in memory, once the lock is released.
        batch.assign(waiters.begin() + qsizetype(done), waiters.end());
        done = waiters.size();
      }
      for (const Waiter& waiter : batch)
        if (waiter.completion) waiter.completion(data, code, errorText);
    }
  }
};

StorageDownload::StorageDownload() : d_(std::make_shared<Private>()) {}

// Running GETs are not cancelled here. They hold the shared state themselves and still complete
// their waiters.
StorageDownload::~StorageDownload() = default;

// The suffix picks the store: "abc@v2" becomes /file/abc on the v2 host, while "abc" goes whole
// under the first-generation folder on the other host. A key that is nothing but the suffix leaves
// an empty path and gives no location.
std::optional<StorageDownload::Location> StorageDownload::locationForKey(const QString& key) {
  api::DomainConfig& config = api::DomainConfig::instance();
  if (key.endsWith(kV2Suffix)) {
    QString bare = key;
    bare.remove(kV2Suffix);
    return locationIn(config.awsS3ServerV2Domain(), QStringLiteral("file"), bare, Store::V2);
  }
  return locationIn(config.awsS3ServerDomain(), QString::fromLatin1(kFirstGenerationFolder), key,
                    Store::FirstGeneration);
}

// Puts the key directly under the host, without a folder, and strips no suffix.
std::optional<StorageDownload::Location> StorageDownload::v2RootLocation(const QString& key) {
  const QString path = keyPath(key);
  if (path.isNull()) return std::nullopt;
  Location location;
  location.domain = api::DomainConfig::instance().awsS3ServerV2Domain();
  location.store = Store::V2;
  location.url = QUrl(api::url::httpsUrl(location.domain, QLatin1Char('/') + path));
  return location;
}

std::optional<StorageDownload::Location> StorageDownload::userPhotoLocation(const QString& key) {
  return locationIn(api::DomainConfig::instance().awsS3ServerDomain(), QString::fromLatin1(kUserPhotoFolder), key,
                    Store::FirstGeneration);
}

std::optional<StorageDownload::Location> StorageDownload::chatroomPhotoLocation(const QString& key) {
  return locationIn(api::DomainConfig::instance().awsS3ServerDomain(), QString::fromLatin1(kChatroomPhotoFolder), key,
                    Store::FirstGeneration);
}

// Accepts an https URL only when its host and port both match one configured entry; a longer host
// name that merely ends in the entry does not match.
bool StorageDownload::isStorageURL(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() || url.host().isEmpty())
    return false;
  bool ok = false;
  const int defaultPort = api::url::servicePort().toInt(&ok);
  // A URL without a port counts as 443, but an entry without one takes the service port when that
  // is a number. With a service port of 9000, a URL without a port matches only an entry that
  // names 443 itself.
  const int port = url.port(443);
  api::DomainConfig& config = api::DomainConfig::instance();
  for (const QStringList& hosts : {config.awsS3ServerDomains(), config.awsS3ServerV2Domains(),
                                   config.awsS3ServerPeristenceDomains(), config.awsS3PostDomains()}) {
    for (const QString& entry : hosts) {
      const QUrl allowed(QStringLiteral("https://") + entry);
      if (!allowed.isValid() || allowed.host().isEmpty()) continue;
      const int allowedPort = allowed.port(ok ? defaultPort : 443);
      if (allowed.host().compare(url.host(), Qt::CaseInsensitive) == 0 && allowedPort == port) return true;
    }
  }
  return false;
}

// The key serves as its own download key, so checkKeyIsDownloading and cancelDownload find this
// download under the same text.
void StorageDownload::getFileByKey(const QString& key, Progress progress, Completion completion) {
  downloadFileFromS3WithKey(key, key, std::move(progress), std::move(completion));
}

namespace {

// A refusal is also delivered on the global queue, like a real result, so the completion does not
// run inside the caller's own call.
void completeLater(const StorageDownload::Completion& completion, qint64 code, const QString& text) {
  if (!completion) return;
  platform::DispatchQueue::global()->async([completion, code, text] { completion(std::nullopt, code, text); });
}

void switchAway(StorageDownload::Store store, const QString& domain) {
  if (store == StorageDownload::Store::V2)
    api::DomainConfig::instance().switchS3V2Domain(domain);
  else
    api::DomainConfig::instance().switchS3Domain(domain);
}

}  // namespace

// `key` decides what is fetched, `downloadKey` who shares it. Two requests with the same download
// key share the first one's GET even if their keys differ, and one key under two download keys is
// fetched twice. All refusals come before the entry is made, so they leave nothing in the table.
void StorageDownload::downloadFileFromS3WithKey(const QString& key, const QString& downloadKey, Progress progress,
                                                Completion completion) {
  if (key.isEmpty() || downloadKey.isEmpty()) {
    DLogError("%s error: s3 key is nil", __func__);
    completeLater(completion, kRefusedCode, QStringLiteral("no key"));
    return;
  }
  const std::optional<Location> location = locationForKey(key);
  if (!location) {
    DLogError("%s error: s3 key is not a storage key", __func__);
    completeLater(completion, kRefusedCode, QStringLiteral("not a storage key"));
    return;
  }
  if (location->domain.isEmpty()) {
    DLogError("%s error: the file store has no host", __func__);
    completeLater(completion, kNoHostCode, QStringLiteral("no storage host"));
    return;
  }
  std::shared_ptr<Private> d = d_;
  auto handle = std::make_shared<FetchHandle>();
  const quint64 id = d->enter(downloadKey, {std::move(progress), std::move(completion)}, handle);
  if (id == 0) return;  // joins the running one
  // The location is kept with the GET so that a later failure switches away from the host actually
  // used, even if the configured one has changed since.
  const Location where = *location;
  fetch(
      where.url,
      [d, downloadKey](qint64 written, qint64 expected) { d->reportProgress(downloadKey, written, expected); },
      [d, downloadKey, id, where, handle](const FetchResult& result) {
        // Leaves the session's thread before the waiters run, so slow completions do not hold up
        // other transfers.
        platform::DispatchQueue::global()->async([d, downloadKey, id, where, handle, result] {
          // A status of 200 with a clean transfer becomes 1, and a 404 stays 404. When a transport
          // error is present it replaces the status, except for a 403, which is kept because
          // callers act on it.
          qint64 code = result.status == 200 && !result.transportError ? 1 : result.status;
          if (result.status == 403) {
            DLogWarn("TRACE_S3 receive 403 URL:%@", api::logmask::url(where.url.toString()));
          } else if (result.transportError) {
            code = *result.transportError;
          }
          if (code != 1) {
            DLogError("%s error:%@ statuscode = %ld", "downloadFileFromS3WithKey", result.errorText, code);
            // A download we cancelled says nothing about the host.
            if (!handle->isCancelled() && api::DomainConfig::isStateNeedSwitchDomain(code))
              switchAway(where.store, where.domain);
          }
          d->finish(downloadKey, id, result.transportError ? std::nullopt : result.body, code, result.errorText);
        });
      },
      handle);
}

// The URL text itself is the download key, so a cancel has to pass exactly the same text. Unlike a
// download by key, a failure here does not switch the host, since the caller chose it.
void StorageDownload::downloadFileFromURL(const QString& urlText, Progress progress, Completion completion) {
  const QUrl url(urlText, QUrl::StrictMode);
  if (urlText.isEmpty() || !isStorageURL(url)) {
    DLogError("%s refused: not a storage URL", __func__);
    completeLater(completion, kRefusedCode, QStringLiteral("not a storage URL"));
    return;
  }
  std::shared_ptr<Private> d = d_;
  auto handle = std::make_shared<FetchHandle>();
  const quint64 id = d->enter(urlText, {std::move(progress), std::move(completion)}, handle);
  if (id == 0) return;
  fetch(
      url, [d, urlText](qint64 written, qint64 expected) { d->reportProgress(urlText, written, expected); },
      [d, urlText, id](const FetchResult& result) {
        platform::DispatchQueue::global()->async([d, urlText, id, result] {
          qint64 code = result.status == 200 ? 1 : result.status;
          if (result.transportError) {
            code = *result.transportError;
            DLogError("%s error:%@ statuscode = %d", "downloadFileFromURL", result.errorText, code);
          }
          d->finish(urlText, id, result.transportError ? std::nullopt : result.body, code, result.errorText);
        });
      },
      handle);
}

namespace {

// Nothing is entered in the table: two requests for one avatar make two GETs, and neither shows up
// in checkKeyIsDownloading or can be stopped by cancelDownload. A failure can still move the store
// to another host.
void downloadAvatar(const std::optional<StorageDownload::Location>& location, const char* caller,
                    StorageDownload::Completion completion) {
  if (!location || location->domain.isEmpty()) {
    DLogError("%s error: no avatar location", caller);
    // A key that gives no location is refused, while a good key without a configured host gets the
    // no-host code.
    completeLater(completion, location ? StorageDownload::kNoHostCode : StorageDownload::kRefusedCode,
                  QStringLiteral("no avatar location"));
    return;
  }
  const StorageDownload::Location where = *location;
  const QString function = QString::fromLatin1(caller);
  fetch(where.url, nullptr, [where, function, completion](const FetchResult& result) {
    platform::DispatchQueue::global()->async([where, function, completion, result] {
      qint64 code = result.status == 200 ? 1 : result.status;
      if (result.transportError) code = *result.transportError;
      if (code != 1) {
        DLogError("%@ error:%@ statuscode = %ld", function, result.errorText, code);
        if (api::DomainConfig::isStateNeedSwitchDomain(code)) switchAway(where.store, where.domain);
      }
      if (completion) completion(result.transportError ? std::nullopt : result.body, code, result.errorText);
    });
  });
}

}  // namespace

void StorageDownload::downloadUserPhotoFromS3WithKey(const QString& key, Completion completion) {
  downloadAvatar(userPhotoLocation(key), __func__, std::move(completion));
}

void StorageDownload::downloadChatroomPhotoFromS3WithKey(const QString& key, Completion completion) {
  downloadAvatar(chatroomPhotoLocation(key), __func__, std::move(completion));
}

// Ends the download for everyone who joined the key, not just for the caller. The entry is taken
// out before the abort, so the key is free for a new download at once and the aborted GET's own
// result is dropped in finish.
void StorageDownload::cancelDownload(const QString& downloadKey) {
  std::optional<Entry> entry = d_->take(downloadKey);
  if (!entry) return;
  if (entry->handle) entry->handle->cancel(entry->handle);
  std::vector<Waiter> waiters = std::move(entry->waiters);
  platform::DispatchQueue::global()->async([waiters] {
    for (const Waiter& waiter : waiters)
      if (waiter.completion) waiter.completion(std::nullopt, kCancelledCode, QStringLiteral("cancelled"));
  });
}

// Stays true while finish is still completing waiters, because the key leaves the table only after
// the last of them.
bool StorageDownload::checkKeyIsDownloading(const QString& downloadKey) const {
  std::lock_guard<std::mutex> locker(d_->lock);
  return d_->downloading.count(downloadKey) > 0;
}

}  // namespace filetransfer
