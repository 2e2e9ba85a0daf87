#pragma once
// Moves the emoji catalogue's files from the service's public file host to this computer: the
// metadata document on each catalogue refresh, and once per launch the GIF of every catalogue
// emoji whose file is not yet in the emoji folder. It talks to the file host directly (the
// deployment setting "emojiFileHost", "host" or "host:port", the same for every domain set) and
// holds no state: make one for each use.
#include <QUrl>
#include <functional>

#include "core/emoji/EmojiResourceDataModel.h"
#include "platform/Error.h"

namespace emoji {
// The downloader's own error kind.
extern const QString kDataErrorDomain;
enum class DataError : qint64 { invalidData = 0 };  // the metadata body is not UTF-8 text
}  // namespace emoji

class EmojiDownloader {
 public:
  static constexpr int kGifTimeoutMs = 60000;
  // The largest answers taken: the metadata document (the catalogue is a few KB of names and
  // keywords) and one emoji's GIF. A longer answer is cut off and nothing of it is kept.
  static constexpr qint64 kMaxMetadataBytes = 1024 * 1024;
  static constexpr qint64 kMaxGifBytes = 2 * 1024 * 1024;
  // The error code of a metadata answer longer than kMaxMetadataBytes (domain: URL errors).
  static constexpr qint64 kTooLargeCode = -1103;
  inline static const QString kFileHostKey = QStringLiteral("emojiFileHost");

  // Either the mapped document or the failure (the error is empty when no body arrived or the
  // body held no JSON object).
  struct JsonResult {
    EmojiJsonDataModelPtr model;
    platform::Error error;
    bool success() const { return model != nullptr; }
  };

  // "https://<file host>/emoji/metadata.json?random=1"; made once for each set of deployment
  // settings (tests replace them), the same value afterwards.
  static QUrl jsonURL();
  // "https://<file host>/emoji/original/<name>.gif"; an empty URL for a name that may not name a file.
  static QUrl gifURL(const QString& name);

  // One GET of the metadata; the completion runs on a background queue. The status code is not
  // looked at: any body holding a JSON object, within kMaxMetadataBytes, is a success.
  void downloadEmojiJSON(std::function<void(const JsonResult& result)> completion);
  // Returns at once; off the GUI thread, starts one download for each catalogue emoji whose file
  // is missing. Nothing waits for them or hears when they end.
  void downloadEmojiGIF();

 private:
  static void downloadOne(const QString& name, const QString& destination);
};
