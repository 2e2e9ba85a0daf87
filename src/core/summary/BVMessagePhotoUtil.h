#pragma once
// A stored message's thumbnail by its thumbnail key: the shared memory image cache first (no
// database or disk access on a hit), then the file of that name in the account's media folder,
// else the account's download servicer. Failures give the fixed "image_expired_alert_message"
// picture: a local file that cannot be read with the flag false, a failed download with true.
// The downloader acts for image and video messages only: for another kind, or when no message
// is found, the completion is never called. Completions always run on the main queue. Used by
// the Me window's rows and the scheduled-message cells; no state of its own.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class MessageProtocol;

class BVMessagePhotoUtil {
 public:
  using Completion = std::function<void(const QImage& image, bool expired)>;
  // A named picture of the application's images.
  using NamedImageLoader = std::function<QImage(const QString& name)>;

  // Looks the message up by global id (the shown one-to-one row, else the shown group row) off
  // the GUI thread.
  static void message_getPhotoImageThumbnailByKey(const QString& key, qint64 globalId, const QString& dbAccountName,
                                                  Completion completion);
  // `message` may be null (then only the cache and the media folder can answer).
  static void message_getPhotoImageThumbnailByKey(const QString& key, const std::shared_ptr<MessageProtocol>& message,
                                                  const QString& dbAccountName, Completion completion);

  // The interface's named pictures (registered by the application). Until set, a named picture is
  // a null image: a failure then completes with a null image and the caller shows nothing.
  static void setNamedImageLoader(NamedImageLoader loader);
  static QImage namedImage(const QString& name);
};
