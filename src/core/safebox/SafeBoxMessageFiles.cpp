// SafeBoxMessage: the item made from a chat message, the file check, the local copy of files the
// chat already holds, the servicer's download and the picture to show.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cmath>
#include <mutex>

#include "core/engine/MessageAdapter.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"

namespace st = safeboxtexts;

namespace {

// Guards the function that downloadHook() refers to, so take it before reading or replacing that
// function. The mutex is not recursive and must not be held while the hook runs.
std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

SafeBoxMessage::DownloadHook& downloadHook() {
  static SafeBoxMessage::DownloadHook hook;
  return hook;
}

// "yyyy-MM-dd_kk:mm:ss" in local time, hours 1 to 24 (just after midnight is 24).
QString voiceFileDate(const QDateTime& now) {
  const QTime time = now.time();
  // Only the hour changes, never the date: 00:05:09 on 2024-03-01 gives "2024-03-01_24:05:09", and
  // 13:05:09 gives "2024-03-01_13:05:09".
  const int hour = time.hour() == 0 ? 24 : time.hour();
  return now.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_%1:%2:%3")
                                                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                                                 .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                                                 .arg(time.second(), 2, 10, QLatin1Char('0'));
}

// Gives a null text for a null key, a missing entry or a value that is no string. Callers can
// therefore pass a mediaInfo_key_ answer unchecked, even for a kind that lacks that role.
QString stringValue(const QJsonObject& object, const QString& key) {
  if (key.isNull()) return QString();
  const QJsonValue value = object.value(key);
  return value.isString() ? value.toString() : QString();
}

}  // namespace

SafeBoxMessagePtr SafeBoxMessage::initWithMessage(const std::shared_ptr<MessageProtocol>& message) {
  return initWithMessageAdapter(MessageAdapter(message));
}

// The new item exists in memory only: it has no identifier, keep key or upload key yet. Local file
// names need a positive identifier, so the item must be stored before its files can be copied.
SafeBoxMessagePtr SafeBoxMessage::initWithMessageAdapter(const MessageAdapter& adapter) {
  auto item = std::make_shared<SafeBoxMessage>();
  item->messageType = adapter.messageType();
  item->text = adapter.text();
  if (item->messageType == kKindVoice) {
    // A kept voice message is kept as a file: the voice keys stay beside the file keys.
    QJsonObject info = MiscUtil::receiveJson(item->text).object();
    const QString voicePath = stringValue(info, st::kVoicePath);
    // The size stays 0 when the voice file is not on this machine; the item is made all the same.
    qint64 size = 0;
    const QString source = voicePath.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(voicePath);
    if (!source.isEmpty() && QFileInfo(source).isFile()) size = QFileInfo(source).size();
    info.insert(st::kFileName,
                QStringLiteral("brisvane_audio_%1.m4a").arg(voiceFileDate(QDateTime::currentDateTime())));
    // The values are copied as they are. When the voice entry is missing, inserting the undefined
    // value removes the file entry instead of adding an empty one.
    info.insert(st::kFileKey, info.value(st::kVoiceKey));
    info.insert(st::kFilePath, info.value(st::kVoicePath));
    info.insert(st::kFileSize, size);
    item->text = MiscUtil::dictionaryToString(info);
    item->messageType = kKindFile;
  }
  item->global_id = adapter.global_id();
  // Seconds with a fraction become whole milliseconds, so 1700000000.25 is stored as
  // 1700000000250. Rounding keeps a product that falls just below a whole number from losing a
  // millisecond.
  if (const auto seconds = adapter.server_time()) item->server_time_ms = std::llround(*seconds * 1000.0);
  item->chatroom_id = adapter.chatroom_id();
  item->sender = adapter.sender();
  item->isGroup = adapter.isGroup();
  item->chatId = adapter.chatId();
  item->fromDevice = adapter.fromDevice();
  item->show = adapter.show();
  item->readCount = adapter.readCount();
  item->time_ms = QDateTime::currentMSecsSinceEpoch();
  item->downloadStatus = kDownloadNone;
  return item;
}

void SafeBoxMessage::setDownloadHook(DownloadHook hook) {
  std::lock_guard lock(hookMutex());
  downloadHook() = std::move(hook);
}

// May end in update(), which goes through the write queue, so never call this from inside that
// queue.
void SafeBoxMessage::checkAndDownload() {
  const int kind = messageType.value_or(-1);
  if (kind != kKindImage && kind != kKindVoice && kind != kKindVideo && kind != kKindFile) return;
  const QJsonObject info = mediaInfo();
  // Neither status is believed without a look at the disk: a file that has vanished, or a fetch
  // that never finished, leads to a new try. An absent status equals neither value and goes
  // straight on.
  if (downloadStatus == kDownloadDone || downloadStatus == kDownloadRunning) {
    const QString path = filePath();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
      if (kind == kKindVoice || kind == kKindFile) return;
      // An image or video also needs its thumbnail. This call may itself bring it over from the
      // media folder; if that fails, the item is fetched again although its main file is there.
      if (!getImageForShowing().isNull()) return;
    }
  }
  downloadStatus = kDownloadRunning;
  if (!checkIfFileInMediaFolder(info)) download(info);
}

