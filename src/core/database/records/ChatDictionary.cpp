// The dictionary forms of a one-to-one message, its reaction summary and call-record texts.
#include <QDebug>
#include <QJsonArray>
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {
using records::bindValue;

const char kListAllSQL[] = "SELECT * FROM Message WHERE id IS NOT NULL ORDER BY id";
const char kCreateModelsSQL[] =
    "INSERT INTO Message (id, status, read_count, owner, msg, chat_room_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, hash_type, hash_id, hash_content_key, from_device, send_time, edited, global_id, server_time, "
    "read_to_delete_second, burn_time, from_uuid, play_status, feedback_record, note_type, "
    "unique_id,topic_sequence_id) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kUpdateFeedbackRecordSQL[] = "UPDATE Message SET feedback_record = ? WHERE global_id = ?";

const char kMessageBoxTopic[] = "user/%@/MessageBox";
constexpr int kHashTypePlain = 1;
constexpr int kProcessModeOne = 1;
constexpr int kCallFinishedStatus = 4;
constexpr qint64 kPersonRoomType = 0;

// Columns of the dictionary form.
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kReadCount = QStringLiteral("read_count");
const QString kMsg = QStringLiteral("msg");
const QString kOwner = QStringLiteral("owner");
const QString kChatRoomId = QStringLiteral("chat_room_id");
const QString kMsgType = QStringLiteral("msg_type");
const QString kShow = QStringLiteral("show");
const QString kTrId = QStringLiteral("tr_id");
const QString kHashType = QStringLiteral("hash_type");
const QString kHashId = QStringLiteral("hash_id");
const QString kHashContentKey = QStringLiteral("hash_content_key");
const QString kFromDevice = QStringLiteral("from_device");
const QString kEdited = QStringLiteral("edited");
const QString kGlobalId = QStringLiteral("global_id");
const QString kTime = QStringLiteral("time");
const QString kDuedate = QStringLiteral("duedate");
const QString kTrTime = QStringLiteral("tr_time");
const QString kSendTime = QStringLiteral("send_time");
const QString kServerTime = QStringLiteral("server_time");
const QString kReadToDeleteSecond = QStringLiteral("read_to_delete_second");
const QString kFromUUID = QStringLiteral("from_uuid");
const QString kBurnTime = QStringLiteral("burn_time");
const QString kPlayStatus = QStringLiteral("play_status");

// Milliseconds since 1970, not rounded; 0 for no date.
double msOrZero(std::optional<double> date) {
  return date ? *date * 1000.0 : 0.0;
}

template <typename T>
void setIfExist(QJsonObject& dict, const QString& key, const std::optional<T>& value) {
  if (value) dict.insert(key, QJsonValue(static_cast<qint64>(*value)));
}

// Local file paths a payload of the kind carries.
QStringList localPathKeys(int kind) {
  switch (kind) {
    case Chat::kTypeImage:
      return {QStringLiteral("thumb_path"), QStringLiteral("image_path")};
    case Chat::kTypeVoice:
      return {QStringLiteral("voice_duration"), QStringLiteral("voice_path")};
    case Chat::kTypeVideo:
      return {QStringLiteral("thumb_path"), QStringLiteral("video_path")};
    case Chat::kTypeFile:
      return {QStringLiteral("ori_path"), QStringLiteral("file_path")};
    default:
      return {};
  }
}

QString textOrNull(std::optional<qint64> value) {
  return value ? QString::number(*value) : QString();
}
}  // namespace

// --- Dictionary form ---

