#include "core/safebox/SafeBoxMessage.h"

#include <QFile>
#include <QJsonDocument>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"

namespace st = safeboxtexts;

namespace {

const QString kId = QStringLiteral("id");
const QString kGlobalId = QStringLiteral("global_id");
const QString kServerTime = QStringLiteral("server_time");
const QString kMsgType = QStringLiteral("msg_type");
const QString kMsg = QStringLiteral("msg");
const QString kTime = QStringLiteral("time");
const QString kTimeMs = QStringLiteral("time_ms");
const QString kSender = QStringLiteral("sender");
const QString kDownloadStatus = QStringLiteral("downloadStatus");
const QString kIsGroup = QStringLiteral("is_group");
const QString kKeepKey = QStringLiteral("keep_key");
const QString kCreateTime = QStringLiteral("create_time");
const QString kKeepId = QStringLiteral("keep_id");
const QString kUploadKey = QStringLiteral("upload_key");

constexpr char kInsertSQL[] =
    "INSERT INTO SafeBoxMessage (chatroom_id, global_id, server_time, msg_type, msg, time, sender, downloadStatus, "
    "is_group, keep_key, create_time, keep_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char kUpdateSQL[] =
    "UPDATE SafeBoxMessage SET global_id = ?, server_time = ?, msg_type = ?, msg = ?, chatroom_id = ?, time = ?, "
    "sender = ?, downloadStatus = ?, is_group = ?, keep_key = ?, create_time = ?, keep_id = ? WHERE id = ?";
constexpr char kUpdateTextSQL[] = "UPDATE SafeBoxMessage SET msg = ? WHERE id = ?";
constexpr char kUpdateUploadKeySQL[] = "UPDATE SafeBoxMessage SET upload_key = ? WHERE id = ?";
constexpr char kForgetUploadKeysSQL[] = "UPDATE SafeBoxMessage SET upload_key = NULL WHERE upload_key IS NOT NULL";
constexpr char kDeleteSQL[] = "DELETE FROM SafeBoxMessage WHERE id = ?";

// Names stay far below the usual 255-byte limit, whatever the prefix and ending.
constexpr qsizetype kMaxNamePartBytes = 150;
constexpr qsizetype kMaxEndingChars = 16;

std::optional<qint64> optionalLongLong(const database::ResultSet& rs, const QString& column) {
  if (rs.columnIsNull(column)) return std::nullopt;
  return rs.longLongIntForColumn(column);
}

// A text of at most `bytes` UTF-8 bytes, cut at a character boundary.
QString cutToUtf8Bytes(const QString& text, qsizetype bytes) {
  QString out;
  qsizetype used = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const QString one = pair ? text.mid(i, 2) : text.mid(i, 1);
    const qsizetype size = one.toUtf8().size();
    if (used + size > bytes) break;
    out += one;
    used += size;
    if (pair) ++i;
  }
  return out;
}

}  // namespace

std::optional<qint64> SafeBoxMessage::server_time() const {
  if (!server_time_ms) return std::nullopt;
  return *server_time_ms / 1000;
}

void SafeBoxMessage::setServer_time(std::optional<double> seconds) {
  if (!seconds) {
    server_time_ms.reset();
    return;
  }
  server_time_ms = static_cast<qint64>(*seconds) * 1000;
}

QString SafeBoxMessage::UID() {
  if (uid_.isNull()) {
    uid_ = platform::stringWithFormat("%@_%@", records::bindValue(global_id).toString(),
                                      records::bindValue(identifier).toString());
  }
  return uid_;
}

bool SafeBoxMessage::isUndecryptable() const {
  if (decodeFailed) return true;
  // Every stored payload is a JSON object; a synchronised item with anything else holds what the
  // server sent because no key could open it.
  return !keep_key.isEmpty() && !text.isEmpty() && !MiscUtil::receiveJson(text).isObject();
}

SafeBoxMessagePtr SafeBoxMessage::fromDictionary(const QVariantMap& dict) {
  auto item = std::make_shared<SafeBoxMessage>();
  item->initWithDictionary(dict);
  return item;
}

