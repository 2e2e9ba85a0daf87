/*
 * Moves one group message between its three forms: a row of the message table, a dictionary, and
 * the in-memory record. Writes bind their values by position from one shared list, so the SQL
 * texts and that list must keep the same column order. Instance methods swap in the table name of
 * the record's class, while the static ones work on GroupMessage directly. Forms that take a
 * connection do the work on it, and most forms without one wrap them in the write queue or the
 * read pool. Equality, copying and the message-box envelope are built on the same fields.
 */
#include "core/groups/GroupChat.h"

#include <QDebug>
#include <QHash>
#include <functional>

#include "core/database/MessageSearchSchema.h"
#include "core/database/records/MessagePayload.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {
using records::bindValue;

// Binding is by position: the 29 columns stand in the order in which insertValues() lists its
// values. A new column has to go to the same place in the column list, the placeholders and that
// function, or the later values land in the wrong columns.
const char kInsertSQL[] =
    "INSERT INTO GroupMessage (status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, "
    "edited, global_id, server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type, "
    "unique_id,topic_sequence_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?)";
// The insert above with id in front, 30 values in all, so that a bulk load can keep the ids its
// records bring along.
const char kInsertWithIdSQL[] =
    "INSERT INTO GroupMessage (id, status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, "
    "edited, global_id, server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type, "
    "unique_id,topic_sequence_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?)";
// The first 26 columns of the insert in the same order, then the id for the WHERE clause.
// updateWithDB() relies on this shared order to reuse the front of the insert's value list.
const char kUpdateSQL[] =
    "UPDATE GroupMessage SET status = ?, read_count = ?, owner = ?, msg = ?, group_id = ?, time = ?, msg_type = ?, "
    "duedate = ?, tr_id = ?, show = ?, tr_time = ?, receiver = ?, received_member = ?, read_member = ?, "
    "hash_content_key = ?, hash_id = ?, hash_type = ?, from_device = ?, send_time = ?, edited = ?, global_id = ?, "
    "server_time = ? , read_to_delete_second = ?, burn_time = ?, from_uuid = ?, play_status = ? WHERE id = ?";
const char kListAllSQL[] = "SELECT * FROM GroupMessage WHERE id IS NOT NULL ORDER BY id";

// Column keys of the dictionary form.
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kReadCount = QStringLiteral("read_count");
const QString kMsg = QStringLiteral("msg");
const QString kOwner = QStringLiteral("owner");
const QString kGroupId = QStringLiteral("group_id");
const QString kTime = QStringLiteral("time");
const QString kMsgType = QStringLiteral("msg_type");
const QString kDuedate = QStringLiteral("duedate");
const QString kShow = QStringLiteral("show");
const QString kTrId = QStringLiteral("tr_id");
const QString kTrTime = QStringLiteral("tr_time");
const QString kReceiver = QStringLiteral("receiver");
const QString kReceivedMember = QStringLiteral("received_member");
const QString kReadMember = QStringLiteral("read_member");
const QString kHashContentKey = QStringLiteral("hash_content_key");
const QString kHashId = QStringLiteral("hash_id");
const QString kHashType = QStringLiteral("hash_type");
const QString kFromDevice = QStringLiteral("from_device");
const QString kSendTime = QStringLiteral("send_time");
const QString kEdited = QStringLiteral("edited");
const QString kGlobalId = QStringLiteral("global_id");
const QString kServerTime = QStringLiteral("server_time");
const QString kBurnTime = QStringLiteral("burn_time");
const QString kReadToDeleteSecond = QStringLiteral("read_to_delete_second");
const QString kFromUUID = QStringLiteral("from_uuid");
const QString kPlayStatus = QStringLiteral("play_status");