QVariantMap Chat::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  using foundation::setObjectIfExist;
  setObjectIfExist(dict, kId, chatId_);
  setObjectIfExist(dict, kStatus, sendStatus);
  setObjectIfExist(dict, kReadCount, readCount);
  setObjectIfExist(dict, kMsg, QVariant(text()));
  setObjectIfExist(dict, kOwner, QVariant(sender));
  setObjectIfExist(dict, kChatRoomId, chatroomId);
  setObjectIfExist(dict, kMsgType, messageType);
  setObjectIfExist(dict, kShow, show);
  setObjectIfExist(dict, kTrId, tr_id);
  setObjectIfExist(dict, kHashType, hash_type);
  setObjectIfExist(dict, kHashId, hashID);
  setObjectIfExist(dict, kHashContentKey, QVariant(hashContentKey));
  setObjectIfExist(dict, kFromDevice, fromDevice);
  setObjectIfExist(dict, kEdited, edited);
  setObjectIfExist(dict, kGlobalId, global_id);
  setObjectIfExist(dict, kTime, QVariant(MiscUtil::msStringFromDate(time)));
  setObjectIfExist(dict, kDuedate, QVariant(MiscUtil::msStringFromDate(dueDate)));
  setObjectIfExist(dict, kTrTime, QVariant(MiscUtil::msStringFromDate(tr_time)));
  setObjectIfExist(dict, kSendTime, QVariant(MiscUtil::msStringFromDate(send_time)));
  setObjectIfExist(dict, kServerTime, QVariant(MiscUtil::msStringFromDate(server_time)));
  setObjectIfExist(dict, kReadToDeleteSecond, readToDeleteTime);
  setObjectIfExist(dict, kFromUUID, QVariant(fromUUID));
  setObjectIfExist(dict, kBurnTime, QVariant(MiscUtil::msStringFromDate(burnTime)));
  setObjectIfExist(dict, kPlayStatus, playStatus);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool Chat::initWithDictionary(const QVariantMap& dict) {
  setID(records::longLongFrom(dict, kId));
  sendStatus = records::intFrom(dict, kStatus);
  readCount = records::intFrom(dict, kReadCount);
  setText(records::textFrom(dict, kMsg));
  sender = records::textFrom(dict, kOwner);
  chatroomId = records::intFrom(dict, kChatRoomId);
  messageType = records::intFrom(dict, kMsgType);
  show = records::intFrom(dict, kShow);
  tr_id = records::longLongFrom(dict, kTrId);
  hash_type = records::longLongFrom(dict, kHashType);
  hashID = records::longLongFrom(dict, kHashId);
  hashContentKey = records::textFrom(dict, kHashContentKey);
  fromDevice = records::intFrom(dict, kFromDevice);
  edited = records::intFrom(dict, kEdited);
  global_id = records::longLongFrom(dict, kGlobalId);
  readToDeleteTime = records::longLongFrom(dict, kReadToDeleteSecond);
  fromUUID = records::textFrom(dict, kFromUUID);
  playStatus = records::intFrom(dict, kPlayStatus);

  time = MiscUtil::dateFromMsObj(dict.value(kTime));
  dueDate = MiscUtil::dateFromMsObj(dict.value(kDuedate));
  tr_time = MiscUtil::dateFromMsObj(dict.value(kTrTime));
  send_time = MiscUtil::dateFromMsObj(dict.value(kSendTime));
  server_time = MiscUtil::dateFromMsObj(dict.value(kServerTime));
  burnTime = MiscUtil::dateFromMsObj(dict.value(kBurnTime));

  // Rows move between devices with the writer's room ids; this database's person room wins.
  if (const ChatRoomPtr room = ChatRoom::readByAccountName(sender, kPersonRoomType)) {
    if (const std::optional<qint64>& roomId = room->chatRoomId()) {
      const std::optional<int> original = chatroomId;
      chatroomId = static_cast<int>(*roomId);
      if (original != chatroomId)
        qInfo().noquote() << platform::stringWithFormat("change chatroom id %d ori %d", *chatroomId,
                                                        original.value_or(0));
    }
  }
  return true;
}

bool Chat::isEqual(const DNMRModelProtocol& other) const {
  const auto* chat = dynamic_cast<const Chat*>(&other);
  return chat && isEqual(static_cast<const MessageProtocol&>(*chat));
}

// --- Message-box form ---

std::optional<int> Chat::getControlType() const {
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
    case kTypeHidden:
    case kTypeRemovedByTimer:
      return foundation::kWireDelete;
    default:
      return std::nullopt;
  }
}

QString Chat::getHashContent() const {
  if (text().isEmpty()) return QString();
  const std::optional<QJsonObject> payload = txtDict();
  if (!payload || payload->isEmpty()) return QString();
  QJsonObject content = *payload;
  for (const QString& key : localPathKeys(messageType.value_or(-1))) content.remove(key);
  return MiscUtil::dictionaryToString(content);
}

QJsonObject Chat::toMSGDictionary() const {
  const QString account = LoginManager::instance().loginAccountName();
  QJsonObject payload;
  payload.insert(QStringLiteral("duedate"), msOrZero(dueDate));
  setIfExist(payload, QStringLiteral("from"), fromDevice);
  setIfExist(payload, QStringLiteral("id"), chatId_);
  payload.insert(QStringLiteral("send_time"), msOrZero(send_time));
  payload.insert(QStringLiteral("time"), msOrZero(time));
  foundation::setObjectIfExist(payload, QStringLiteral("user_id"), sender);
  foundation::setObjectIfExist(payload, QStringLiteral("hash_content_key"), hashContentKey);
  setIfExist(payload, QStringLiteral("hash_id"), hashID);
  foundation::setObjectIfExist(payload, QStringLiteral("hash_content"), getHashContent());
  payload.insert(QStringLiteral("hash_type"), kHashTypePlain);
  foundation::setObjectIfExist(payload, QStringLiteral("receiver"), account);
  setIfExist(payload, QStringLiteral("type"), getControlType());
  if (messageType == kTypeText && edited.value_or(0) != 0) payload.insert(QStringLiteral("edited"), true);
  payload.insert(QStringLiteral("msg_process_mode"), kProcessModeOne);

  QJsonObject message;
  setIfExist(message, kGlobalId, global_id);
  foundation::setObjectIfExist(message, QStringLiteral("sender"), sender);
  message.insert(kServerTime, msOrZero(server_time));
  message.insert(QStringLiteral("topic"), platform::stringWithFormat(kMessageBoxTopic, account));
  message.insert(QStringLiteral("payload"), payload);
  return message;
}

