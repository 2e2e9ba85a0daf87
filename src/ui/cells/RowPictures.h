#pragma once
// The pictures that rows load from an address (GIF messages, stickers): fetching their bytes
// without blocking the GUI thread, decoding them off it, and the bounded in-memory cache of
// animated pictures under their address strings, so that a row scrolled back into view shows its
// picture without reading it again. Still pictures use the media file manager's image cache.
//
// https addresses are fetched on the shared URL session (a redirect is followed only while the
// caller's rule accepts the new address; bodies over kMaxBytes are dropped); file addresses are
// read on the global queue. Completions run on the GUI thread.
#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

#include "ui/foundation/AnimatedPicture.h"

namespace cells {

class AnimatedPictureCache {
 public:
  // Held bytes of the pictures' sources, at most.
  static constexpr qint64 kMaxCost = 48LL * 1024 * 1024;

  // The cache the rows share (GUI thread).
  static AnimatedPictureCache& shared();

  // Null on a miss.
  foundation::AnimatedPicturePtr objectForKey(const QString& key) const;
  // `cost`: the bytes the picture was made from; a picture above the whole budget is not kept.
  void setObject(const foundation::AnimatedPicturePtr& picture, const QString& key, qint64 cost);
  void clear();
  qsizetype count() const { return cache_.count(); }
  qint64 totalCost() const { return cache_.totalCost(); }

 private:
  AnimatedPictureCache();
  mutable QCache<QString, foundation::AnimatedPicturePtr> cache_;
};

namespace rowpictures {

constexpr qint64 kMaxBytes = 20LL * 1024 * 1024;

// Which addresses a fetch may be redirected to.
using AddressRule = std::function<bool(const QUrl& url)>;
// Redirects only to https on the host of `url` itself (the sticker host's pictures).
AddressRule sameHost(const QUrl& url);
using BytesDone = std::function<void(const QByteArray& bytes)>;

// The bytes at the address, handed to `done` on the GUI thread; a null array on any failure
// (no file, an HTTP status other than 200, a refused redirect, too many bytes).
void fetchBytes(const QUrl& url, const AddressRule& redirectRule, BytesDone done);

// An animated (or still) picture decoded off the GUI thread; done on the GUI thread with the
// picture (null when the bytes make none) and the bytes it came from.
enum class PictureFormat { Image, Lottie };
using PictureDone = std::function<void(const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes)>;
void loadAnimatedPicture(const QUrl& url, PictureFormat format, const AddressRule& redirectRule, PictureDone done);

// Tests replace the network fetch of https addresses (file addresses are always read).
using RemoteFetch = std::function<void(const QUrl& url, BytesDone done)>;
void setRemoteFetchForTesting(RemoteFetch fetch);

}  // namespace rowpictures
}  // namespace cells
