/*
 * Fetches picture bytes, has them decoded and keeps decoded pictures in a cache bounded by cost.
 * loadAnimatedPicture builds on fetchBytes, which picks between a local file, a refusal, the test
 * hook and the network. Each of these hands its result to deliver, so a caller has one completion
 * path, and failure is an empty array. The loaders do not touch the cache: looking up and storing
 * are left to the caller.
 */
#include "ui/cells/RowPictures.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/OffGuiThread.h"

namespace cells {

AnimatedPictureCache& AnimatedPictureCache::shared() {
  static AnimatedPictureCache cache;
  return cache;
}

AnimatedPictureCache::AnimatedPictureCache() {
  // QCache counts costs in ints: kilobytes keep the budget in range.
  cache_.setMaxCost(static_cast<int>(kMaxCost / 1024));
}

foundation::AnimatedPicturePtr AnimatedPictureCache::objectForKey(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  const foundation::AnimatedPicturePtr* found = cache_.object(key);
  return found ? *found : nullptr;
}

void AnimatedPictureCache::setObject(const foundation::AnimatedPicturePtr& picture, const QString& key, qint64 cost) {
  if (!picture || key.isEmpty()) return;
  // Rounded up with a minimum of 1, so no entry is free: 0 bytes cost 1, 1500 bytes cost 2.
  const int kilobytes = static_cast<int>(std::max<qint64>(1, (cost + 1023) / 1024));
  // QCache owns the heap-allocated pointer. It deletes it on eviction, on replacement under the
  // same key, or at once when the cost exceeds the budget.
  cache_.insert(key, new foundation::AnimatedPicturePtr(picture), kilobytes);
}

void AnimatedPictureCache::clear() {
  cache_.clear();
}

namespace rowpictures {
namespace {

constexpr int kTransferTimeoutMs = 60'000;

// An empty function means that the real network is used.
RemoteFetch& remoteFetchOverride() {
  static RemoteFetch fetch;
  return fetch;
}

void deliver(BytesDone done, QByteArray bytes) {
  // Queued even when the caller is already on the main queue, so `done` never runs before
  // fetchBytes has returned.
  platform::DispatchQueue::main()->async([done = std::move(done), bytes = std::move(bytes)] { done(bytes); });
}

void fetchRemote(const QUrl& url, const AddressRule& redirectRule, BytesDone done) {
  api::UrlSession::shared().perform([url, redirectRule, done](QNetworkAccessManager& manager) {
    QNetworkRequest request = api::UrlSession::makeRequest(url);
    // Under this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // gives the rule its say before the new address is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A stalled picture ends as a failure instead of holding its row's load for ever.
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, redirectRule](const QUrl& to) {
      // An empty rule refuses every redirect. The abort still leads to finished, which reports the
      // failure.
      if (redirectRule && redirectRule(to)) {
        Q_EMIT reply->redirectAllowed();
      } else {
        DLogWarn("picture fetch: a redirect to another host was refused");
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
      // Counts what has arrived, so an oversized body is stopped during the transfer without
      // relying on an announced length.
      if (received > kMaxBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
      // The reply is still emitting this signal, so its deletion has to wait for the event loop.
      reply->deleteLater();
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (reply->error() != QNetworkReply::NoError || status != 200) {
        DLogInfo("picture fetch failed: error %d, status %d", static_cast<int>(reply->error()), status);
        deliver(done, QByteArray());
        return;
      }
      QByteArray body = reply->readAll();
      // A body of exactly kMaxBytes passes.
      deliver(done, body.size() > kMaxBytes ? QByteArray() : body);
    });
  });
}

}  // namespace

void setRemoteFetchForTesting(RemoteFetch fetch) {
  remoteFetchOverride() = std::move(fetch);
}

AddressRule sameHost(const QUrl& url) {
  const QString host = url.host();
  // The host is captured by value, so the rule may outlive `url`. A subdomain counts as another
  // host.
  return [host](const QUrl& to) { return to.scheme() == QLatin1String("https") && to.host() == host; };
}

void fetchBytes(const QUrl& url, const AddressRule& redirectRule, BytesDone done) {
  if (!done) return;
  if (url.isLocalFile()) {
    const QString path = url.toLocalFile();
    platform::DispatchQueue::global()->async([path, done] {
      QFile file(path);
      QByteArray bytes;
      // A missing file has size 0 and passes the size check, then fails to open; the array stays
      // empty, just as for an empty file.
      if (file.size() <= kMaxBytes && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
      deliver(done, bytes);
    });
    return;
  }
  if (url.scheme() != QLatin1String("https")) {
    deliver(done, QByteArray());
    return;
  }
  if (const RemoteFetch& fetch = remoteFetchOverride()) {
    // The hook's result goes through deliver too, so tests see the same asynchronous order as with
    // the network.
    fetch(url, [done](const QByteArray& bytes) { deliver(done, bytes); });
    return;
  }
  fetchRemote(url, redirectRule, std::move(done));
}

void loadAnimatedPicture(const QUrl& url, PictureFormat format, const AddressRule& redirectRule, PictureDone done) {
  if (!done) return;
  fetchBytes(url, redirectRule, [format, done](const QByteArray& bytes) {
    // Nothing to decode: the failure is reported at once, already on the main queue.
    if (bytes.isEmpty()) return done(nullptr, bytes);
    // Decoding reads the whole header and first frame: off the GUI thread.
    foundation::runOffGuiThread(
        [format, bytes] {
          return format == PictureFormat::Lottie ? foundation::AnimatedPicture::fromLottieData(bytes)
                                                 : foundation::AnimatedPicture::fromData(bytes);
        },
        [done, bytes](const foundation::AnimatedPicturePtr& picture) { done(picture, bytes); });
  });
}

}  // namespace rowpictures
}  // namespace cells