// An unset value leaves its key out altogether instead of storing a null, so a reader of the
// dictionary can tell "not set" from 0.
template <typename T>
void putIfSet(QVariantMap& dict, const QString& key, const std::optional<T>& value) {
  if (value) dict.insert(key, QVariant::fromValue(*value));
}
// Only a null string is left out; an empty but non-null one is inserted, which keeps a text that
// was emptied apart from one that was never set.
void putIfSet(QVariantMap& dict, const QString& key, const QString& value) {
  if (!value.isNull()) dict.insert(key, value);
}
void putMsIfSet(QVariantMap& dict, const QString& key, const std::optional<double>& date) {
  if (date) dict.insert(key, MiscUtil::msStringFromDate(date));
}
// The key is tested first so that a missing date stays unset and is not handed to the conversion.
// This is the way back from putMsIfSet().
std::optional<double> dateFrom(const QVariantMap& dict, const QString& key) {
  if (!dict.contains(key)) return std::nullopt;
  return MiscUtil::dateFromMsObj(dict.value(key));
}
// Dates are held in seconds and sent in milliseconds: 12.5 becomes 12500.0. An unset date becomes
// 0.0, so the envelope's date keys are present even without a value.
double msOrZero(const std::optional<double>& date) {
  return date ? *date * 1000.0 : 0.0;
}
}  // namespace

// Members absent from this list, such as the schedule file keys and the cached HTML text, start at
// their defaults in the new object. Unlike copy(), this builds a plain GroupChat and cannot
// produce a derived class.
GroupChat::GroupChat(const GroupChat& other)
    : MessageProtocol(other),
      DNMRModelProtocol(other),
      tr_id(other.tr_id),
      tr_time(other.tr_time),
      receiver(other.receiver),
      receivedMemeber(other.receivedMemeber),
      readMemeber(other.readMemeber),
      hashContentKey(other.hashContentKey),
      hash_id(other.hash_id),
      hash_type(other.hash_type),
      send_time(other.send_time),
      edited(other.edited),
      readToDeleteTime(other.readToDeleteTime),
      burnTime(other.burnTime),
      fromUUID(other.fromUUID),
      playStatus(other.playStatus),
      note_type(other.note_type),
      unique_id(other.unique_id),
      ownContact(other.ownContact),
      medias(other.medias),
      chatId_(other.chatId_) {
  // The base class copy has already run at this point, so the topic sequence id is cleared by hand
  // to give the same result as copy().
  topicSequenceId.reset();
  // Takes the getter's answer and not the raw member, so a summary in the older format is stored
  // in its converted form, and a kind for which the getter answers null copies as null.
  feedbackRecord_ = other.feedback_record();
}

// makeEmpty() is virtual, so the copy has the class, and with it the table, of the original.
// Fields are assigned one by one on that object; a new stored property must be added here and in
// the copy constructor, or copies lose it silently.
GroupChatPtr GroupChat::copy() const {
  GroupChatPtr record = makeEmpty();
  // The copy keeps the row id, so it stands for the same row: updating it writes over the
  // original's row, and it compares equal to the original when that id is set.
  record->setID(chatId_);
  record->sender = sender;
  record->chatroomId = chatroomId;
  record->sendStatus = sendStatus;
  record->readCount = readCount;
  record->time = time;
  record->setText(text());
  record->messageType = messageType;
  record->dueDate = dueDate;
  record->tr_id = tr_id;
  record->show = show;
  record->tr_time = tr_time;
  record->receivedMemeber = receivedMemeber;
  record->receiver = receiver;
  record->hash_id = hash_id;
  record->hash_type = hash_type;
  record->readMemeber = readMemeber;
  record->hashContentKey = hashContentKey;
  record->fromDevice = fromDevice;
  record->send_time = send_time;
  record->ownContact = ownContact;
  record->edited = edited;
  record->global_id = global_id;
  record->server_time = server_time;
  record->readToDeleteTime = readToDeleteTime;
  record->fromUUID = fromUUID;
  record->burnTime = burnTime;
  record->playStatus = playStatus;
  record->setFeedback_record(feedback_record());
  record->note_type = note_type;
  record->unique_id = unique_id;
  record->medias = medias;
  return record;
}

// The SQL constants are written for GroupMessage, and a class with another table gets the name
// replaced wherever it occurs in the text. No column or alias in a statement passed here may
// therefore contain that word.
QString GroupChat::statement(const char* text) const {
  QString sql = QString::fromLatin1(text);
  const QString table = tableName();
  if (table != QLatin1String("GroupMessage")) sql.replace(QLatin1String("GroupMessage"), table);
  return sql;
}