bool SafeBoxMessage::initWithDictionary(const QVariantMap& dict) {
  identifier = records::longLongFrom(dict, kId);
  global_id = records::longLongFrom(dict, kGlobalId);
  server_time_ms = records::longLongFrom(dict, kServerTime);
  messageType = records::intFrom(dict, kMsgType);
  text = records::textFrom(dict, kMsg);
  chatroom_id = records::intFrom(dict, DBChatroomIDName());
  time_ms = records::longLongFrom(dict, kTimeMs);
  sender = records::textFrom(dict, kSender);
  downloadStatus = records::intFrom(dict, kDownloadStatus);
  isGroup = records::boolFrom(dict, kIsGroup);
  keep_key = records::textFrom(dict, kKeepKey);
  create_time_ms = records::longLongFrom(dict, kCreateTime);
  keep_id = records::longLongFrom(dict, kKeepId);
  return true;
}

QVariantMap SafeBoxMessage::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kId, identifier);
  foundation::setObjectIfExist(dict, kGlobalId, global_id);
  foundation::setObjectIfExist(dict, kServerTime, server_time_ms);
  foundation::setObjectIfExist(dict, kMsgType, messageType);
  foundation::setObjectIfExist(dict, kMsg, records::bindValue(text));
  foundation::setObjectIfExist(dict, DBChatroomIDName(), chatroom_id);
  foundation::setObjectIfExist(dict, kTimeMs, time_ms);
  foundation::setObjectIfExist(dict, kSender, records::bindValue(sender));
  foundation::setObjectIfExist(dict, kDownloadStatus, downloadStatus);
  dict.insert(kIsGroup, isGroup);
  foundation::setObjectIfExist(dict, kKeepKey, records::bindValue(keep_key));
  foundation::setObjectIfExist(dict, kCreateTime, create_time_ms);
  foundation::setObjectIfExist(dict, kKeepId, keep_id);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

void SafeBoxMessage::setDataWithDBResult(const database::ResultSet& rs) {
  identifier = rs.longLongIntForColumn(kId);
  global_id = rs.longLongIntForColumn(kGlobalId);
  server_time_ms = rs.longLongIntForColumn(kServerTime);
  time_ms = rs.longLongIntForColumn(kTime);
  messageType = rs.intForColumn(kMsgType);
  chatroom_id = rs.intForColumn(DBChatroomIDName());
  downloadStatus = rs.intForColumn(kDownloadStatus);
  text = rs.stringForColumn(kMsg);
  sender = rs.stringForColumn(kSender);
  keep_key = rs.stringForColumn(kKeepKey);
  // NULL stays absent, so that a row read and written back is still unsynchronised.
  create_time_ms = optionalLongLong(rs, kCreateTime);
  keep_id = optionalLongLong(rs, kKeepId);
  upload_key = rs.stringForColumn(kUploadKey);
  isGroup = rs.intForColumn(kIsGroup) == 1;
}

SafeBoxMessagePtr SafeBoxMessage::copy() const {
  auto item = std::make_shared<SafeBoxMessage>();
  item->identifier = identifier;
  item->global_id = global_id;
  item->server_time_ms = server_time_ms;
  item->messageType = messageType;
  item->text = text;
  item->chatroom_id = chatroom_id;
  item->time_ms = time_ms;
  item->sender = sender;
  item->downloadStatus = downloadStatus;
  item->keep_key = keep_key;
  item->create_time_ms = create_time_ms;
  item->keep_id = keep_id;
  item->upload_key = upload_key;
  return item;
}

bool SafeBoxMessage::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* item = dynamic_cast<const SafeBoxMessage*>(&other);
  if (!item) return false;
  if (item->identifier && identifier && *item->identifier == *identifier) return true;
  if (!item->keep_key.isNull() && item->keep_key == keep_key) return true;
  return item->keep_id && *item->keep_id != 0 && keep_id && *item->keep_id == *keep_id;
}

// --- Writes ---

bool SafeBoxMessage::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(
      QString::fromLatin1(kInsertSQL),
      {records::bindValue(chatroom_id), records::bindValue(global_id), records::bindValue(server_time_ms),
       records::bindValue(messageType), records::bindValue(text), records::bindValue(time_ms),
       records::bindValue(sender), records::bindValue(downloadStatus), isGroup ? 1 : 0, records::bindValue(keep_key),
       records::bindValue(create_time_ms), records::bindValue(keep_id)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, DBTableName(), ok);
  if (ok) identifier = db.lastInsertRowId();
  return ok;
}

