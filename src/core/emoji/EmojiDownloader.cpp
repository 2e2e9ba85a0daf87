#include "core/emoji/EmojiDownloader.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <memory>
#include <mutex>

#include "core/api/UrlSession.h"
#include "core/emoji/EmojiFiles.h"
#include "core/emoji/EmojiKeys.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"

namespace {

QString fileHost() {
  return platform::Deployment::stringForKey(EmojiDownloader::kFileHostKey);
}

QUrl onFileHost(const QString& path) {
  QUrl url(QStringLiteral("https://") + fileHost());
  if (!url.isValid() || url.host().isEmpty()) return {};
  url.setPath(path);
  return url;
}

// Cuts the reply off once its answer is known to pass `cap` bytes, by its declared length or by
// what has arrived, and marks it in `tooLarge` for the finish handler (connected before, since
// the cut may finish the reply at once). Runs on the reply's thread.
void capAnswer(QNetworkReply* reply, qint64 cap, const std::shared_ptr<bool>& tooLarge) {
  auto check = [reply, cap, tooLarge](qint64 bytes) {
    if (bytes <= cap || *tooLarge) return;
    *tooLarge = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) check(length.toLongLong());
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [check](qint64 received, qint64) { check(received); });
}

}  // namespace

QUrl EmojiDownloader::jsonURL() {
  static std::mutex mutex;
  static quint64 generation = 0;
  static QUrl url;
  std::lock_guard lock(mutex);
  const quint64 now = platform::Deployment::generation();
  if (url.isEmpty() || generation != now) {
    url = onFileHost(QStringLiteral("/emoji/metadata.json"));
    if (!url.isEmpty()) url.setQuery(QStringLiteral("random=1"));
    generation = now;
  }
  return url;
}

QUrl EmojiDownloader::gifURL(const QString& name) {
  if (!emoji::EmojiFiles::isSafeName(name)) return {};
  return onFileHost(QStringLiteral("/emoji/original/") + name + QStringLiteral(".gif"));
}

void EmojiDownloader::downloadEmojiJSON(std::function<void(const JsonResult& result)> completion) {
  const QUrl url = jsonURL();
  auto finish = [completion](JsonResult result) {
    platform::DispatchQueue::global()->async([completion, result] {
      if (completion) completion(result);
    });
  };
  if (url.isEmpty()) {
    DLogWarn("emoji file host not set");
    finish({nullptr, platform::Error(platform::urlerror::kDomain, -1000, QStringLiteral("bad URL"))});
    return;
  }
  api::UrlSession::shared().perform([url, finish](QNetworkAccessManager& manager) {
    QNetworkReply* reply = manager.get(api::UrlSession::makeRequest(url));
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish, tooLarge] {
      reply->deleteLater();
      if (*tooLarge) {
        DLogWarn("emoji metadata refused: longer than %lld bytes", kMaxMetadataBytes);
        finish({nullptr, platform::Error(platform::urlerror::kDomain, kTooLargeCode, QStringLiteral("too large"))});
        return;
      }
      const bool isHttp = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      if (!isHttp && reply->error() != QNetworkReply::NoError) {
        finish({nullptr, platform::Error(platform::urlerror::kDomain, api::UrlSession::urlErrorCode(reply->error()),
                                         reply->errorString())});
        return;
      }
      const QByteArray body = reply->readAll();
      if (body.isEmpty()) {
        finish({nullptr, {}});
        return;
      }
      QStringDecoder utf8(QStringDecoder::Utf8);
      const QString text = utf8.decode(body);
      if (utf8.hasError()) {
        finish({nullptr, platform::Error(emoji::kDataErrorDomain, static_cast<qint64>(emoji::DataError::invalidData),
                                         QStringLiteral("invalidData"))});
        return;
      }
      const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
      if (!document.isObject()) {
        finish({nullptr, {}});
        return;
      }
      finish({EmojiJsonDataModel::fromJson(document.object()), {}});
    });
    capAnswer(reply, kMaxMetadataBytes, tooLarge);
  });
}

void EmojiDownloader::downloadEmojiGIF() {
  // Reading the cache and testing every file is disk work: not on the GUI thread.
  platform::DispatchQueue::global()->async([] {
    const QVariant cached = platform::UserDefaults::standard().objectForKey(emoji::kEmojiJSONInfoKey);
    if (cached.typeId() != QMetaType::QByteArray) return;
    const std::optional<EmojiResourceList> list = EmojiResourceDataModel::decodeList(cached.toByteArray());
    if (!list) return;
    QString folder;
    for (const EmojiResourceDataModelPtr& record : *list) {
      if (record->name.isNull()) continue;
      if (folder.isNull()) folder = DNMRMediaFileManager::getEmojiPath();
      const QString destination = emoji::EmojiFiles::destinationForName(folder, record->name);
      if (destination.isNull() || gifURL(record->name).isEmpty()) {
        DLogWarn("emoji catalogue entry skipped: its name names no file of the emoji folder");
        continue;
      }
      if (QFileInfo::exists(destination)) continue;
      downloadOne(record->name, destination);
    }
  });
}

void EmojiDownloader::downloadOne(const QString& name, const QString& destination) {
  const QUrl url = gifURL(name);
  const QString fileUrl = QUrl::fromLocalFile(destination).toString();
  emoji::EmojiConsole::write(fileUrl);
  if (QFileInfo::exists(destination)) return;
  api::UrlSession::shared().perform([url, destination, fileUrl](QNetworkAccessManager& manager) {
    QNetworkRequest request = api::UrlSession::makeRequest(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(kGifTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, destination, fileUrl, tooLarge] {
      reply->deleteLater();
      if (*tooLarge) {
        emoji::EmojiConsole::write(QStringLiteral("URLSession issue"));
        return;
      }
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (!status.isValid()) {
        emoji::EmojiConsole::write(QStringLiteral("URLSession issue"));
        return;
      }
      if (status.toInt() != 200) return;
      if (reply->error() != QNetworkReply::NoError) {
        // The answer broke off: what arrived is not the whole picture.
        emoji::EmojiConsole::write(QStringLiteral("URLSession issue"));
        return;
      }
      const QByteArray body = reply->readAll();
      // Writing is disk work: not on the session's thread.
      platform::DispatchQueue::global()->async([body, destination, fileUrl] {
        emoji::EmojiConsole::write(QStringLiteral("download finished"));
        emoji::EmojiConsole::write(fileUrl);
        QString error;
        switch (emoji::EmojiFiles::writeNewFile(destination, body, &error)) {
          case emoji::EmojiFiles::WriteResult::AlreadyThere:
            emoji::EmojiConsole::write(QStringLiteral("檔案已存在:") + destination);
            break;
          case emoji::EmojiFiles::WriteResult::Failed:
            emoji::EmojiConsole::write(QStringLiteral("寫檔失敗:") + error);
            break;
          case emoji::EmojiFiles::WriteResult::Written:
            break;
        }
      });
    });
    capAnswer(reply, kMaxGifBytes, tooLarge);
  });
}

namespace emoji {

[[gnu::init_priority(101)]] const QString kDataErrorDomain = QStringLiteral("EmojiDownloader.DataError");

}  // namespace emoji