// Example: row ids 5 and 9 that both carry global id 77 are equal. With global ids 0 and 0, or
// none, the ids must match instead, and two records without a row id are equal only if they are
// the same object.
bool GroupChat::isEqual(const GroupChat& other) const {
  // Rows of different tables never stand for the same message, whichever side asks.
  if (tableName() != other.tableName()) return false;
  if (this == &other) return true;
  if (other.global_id && *other.global_id != 0 && other.global_id == global_id) return true;
  return chatId_ && chatId_ == other.chatId_;
}

// A message that is not a group message fails the cast and compares unequal. A derived class
// passes the cast, and the table check in the overload above then decides.
bool GroupChat::isEqual(const MessageProtocol& other) const {
  const auto* group = dynamic_cast<const GroupChat*>(&other);
  return group && isEqual(*group);
}

bool GroupChat::isEqual(const DNMRModelProtocol& other) const {
  const auto* group = dynamic_cast<const GroupChat*>(&other);
  return group && isEqual(*group);
}

size_t GroupChat::hash() const {
  // Two records may be equal through the global id while their row ids differ and through the
  // row id while only one has a global id; only the table is common to every equal pair.
  return qHash(tableName());
}

// The stored text is passed through on each read together with the current kind, so a change of
// messageType can change the answer while feedbackRecord_ stays as it was.
QString GroupChat::feedback_record() const {
  return messagepayload::feedbackRecord(messageType, feedbackRecord_);
}

// Overwrites the stored fields of the record with the current row of the result set. The columns
// are looked up by name, so the query must select them all, which is why the lookups that fill
// whole records use SELECT *.
void GroupChat::setDataWithDBResult(const database::ResultSet& rs) {
  chatId_ = rs.longLongIntForColumn(kId);
  tr_id = rs.longLongIntForColumn(kTrId);
  hash_id = rs.longLongIntForColumn(kHashId);
  readToDeleteTime = rs.longLongIntForColumn(kReadToDeleteSecond);

  chatroomId = rs.intForColumn(kGroupId);
  readCount = rs.intForColumn(kReadCount);
  sendStatus = rs.intForColumn(kStatus);
  messageType = rs.intForColumn(kMsgType);
  show = rs.intForColumn(kShow);
  hash_type = rs.intForColumn(kHashType);
  fromDevice = rs.intForColumn(kFromDevice);
  edited = rs.intForColumn(kEdited);
  playStatus = rs.intForColumn(kPlayStatus);
  note_type = rs.intForColumn(QStringLiteral("note_type"));

  sender = rs.stringForColumn(kOwner);
  setText(rs.stringForColumn(kMsg));
  receiver = rs.stringForColumn(kReceiver);
  receivedMemeber = rs.stringForColumn(kReceivedMember);
  readMemeber = rs.stringForColumn(kReadMember);
  hashContentKey = rs.stringForColumn(kHashContentKey);
  fromUUID = rs.stringForColumn(kFromUUID);
  feedbackRecord_ = rs.stringForColumn(QStringLiteral("feedback_record"));
  unique_id = rs.stringForColumn(QStringLiteral("unique_id"));

  time = messagestore::dateColumn(rs, kTime);
  dueDate = messagestore::dateColumn(rs, kDuedate);
  tr_time = messagestore::dateColumn(rs, kTrTime);
  send_time = messagestore::dateColumn(rs, kSendTime);
  server_time = messagestore::dateColumn(rs, kServerTime);
  burnTime = messagestore::dateColumn(rs, kBurnTime);

  // A numeric read cannot tell NULL from 0, so 0 is turned back into "unset". Otherwise messages
  // without a server id would carry an id of 0 into dictionaries and the message-box envelope.
  const qint64 globalId = rs.longLongIntForColumn(kGlobalId);
  global_id = globalId != 0 ? std::optional<qint64>(globalId) : std::nullopt;
  const qint64 sequenceId = rs.longLongIntForColumn(QStringLiteral("topic_sequence_id"));
  topicSequenceId = sequenceId != 0 ? std::optional<qint64>(sequenceId) : std::nullopt;
}