bool SafeBoxMessage::updateWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(
      QString::fromLatin1(kUpdateSQL),
      {records::bindValue(global_id), records::bindValue(server_time_ms), records::bindValue(messageType),
       records::bindValue(text), records::bindValue(chatroom_id), records::bindValue(time_ms),
       records::bindValue(sender), records::bindValue(downloadStatus), isGroup ? 1 : 0, records::bindValue(keep_key),
       records::bindValue(create_time_ms), records::bindValue(keep_id), records::bindValue(identifier)});
  DLogDebug(st::kRowUpdateLog, records::bindValue(identifier).toString(), records::outcomeText(ok));
  return ok;
}

bool SafeBoxMessage::updateTextWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateTextSQL), {records::bindValue(text), records::bindValue(identifier)});
  DLogDebug(st::kRowUpdateLog, records::bindValue(identifier).toString(), records::outcomeText(ok));
  return ok;
}

bool SafeBoxMessage::storeUploadKeyWithDB(database::Connection& db) {
  if (!identifier || upload_key.isEmpty()) return false;
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateUploadKeySQL), {upload_key, *identifier}) && db.changes() == 1;
  DLogDebug(st::kRowUpdateLog, QString::number(*identifier), records::outcomeText(ok));
  return ok;
}

void SafeBoxMessage::forgetUploadKeysWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kForgetUploadKeysSQL));
  DNMR_LOG_DB_WRITE(records::kUpdateLog, DBTableName(), ok);
}

bool SafeBoxMessage::deleteWithDB(database::Connection& db) {
  if (!identifier) {
    DNMR_LOG_DB_WRITE(records::kDeleteLog, DBTableName(), false);
    return false;
  }
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {*identifier});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, DBTableName(), ok);
  if (ok) deleteFile();
  return ok;
}

bool SafeBoxMessage::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

bool SafeBoxMessage::update() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return updateWithDB(db); }, false);
}

bool SafeBoxMessage::updateText() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return updateTextWithDB(db); }, false);
}

bool SafeBoxMessage::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

void SafeBoxMessage::deleteFile() {
  if (downloadStatus != kDownloadDone) return;
  const QString path = filePath();
  if (path.isEmpty() || !QFile::exists(path)) return;
  QFile file(path);
  if (!file.remove()) DLogWarn(st::kDeleteFileErrorLog, "deleteFile", file.errorString());
}

// --- Message-shaped answers ---

QString SafeBoxMessage::getMessageString() const {
  if (isUndecryptable()) return QString("");
  const int kind = messageType.value_or(kKindText);
  if (kind != kKindText && kind != 30) return text;
  const QJsonDocument document = MiscUtil::receiveJson(text);
  if (document.isNull()) return text;
  if (!document.isObject()) return QString("");
  const QJsonValue msg = document.object().value(st::kMsg);
  if (msg.isString()) return msg.toString();
  if (msg.isObject()) return MiscUtil::dictionaryToString(msg.toObject());
  return QString("");
}

// --- Media info ---

QJsonObject SafeBoxMessage::mediaInfo() const {
  const QJsonDocument document = MiscUtil::receiveJson(text);
  return document.isObject() ? document.object() : QJsonObject();
}

QString SafeBoxMessage::mediaInfo_key_path() const {
  switch (messageType.value_or(-1)) {
    case kKindImage:
      return st::kImagePath;
    case kKindVoice:
      return st::kVoicePath;
    case kKindVideo:
      return st::kVideoPath;
    case kKindFile:
      return st::kFilePath;
    default:
      return QString();
  }
}

QString SafeBoxMessage::mediaInfo_key_key() const {
  switch (messageType.value_or(-1)) {
    case kKindImage:
      return st::kImageKey;
    case kKindVoice:
      return st::kVoiceKey;
    case kKindVideo:
      return st::kVideoKey;
    case kKindFile:
      return st::kFileKey;
    default:
      return QString();
  }
}

QString SafeBoxMessage::mediaInfo_key_image() const {
  switch (messageType.value_or(-1)) {
    case kKindImage:
      return st::kImagePath;
    case kKindVideo:
    case kKindFile:
      return st::kThumbPath;
    default:
      return QString();
  }
}

