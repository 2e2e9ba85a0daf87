/*
 * Supplies the photo item with pictures from disk, from the account's download servicer and from
 * the GIF cache, and decides whether a download is still allowed. A download passes from fetch(),
 * which joins requests for the same message, to startFetch(), which picks a test replacement or
 * the servicer and brings the answer back to the main queue. There the waiting list for the key is
 * removed and each completion in it runs with the same result. That list is shared and has no
 * lock, so downloads must be requested on the GUI thread.
 */
#include "ui/cells/IMMessagePhotoItemLoads.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <typeinfo>

#include "core/database/records/MessageProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/RowPictures.h"

namespace photoloads {
namespace {

// Replacements for the real downloads. An empty function, the initial state, means the account's
// servicer is used.
struct Fetches {
  MediaFetch thumb;
  MediaFetch gif;
};

Fetches& testFetches() {
  static Fetches fetches;
  return fetches;
}

// Looked up anew for each download, so it follows the account logged in at that moment. The cast
// gives null for a missing servicer or one of another type, and startFetch() answers that case
// itself.
std::shared_ptr<filetransfer::DNMRIMDownloadFileServicer> accountServicer() {
  return std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
}

// The servicer answers on its own queue; the items touch their state on the GUI thread only.
MediaCompletion onMain(MediaCompletion completion) {
  // The data, state and text are captured by value because the references are only good during the
  // servicer's call, while the queued block runs later.
  return [completion = std::move(completion)](const std::optional<QByteArray>& data, int state, const QString& text) {
    platform::DispatchQueue::main()->async([completion, data, state, text] { completion(data, state, text); });
  };
}

// Fetches in flight by message: the rows of a message may be built again while its picture is
// on its way (an album growing photo by photo, a page read again), and every item of it waits for
// the one download instead of starting another and storing another file. GUI thread only.
QHash<QString, QList<MediaCompletion>>& inFlight() {
  static QHash<QString, QList<MediaCompletion>> waiting;
  return waiting;
}

// Builds keys such as "t/<class name>/42". The first letter lets a message's thumbnail and GIF
// load side by side, and the class name keeps equal ids in different record classes apart. A row
// without an id gets an empty key.
QString flightKey(bool gif, const MessageProtocol& row) {
  const std::optional<qint64> id = row.chatId();
  if (!id) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(gif ? QLatin1Char('g') : QLatin1Char('t'))
      .arg(QLatin1String(typeid(row).name()))
      .arg(*id);
}

void startFetch(bool gif, const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion);

void fetch(bool gif, const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion) {
  const QString key = row ? flightKey(gif, *row) : QString();
  // Without a key there is no telling whether two requests mean the same message, so each one
  // starts its own download.
  if (key.isEmpty()) return startFetch(gif, row, std::move(completion));
  QHash<QString, QList<MediaCompletion>>& waiting = inFlight();
  if (const auto it = waiting.find(key); it != waiting.end()) {
    it->append(std::move(completion));
    return;
  }
  waiting.insert(key, {std::move(completion)});
  startFetch(gif, row, [key](const std::optional<QByteArray>& data, int state, const QString& text) {
    // The list is taken out before any completion runs. A completion that asks for the same
    // message again therefore starts a new download instead of joining one that has ended, and the
    // loop is not disturbed by changes to the table.
    const QList<MediaCompletion> all = inFlight().take(key);
    for (const MediaCompletion& done : all) done(data, state, text);
  });
}

void startFetch(bool gif, const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion) {
  // Wrapped before the route is chosen, so a test replacement, a missing servicer and a real
  // download all answer through the main queue, never inside the caller's own call.
  MediaCompletion done = onMain(std::move(completion));
  const MediaFetch& replaced = gif ? testFetches().gif : testFetches().thumb;
  if (replaced) {
    replaced(row, std::move(done));
    return;
  }
  const auto servicer = accountServicer();
  if (!servicer) {
    DLogDebug("%s no download servicer", gif ? "downLoadGIFPhotoByMessageModel" : "downLoadThumbPhotoByMessageModel");
    done(std::nullopt, 0, QStringLiteral("no download servicer"));
    return;
  }
  if (gif)
    servicer->downLoadGIFPhotoByMessageModel(row, nullptr, std::move(done));
  else
    servicer->downLoadThumbPhotoByMessageModel(row, std::move(done));
}

}  // namespace

void setFetchesForTesting(MediaFetch thumb, MediaFetch gif) {
  testFetches() = Fetches{std::move(thumb), std::move(gif)};
  // A test's fetches that never answered are not waited for by the next one.
  inFlight().clear();
}

void downloadThumb(const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion) {
  fetch(false, row, std::move(completion));
}

void downloadGif(const std::shared_ptr<MessageProtocol>& row, MediaCompletion completion) {
  fetch(true, row, std::move(completion));
}

// Returns the full path only for a file that exists. An empty name, a name without a path and a
// missing file all give an empty string, so callers need a single check before they turn to a
// download.
QString existingMediaFile(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  if (path.isEmpty() || !DNMRMediaFileManager::checkFileExistByPath(path)) return {};
  return path;
}

// Reports a missing result as an error too: when data is absent there was either a read error or
// nothing to read, and the text says which.
void readFile(const QString& path,
              std::function<void(const std::optional<QByteArray>& data, const QString& error)> done) {
  DNMRMediaFileManager::instance().getDatabyPath(
      path, false,
      [done = std::move(done)](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
        if (error || !data)
          done(std::nullopt, error ? error->message : QStringLiteral("no data"));
        else
          done(data, QString());
      });
}

// Decodes in the manager's callback, for which the global queue is passed, so a large picture does
// not hold up the GUI thread; only the finished result goes to the main queue. A null picture with
// an empty error means the bytes were read but did not decode, which the item handles apart from a
// failed read.
void readPicture(const QString& path, std::function<void(const QImage& picture, const QString& error)> done) {
  DNMRMediaFileManager::instance().getDatabyPath(
      path, false,
      [done = std::move(done)](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
        const QString failure = error || !data ? (error ? error->message : QStringLiteral("no data")) : QString();
        const QImage picture = failure.isEmpty() ? QImage::fromData(*data) : QImage();
        platform::DispatchQueue::main()->async([done, picture, failure] { done(picture, failure); });
      },
      platform::DispatchQueue::global());
}

// Only the JSON number 1 counts; true, the string "1" and a missing key do not.
bool markedExpired(const QJsonObject& payload) {
  const QJsonValue value = payload.value(QStringLiteral("expired"));
  return value.isDouble() && value.toDouble() == 1;
}

// The expired mark wins over the date, and a message without a date may be fetched. Dates are in
// seconds, hence the division by 1000. A difference of kAliveDays still passes, while kAliveDays +
// 1 is refused.
bool mayFetch(const QJsonObject& payload, std::optional<double> messageDate) {
  if (markedExpired(payload)) return false;
  if (!messageDate) return true;
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  return MiscUtil::daysBetweenDate(*messageDate, now) < kAliveDays + 1;
}

// Empty text, malformed JSON and valid JSON of another kind, such as an array, all give none.
std::optional<QJsonObject> parseObject(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

foundation::AnimatedPicturePtr gifFromData(const QByteArray& data, const QString& cacheKey) {
  auto picture = foundation::AnimatedPicture::fromData(data);
  if (!picture) return nullptr;
  if (!cacheKey.isEmpty()) {
    // The cost given to the cache is the size of the encoded file, not of the decoded frames. The
    // first frame is stored as a still under the same name. Without a name the GIF is returned
    // uncached.
    cells::AnimatedPictureCache::shared().setObject(picture, cacheKey, data.size());
    DNMRMediaFileManager::instance().storeImage(picture->firstFrame(), cacheKey);
  }
  return picture;
}

foundation::AnimatedPicturePtr gifFromCache(const QString& key) {
  if (key.isEmpty()) return nullptr;
  return cells::AnimatedPictureCache::shared().objectForKey(key);
}

}  // namespace photoloads