// --- Insert and whole-row update ---

namespace {
// The insert's values from sendStatus through topicSequenceId.
QVariantList insertValues(const GroupChat& r) {
  // The order is a contract with the insert and update texts and with two callers that use
  // positions: updateWithDB() takes entries 0 to 25, and createModels() replaces entry 1.
  // Inserting a value ahead of these shifts both.
  return {bindValue(r.sendStatus),
          bindValue(std::optional<int>(r.readCount.value_or(0))),
          bindValue(r.sender),
          bindValue(r.text()),
          bindValue(r.chatroomId),
          bindValue(r.time),
          bindValue(r.messageType),
          bindValue(r.dueDate),
          bindValue(r.tr_id),
          bindValue(r.show),
          bindValue(r.tr_time),
          bindValue(r.receiver),
          bindValue(r.receivedMemeber),
          bindValue(r.readMemeber),
          bindValue(r.hashContentKey),
          bindValue(r.hash_id),
          bindValue(r.hash_type),
          bindValue(r.fromDevice),
          bindValue(r.send_time),
          bindValue(r.edited),
          bindValue(r.global_id),
          bindValue(r.server_time),
          bindValue(r.readToDeleteTime),
          bindValue(r.burnTime),
          bindValue(r.fromUUID),
          bindValue(r.playStatus),
          bindValue(r.note_type),
          bindValue(r.unique_id),
          bindValue(r.topicSequenceId)};
}
}  // namespace

bool GroupChat::createWithDB(database::Connection& db) {
  // An unset read count is written as 0 here, not as NULL, because insertValues() fills it in. The
  // record's own readCount stays unset.
  const bool ok = db.executeUpdate(statement(kInsertSQL), insertValues(*this));
  // The id must be read on the same connection right after the insert; another insert in between
  // would change the answer.
  if (ok) chatId_ = db.lastInsertRowId();
  return ok;
}

bool GroupChat::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

bool GroupChat::updateWithDB(database::Connection& db) {
  // Entries 26 to 28 (note type, unique id, topic sequence id) are cut off, so a whole-row update
  // leaves those columns as they are. The id then becomes value 27, the one for the WHERE clause.
  // If chatId_ is unset it binds as NULL, and "id = NULL" matches no row.
  QVariantList values = insertValues(*this).mid(0, 26);  // sendStatus through playStatus
  values.append(bindValue(chatId_));
  const bool ok = db.executeUpdate(statement(kUpdateSQL), values);
  // The console only, as the other clients report it.
  qDebug().noquote() << platform::stringWithFormat("update %@", records::outcomeText(ok));
  return ok;
}

void GroupChat::update() {
  records::updateInWriteQueue(tableName(), [this](database::Connection& db) { return updateWithDB(db); });
}

// --- Dictionary and bulk forms ---

QVariantMap GroupChat::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  // Numbers keep their type while dates go in as millisecond strings. The note type, unique id,
  // topic sequence id and reaction summary are not part of this form, so a round trip through
  // initWithDictionary() does not carry them.
  QVariantMap dict;
  putIfSet(dict, kId, chatId_);
  putIfSet(dict, kStatus, sendStatus);
  putIfSet(dict, kReadCount, readCount);
  putIfSet(dict, kMsg, text());
  putIfSet(dict, kOwner, sender);
  putIfSet(dict, kGroupId, chatroomId);
  putMsIfSet(dict, kTime, time);
  putIfSet(dict, kMsgType, messageType);
  putMsIfSet(dict, kDuedate, dueDate);
  putIfSet(dict, kShow, show);
  putIfSet(dict, kTrId, tr_id);
  putMsIfSet(dict, kTrTime, tr_time);
  putIfSet(dict, kReceiver, receiver);
  putIfSet(dict, kReceivedMember, receivedMemeber);
  putIfSet(dict, kHashType, hash_type);
  putIfSet(dict, kHashId, hash_id);
  putIfSet(dict, kHashContentKey, hashContentKey);
  putIfSet(dict, kReadMember, readMemeber);
  putIfSet(dict, kFromDevice, fromDevice);
  putMsIfSet(dict, kSendTime, send_time);
  putIfSet(dict, kEdited, edited);
  putIfSet(dict, kGlobalId, global_id);
  putMsIfSet(dict, kServerTime, server_time);
  putIfSet(dict, kReadToDeleteSecond, readToDeleteTime);
  putIfSet(dict, kFromUUID, fromUUID);
  putMsIfSet(dict, kBurnTime, burnTime);
  putIfSet(dict, kPlayStatus, playStatus);
  // The template is merged last, once the record's own keys are in place.
  records::mergeTemplate(dict, tmpl);
  return dict;
}