bool SafeBoxMessage::checkIfFileInMediaFolder(const QJsonObject& mediaInfoIn) {
  const QString sourceName = stringValue(mediaInfoIn, mediaInfo_key_path());
  // Also ends the call for a kind without a path key, so the inserts further down always have a
  // real key.
  if (sourceName.isEmpty()) return false;
  const QString source = DNMRMediaFileManager::getFilePathByFileName(sourceName);
  if (source.isEmpty() || !QFileInfo(source).isFile()) return false;

  // Both names are empty while the item has no positive identifier. Nothing is copied then, and
  // the answer is false.
  const QString localName = fetchFileNameIsUploaded(false);
  const QString localThumbName = fetchThumbFileNameIsUploaded(false);
  const QString destination =
      localName.isEmpty() ? QString() : DNMRMediaFileManager::getKeepFilePathByFileName(localName);
  bool copied = false;
  if (!destination.isEmpty()) {
    if (messageType == kKindFile) {
      // A file item is read into memory as a whole and written again; a failed read leaves copied
      // false.
      const std::optional<QByteArray> data = DNMRMediaFileManager::instance().getDatabyPath(source);
      copied = data && DNMRMediaFileManager::instance().saveData(*data, destination);
    } else {
      copied = MiscUtil::copyFile(source, destination, true);
    }
  }
  // The thumbnail is optional: its failure does not change the answer, and the item then keeps its
  // old thumbnail entries.
  bool thumbCopied = false;
  const QString thumbSourceName = stringValue(mediaInfoIn, mediaInfo_key_thumb_path());
  if (!thumbSourceName.isEmpty() && !localThumbName.isEmpty()) {
    const QString thumbSource = DNMRMediaFileManager::getFilePathByFileName(thumbSourceName);
    const QString thumbDestination = DNMRMediaFileManager::getKeepFilePathByFileName(localThumbName);
    thumbCopied = !thumbSource.isEmpty() && !thumbDestination.isEmpty() && QFileInfo(thumbSource).isFile() &&
                  MiscUtil::copyFile(thumbSource, thumbDestination, true);
  }
  // Up to here the item itself is unchanged, so after a failed main copy the caller can still
  // download with the original names and keys.
  if (!copied) return false;
  QJsonObject info = mediaInfoIn;
  info.insert(mediaInfo_key_path(), localName);
  info.insert(mediaInfo_key_key(), QString(""));
  if (thumbCopied) {
    info.insert(st::kThumbPath, localThumbName);
    info.insert(st::kThumbKey, QString(""));
  }
  // Text and status are set before update() so that the row receives both. The answer reports the
  // copy, not whether the row was written.
  text = MiscUtil::dictionaryToString(info);
  downloadStatus = kDownloadDone;
  update();
  return true;
}

void SafeBoxMessage::download(const QJsonObject&) {
  DownloadHook hook;
  {
    std::lock_guard lock(hookMutex());
    // The hook is copied under the lock and called after it is released, so a hook that calls
    // download() or setDownloadHook() does not deadlock.
    hook = downloadHook();
  }
  if (!hook) {
    DLogInfo(st::kNoServicerLog, "download");
    return;
  }
  // The hook receives this very object, not a copy. The item must already be owned by a
  // shared_ptr, or shared_from_this() throws.
  hook(LoginManager::instance().loginAccountName(), shared_from_this());
}

// Looks in the cache first, then the safe-box folder, then the media folder. A picture found only
// in the last is copied into the safe-box folder and read from there.
QImage SafeBoxMessage::getImageForShowing() {
  const QString name = stringValue(mediaInfo(), mediaInfo_key_thumb_path());
  if (name.isEmpty()) return QImage();
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  const QImage cached = files.imageFromCacheForKey(name);
  if (!cached.isNull()) return cached;
  const QString keepPath = DNMRMediaFileManager::getKeepFilePathByFileName(name);
  if (keepPath.isEmpty()) return QImage();
  if (!QFileInfo(keepPath).isFile()) {
    const QString mediaPath = DNMRMediaFileManager::getFilePathByFileName(name);
    if (mediaPath.isEmpty() || !QFileInfo(mediaPath).isFile()) return QImage();
    if (!MiscUtil::copyFile(mediaPath, keepPath, true)) {
      DLogWarn(st::kCopyToKeepFailedLog, mediaPath);
      return QImage();
    }
  }
  const QImage image(keepPath);
  // A file that cannot be decoded is not cached, so the next call reads it again.
  if (image.isNull()) return QImage();
  files.storeImage(image, name);
  return image;
}