QString SafeBoxMessage::mediaInfo_key_size() const {
  switch (messageType.value_or(-1)) {
    case kKindImage:
    case kKindFile:
      return st::kFileSize;
    case kKindVideo:
      return st::kVideoSize;
    default:
      return QString();
  }
}

QString SafeBoxMessage::mediaInfo_key_thumb_path() const {
  const int kind = messageType.value_or(-1);
  return kind == kKindImage || kind == kKindVideo ? st::kThumbPath : QString();
}

QString SafeBoxMessage::mediaInfo_key_thumb_key() const {
  return st::kThumbKey;
}

QString SafeBoxMessage::mediaInfo_key_zipPassowrd() const {
  return st::kZipPassword;
}

QString SafeBoxMessage::mediaInfo_key_duration() const {
  return st::kVideoDuration;
}

// --- File names ---

QString SafeBoxMessage::safeNamePart(const QString& part) {
  QString safe;
  safe.reserve(part.size());
  for (const QChar c : part) {
    const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    safe += bad ? QLatin1Char('_') : c;
  }
  if (safe.toUtf8().size() > kMaxNamePartBytes) {
    // Keep a short ending (".pdf") so the file still opens with the right program.
    const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
    QString ending = dot > 0 && safe.size() - dot <= kMaxEndingChars ? safe.mid(dot) : QString();
    ending = cutToUtf8Bytes(ending, kMaxEndingChars * 4);
    safe = cutToUtf8Bytes(safe.left(safe.size() - ending.size()), kMaxNamePartBytes - ending.toUtf8().size()) + ending;
  }
  // The folder refuses any name holding "..": none inside, none made with the ending that follows.
  while (safe.contains(QLatin1String(".."))) safe.replace(QLatin1String(".."), QLatin1String("._"));
  if (safe.endsWith(QLatin1Char('.'))) safe[safe.size() - 1] = QLatin1Char('_');
  return safe;
}

QString SafeBoxMessage::fetchFileNameIsUploaded(bool uploaded) const {
  QString base;
  if (uploaded) {
    if (keep_key.isEmpty()) return QString("");
    base = QStringLiteral("keep_") + safeNamePart(keep_key);
  } else {
    if (!identifier || *identifier <= 0) return QString("");
    base = QStringLiteral("keep_local_") + QString::number(*identifier);
  }
  switch (messageType.value_or(-1)) {
    case kKindFile:
      return cutToUtf8Bytes(
          base + QLatin1Char('_') + safeNamePart(mediaInfo().value(st::kFileName).toVariant().toString()),
          kMaxNamePartBytes * 2);
    case kKindVideo:
      return base + QStringLiteral(".mp4");
    case kKindImage: {
      const QJsonValue gif = mediaInfo().value(st::kGifKey);
      const bool hasGif = !gif.isUndefined() && !gif.isNull();
      return base + (hasGif ? QStringLiteral(".gif") : QStringLiteral(".jpg"));
    }
    default:
      return base;
  }
}

QString SafeBoxMessage::fetchThumbFileNameIsUploaded(bool uploaded) const {
  if (uploaded) {
    if (keep_key.isEmpty()) return QString("");
    return QStringLiteral("keep_") + safeNamePart(keep_key) + QStringLiteral("_thumb.jpg");
  }
  if (!identifier || *identifier <= 0) return QString("");
  return QStringLiteral("keep_local_") + QString::number(*identifier) + QStringLiteral("_thumb.jpg");
}

QString SafeBoxMessage::fileName() const {
  const QString key = mediaInfo_key_path();
  if (key.isNull()) return QString();
  const QJsonValue value = mediaInfo().value(key);
  return value.isString() ? value.toString() : QString();
}

QString SafeBoxMessage::filePath() const {
  const QString name = fileName();
  if (name.isEmpty()) return QString();
  return DNMRMediaFileManager::getKeepFilePathByFileName(name);
}

QString SafeBoxMessage::imageName() const {
  const QString key = mediaInfo_key_image();
  if (key.isNull()) return QString();
  const QJsonValue value = mediaInfo().value(key);
  return value.isString() ? value.toString() : QString();
}