// Sets each field from its key, so using it on a filled record does not merge: a date whose key is
// missing is cleared. Fields that have no key in this form keep their old value. The result is
// true whatever the dictionary holds.
bool GroupChat::initWithDictionary(const QVariantMap& dict) {
  chatId_ = records::longLongFrom(dict, kId);
  sendStatus = records::intFrom(dict, kStatus);
  readCount = records::intFrom(dict, kReadCount);
  setText(records::textFrom(dict, kMsg));
  sender = records::textFrom(dict, kOwner);
  chatroomId = records::intFrom(dict, kGroupId);
  time = dateFrom(dict, kTime);
  messageType = records::intFrom(dict, kMsgType);
  dueDate = dateFrom(dict, kDuedate);
  show = records::intFrom(dict, kShow);
  tr_id = records::longLongFrom(dict, kTrId);
  tr_time = dateFrom(dict, kTrTime);
  receiver = records::textFrom(dict, kReceiver);
  receivedMemeber = records::textFrom(dict, kReceivedMember);
  hash_type = records::intFrom(dict, kHashType);
  hash_id = records::longLongFrom(dict, kHashId);
  hashContentKey = records::textFrom(dict, kHashContentKey);
  readMemeber = records::textFrom(dict, kReadMember);
  fromDevice = records::intFrom(dict, kFromDevice);
  send_time = dateFrom(dict, kSendTime);
  edited = records::intFrom(dict, kEdited);
  global_id = records::longLongFrom(dict, kGlobalId);
  server_time = dateFrom(dict, kServerTime);
  readToDeleteTime = records::longLongFrom(dict, kReadToDeleteSecond);
  fromUUID = records::textFrom(dict, kFromUUID);
  burnTime = dateFrom(dict, kBurnTime);
  playStatus = records::intFrom(dict, kPlayStatus);
  return true;
}

// Runs in the write queue although it only reads, so it must not be called from inside that queue.
// The list is filled through a reference captured by the block and stays empty if no row is found.
QList<GroupChatPtr> GroupChat::listAll() {
  QList<GroupChatPtr> list;
  records::inWriteQueue([&](database::Connection& db) {
    list = messagestore::lookupAll<GroupChatPtr>(db, QString::fromLatin1(kListAllSQL), {},
                                                 [] { return std::make_shared<GroupChat>(); });
  });
  return list;
}

QList<QVariantMap> GroupChat::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const GroupChatPtr& record : listAll()) list.append(record->toDictionaryWithTemplate(tmpl));
  return list;
}

QList<QVariantMap> GroupChat::allConvertToDictionary() {
  return allConvertToDictionaryWithTemplate({});
}

// Each record is inserted in its own transaction, so one failing row is logged and does not undo
// the rows before it. The records in the list are changed too: their ids are set from the database
// after a successful insert.
void GroupChat::createModels(const QList<GroupChatPtr>& list) {
  records::createEachInOwnTransaction(
      list.size(),
      [&](database::Connection& db, qsizetype i) {
        const GroupChatPtr& record = list.at(i);
        QVariantList values = insertValues(*record);
        // Undoes the default of 0 from insertValues(), so an unset count stays NULL. This has to
        // come before the id is prepended, because afterwards position 1 holds the status.
        values[1] = bindValue(record->readCount);  // as held
        values.prepend(bindValue(record->chatId_));
        const bool ok = db.executeUpdate(QString::fromLatin1(kInsertWithIdSQL), values);
        if (ok) {
          record->chatId_ = db.lastInsertRowId();
          // Uses the handle of the insert, and only after it succeeded, so no id is handed to the
          // search index for a row that was not written.
          searchindex::pendInsertedId(db, searchindex::kGroupMessageTable, db.lastInsertRowId());
        }
        return ok;
      },
      [&](qsizetype i) {
        DLogDebug("createModels -- create groupChat fail -- %@", list.at(i)->chatroomId.value_or(0));
      });
}