// --- Reactions, call records, backup ---

bool Chat::feedbackHaveValue() const {
  return messagetable::feedbackHaveValue(feedback_record());
}

bool Chat::updateFeedbackRecordWithDB(database::Connection& db) {
  const QString record = feedback_record();
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateFeedbackRecordSQL), {bindValue(record), bindValue(global_id)});
  if (!ok) DLogDebug("Chat updateFeedbackRecordWithDB fail - %@ - %@", textOrNull(global_id), record);
  return ok;
}

QString Chat::getCallDescription() const {
  if (messageType != kTypeCall) {
    DLogDebug("%s - wrong msgType(%@)", "Chat getCallDescription", textOrNull(messageType));
    return QString();
  }
  const int status = sendStatus.value_or(-1);
  if (sendStatus && status >= 0 && status < kCallFinishedStatus) {
    const bool mine = sender == LoginManager::instance().loginAccountName();
    return foundation::localized(mine ? QStringLiteral("call_history_canceled")
                                      : QStringLiteral("call_history_missed"));
  }
  if (sendStatus && status == kCallFinishedStatus) return getMessageString();
  DLogDebug("%s - unknow call history statu(%@)", "Chat getCallDescription", textOrNull(sendStatus));
  return QString("");
}

bool Chat::checkCanBackup() const {
  switch (messageType.value_or(-1)) {
    case kTypeText:
    case kTypeImage:
    case kTypeVoice:
    case kTypeVideo:
    case kTypeGif:
    case kTypeFile:
    case kTypeSticker:
    case kTypeContactCard:
    case kTypeHidden:
      return true;
    default:
      return false;
  }
}

// --- Whole table ---

QList<ChatPtr> Chat::listAll() {
  return messagetable::queryInPool<Chat>(kListAllSQL, {});
}

QVariantList Chat::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QVariantList list;
  for (const ChatPtr& record : listAll()) list.append(record->toDictionaryWithTemplate(tmpl));
  return list;
}

void Chat::createModels(const QList<ChatPtr>& models) {
  if (models.isEmpty()) return;
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return;
  // One transaction: a failed insert undoes only its own statement.
  queue->inTransaction([&](database::Connection& db, bool&) {
    for (const ChatPtr& m : models) {
      const bool ok = db.executeUpdate(QString::fromLatin1(kCreateModelsSQL), {bindValue(m->chatId_),
                                                                               bindValue(m->sendStatus),
                                                                               bindValue(m->readCount),
                                                                               bindValue(m->sender),
                                                                               bindValue(m->text()),
                                                                               bindValue(m->chatroomId),
                                                                               bindValue(m->time),
                                                                               bindValue(m->messageType),
                                                                               bindValue(m->dueDate),
                                                                               bindValue(m->tr_id),
                                                                               bindValue(m->show),
                                                                               bindValue(m->tr_time),
                                                                               bindValue(m->hash_type),
                                                                               bindValue(m->hashID),
                                                                               bindValue(m->hashContentKey),
                                                                               bindValue(m->fromDevice),
                                                                               bindValue(m->send_time),
                                                                               bindValue(m->edited),
                                                                               bindValue(m->global_id),
                                                                               bindValue(m->server_time),
                                                                               bindValue(m->readToDeleteTime),
                                                                               bindValue(m->burnTime),
                                                                               bindValue(m->fromUUID),
                                                                               bindValue(m->playStatus),
                                                                               bindValue(m->feedback_record()),
                                                                               bindValue(m->note_type),
                                                                               bindValue(m->unique_id),
                                                                               bindValue(m->topicSequenceId)});
      if (ok) {
        m->chatId_ = db.lastInsertRowId();
        searchindex::pendInsertedId(db, searchindex::kMessageTable, db.lastInsertRowId());
      } else {
        DLogDebug("createModels -- create Chat fail -- %@", textOrNull(m->global_id));
      }
    }
  });
}