// Translates the stored kind into the one used in the envelope. Image and voice have wire values
// of their own, and hidden and timer-removed messages both become a delete. An unset kind, or one
// not listed, yields no value, and toMSGDictionary() then leaves out "type".
std::optional<int> GroupChat::getControlType() const {
  switch (messageType.value_or(-1)) {
    case kTypeText:
      return kTypeText;
    case kTypeImage:
      return foundation::kWireImage;
    case kTypeVoice:
      return foundation::kWireVoice;
    case kTypeVideo:
      return kTypeVideo;
    case kTypeGif:
      return kTypeGif;
    case kTypeFile:
      return kTypeFile;
    case kTypeSticker:
      return kTypeSticker;
    case kTypeContactCard:
      return kTypeContactCard;
    case kTypeConference:
      return kTypeConference;
    case kTypeHidden:
    case kTypeRemovedByTimer:
      return foundation::kWireDelete;
    default:
      return std::nullopt;
  }
}

// Works on a parsed copy, so the record's text is untouched. Example: an image payload with
// "thumb_path", "image_path" and one further key comes back with the further key alone. Kinds
// without a list below are only parsed and written out again.
QString GroupChat::getHashContent() const {
  if (text().isNull()) return QString();
  const QJsonDocument document = MiscUtil::receiveJson(text());
  if (!document.isObject()) return QString();
  QJsonObject payload = document.object();
  QStringList localKeys;
  switch (messageType.value_or(-1)) {
    case kTypeImage:
      localKeys = {QStringLiteral("thumb_path"), QStringLiteral("image_path")};
      break;
    case kTypeVoice:
      // For voice the duration is dropped along with the path.
      localKeys = {QStringLiteral("voice_duration"), QStringLiteral("voice_path")};
      break;
    case kTypeVideo:
      localKeys = {QStringLiteral("thumb_path"), QStringLiteral("video_path")};
      break;
    case kTypeFile:
      localKeys = {QStringLiteral("ori_path"), QStringLiteral("file_path")};
      break;
    default:
      break;
  }
  for (const QString& key : localKeys) payload.remove(key);
  return MiscUtil::dictionaryToString(payload);
}

// Narrower than getControlType(): conference and timer-removed messages have a control type but
// are not accepted here.
bool GroupChat::checkCanBackup() const {
  return messagepayload::kindIn(messageType, {kTypeText, kTypeImage, kTypeVoice, kTypeVideo, kTypeGif, kTypeFile,
                                              kTypeSticker, kTypeContactCard, kTypeHidden});
}

// Unlike the dictionary form, dates are numbers here and an unset date is sent as 0, while other
// unset values are left out. The signed-in account, not the record's own receiver field, fills
// both the topic and the payload's "receiver".
QVariantMap GroupChat::toMSGDictionary() const {
  const QString account = LoginManager::instance().loginAccountName();
  QVariantMap dict;
  putIfSet(dict, kGlobalId, global_id);
  putIfSet(dict, QStringLiteral("sender"), sender);
  dict.insert(kServerTime, msOrZero(server_time));
  dict.insert(QStringLiteral("topic"), platform::stringWithFormat("user/%@/MessageBox", account));

  QVariantMap payload;
  payload.insert(kDuedate, msOrZero(dueDate));
  putIfSet(payload, QStringLiteral("from"), fromDevice);
  putIfSet(payload, kId, chatId_);
  payload.insert(kSendTime, msOrZero(send_time));
  payload.insert(kTime, msOrZero(time));
  putIfSet(payload, QStringLiteral("user_id"), sender);
  putIfSet(payload, kHashContentKey, hashContentKey);
  putIfSet(payload, kHashId, hash_id);
  putIfSet(payload, QStringLiteral("hash_content"), getHashContent());
  // A fixed 1, whatever the record's hash_type holds.
  payload.insert(kHashType, 1);
  putIfSet(payload, kReceiver, account);
  putIfSet(payload, QStringLiteral("type"), getControlType());
  // A boolean, not the stored number: true only for a text message whose edited is exactly 1. An
  // edited image gives false, and so does an unset value.
  payload.insert(kEdited, messageType == kTypeText && edited == 1);
  payload.insert(QStringLiteral("msg_process_mode"), 1);
  dict.insert(QStringLiteral("payload"), payload);
  return dict;
}

// --- Lookups ---

namespace {
const char kReadShownSQL[] = "SELECT * FROM GroupMessage WHERE id=? AND show=1";
const char kReadEvenHideSQL[] = "SELECT * FROM GroupMessage WHERE id=?";
const char kStoredMessageTypeSQL[] = "SELECT msg_type FROM GroupMessage WHERE id=?";
const char kReadUniqueIdSQL[] = "SELECT * FROM GroupMessage WHERE unique_id = ?";
const char kReadUniqueIdShowSQL[] = "SELECT * FROM GroupMessage WHERE unique_id = ? AND show = ?";
}  // namespace

// A hidden row gives nullptr even though it exists. The statement and makeEmpty() both follow the
// record's class, so a derived record is looked up in its own table and comes back as its own
// class.
GroupChatPtr GroupChat::readShownRow(database::Connection& db) const {
  if (!chatId_) return nullptr;
  return messagestore::lookup<GroupChatPtr>(db, statement(kReadShownSQL), {*chatId_}, [this] { return makeEmpty(); });
}

GroupChatPtr GroupChat::readShownRow() const {
  return records::fromReadPool<GroupChatPtr>([this](database::Connection& db) { return readShownRow(db); });
}

// Reads a single column instead of building a record, for callers that need just the kind. No row
// gives an empty result, whereas a row whose kind is NULL gives 0.
std::optional<int> GroupChat::storedMessageType(std::optional<qint64> chatId, database::Connection& db) {
  if (!chatId) return std::nullopt;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kStoredMessageTypeSQL), {*chatId});
  if (!rs.next()) return std::nullopt;
  return rs.intForColumn(QStringLiteral("msg_type"));
}

GroupChatPtr GroupChat::readEvenHide(std::optional<qint64> chatId, database::Connection& db) {
  if (!chatId) return nullptr;
  return messagestore::lookup<GroupChatPtr>(db, QString::fromLatin1(kReadEvenHideSQL), {*chatId},
                                            [] { return std::make_shared<GroupChat>(); });
}

GroupChatPtr GroupChat::readEvenHide(std::optional<qint64> chatId) {
  // The overload with a handle makes the same test; making it here as well spares a trip to the
  // read pool when there is no id to look for.
  if (!chatId) return nullptr;
  return records::fromReadPool<GroupChatPtr>([&](database::Connection& db) { return readEvenHide(chatId, db); });
}

std::shared_ptr<MessageProtocol> GroupChat::readEvenHideByProtocol() const {
  return readEvenHide(chatId_);
}

// The flag selects between two statements, since "show = NULL" would match nothing. A given value
// is reduced to 0 or 1 before binding: 5 is bound as 1, because the column is compared for
// equality.
GroupChatPtr GroupChat::readByUniqueID(const QString& uniqueId, std::optional<int> show, database::Connection& db) {
  auto make = [] { return std::make_shared<GroupChat>(); };
  GroupChatPtr record =
      show ? messagestore::lookup<GroupChatPtr>(db, QString::fromLatin1(kReadUniqueIdShowSQL),
                                                {bindValue(uniqueId), (*show != 0) ? 1 : 0}, make)
           : messagestore::lookup<GroupChatPtr>(db, QString::fromLatin1(kReadUniqueIdSQL), {bindValue(uniqueId)}, make);
  // Photos are loaded on the same handle, so they come from the same view of the database as the
  // row. For an album the unique id is also the key of its photos; other kinds leave medias empty.
  if (record && record->messageType == kTypeAlbum) record->medias = AlbumMedia::loadMediaByAlbumId(uniqueId, 1, db);
  return record;
}
