/*
 * Turns one scheduled message into an encrypted envelope, hands it to the schedule-send call and
 * reports how that went. A start copies the sender values into the fields and picks one of two
 * payload builders by task kind; both lead to sendMessageInfo, which works out the topic and
 * envelope and makes the call. Outcomes pass through finish, which sets the state, then tells the
 * delegate, then the completion. The pending call holds the task only weakly, so the creator must
 * keep it alive until the outcome, and must fill in the content fields before the start.
 */
#include "core/filetransfer/DNMRShareUploadTask.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtGlobal>

#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace filetransfer {

namespace {

const QString kChatroomPrefix = QStringLiteral("chatroom#");

// The leading signed decimal number of a text, as a 64-bit integer; 0 without digits.
qint64 leadingInteger(const QString& text) {
  // For example "42abc" gives 42, "-7" gives -7 and "abc" gives 0.
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  // Taken after the sign, so a lone "-" counts as having no digits. The bound of 128 below is
  // needed because isDigit also accepts digits of other scripts.
  const qsizetype digitsStart = end;
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
  if (end == digitsStart) return 0;
  bool ok = false;
  const qint64 value = text.left(end).toLongLong(&ok);
  // A number too large for 64 bits fails to convert and becomes 0 too.
  return ok ? value : 0;
}

}  // namespace

// The constructor is private, which rules out make_shared. Tasks must be owned by a shared_ptr
// because sendMessageInfo relies on weak_from_this.
std::shared_ptr<DNMRShareUploadTask> DNMRShareUploadTask::create() {
  return std::shared_ptr<DNMRShareUploadTask>(new DNMRShareUploadTask());
}

DNMRShareUploadTask::~DNMRShareUploadTask() {
  qInfo("%s", "-[DNMRShareUploadTask dealloc]");
}

// Kept after the first read so that the "zip_password" in the payload equals the one an earlier
// reader was given. Setting an empty password makes the next read create a new one.
QString DNMRShareUploadTask::zipPassword() {
  if (zipPassword_.isEmpty()) zipPassword_ = createRandomAESKeyString();
  return zipPassword_;
}

void DNMRShareUploadTask::doSendUserName(const QString& name, qint64 id, const QString& display, const QString& tok,
                                         bool subAccount, const QList<DNMRShareUploadTaskReceiver>& receivers) {
  // Nothing clears this flag, so a failed task cannot be started again; a retry needs a new task.
  if (started_) return;
  started_ = true;
  userName = name;
  userID = id;
  displayName = display;
  token = tok;
  isSubAccount = subAccount;
  receiverObjecs = receivers;
  // Text, sticker and GIF carry their content in the text field, while the other four kinds carry
  // storage keys of files uploaded earlier.
  switch (taskType) {
    case kTaskText:
      sendMessageWithType(foundation::kWireScheduledText);
      break;
    case kTaskVideo:
      sendScheduleFileWithType(foundation::kWireScheduledVideo);
      break;
    case kTaskFile:
      sendScheduleFileWithType(foundation::kWireScheduledFile);
      break;
    case kTaskPhoto:
      sendScheduleFileWithType(foundation::kWireScheduledImage);
      break;
    case kTaskVoice:
      sendScheduleFileWithType(foundation::kWireScheduledVoice);
      break;
    case kTaskSticker:
      sendMessageWithType(foundation::kTypeSticker);
      break;
    case kTaskGif:
      sendMessageWithType(foundation::kTypeGif);
      break;
    // A taskType left at its initial 0 ends up here as well.
    default:
      // Nothing was scheduled: a creator must not count this as sent.
      updateTaskState(kStateFailed);
      break;
  }
}

void DNMRShareUploadTask::sendMessageWithType(int type) {
  QJsonObject payload;
  if (type == foundation::kWireScheduledText) {
    payload.insert(QStringLiteral("msg"), text);
  } else {
    // Text that is not a JSON object adds nothing to the payload, which then holds just the style
    // keys.
    const QJsonValue parsed = receiveJson(text);
    if (parsed.isObject()) payload = parsed.toObject();
  }
  // Runs after the content is in place, so a style key with the same name, even "msg", replaces
  // it.
  for (auto it = customStyleInfo.constBegin(); it != customStyleInfo.constEnd(); ++it)
    payload.insert(it.key(), it.value());
  sendMessageInfo(payload, type);
}

void DNMRShareUploadTask::sendScheduleFileWithType(int type) {
  QJsonObject payload = scheduleInitInfo;
  // Null entries are skipped. When two objects have the same field name, the later one's key
  // stays.
  for (const UploadObjectPtr& object : scheduleFileDict) {
    if (object) payload.insert(object->fields, object->s3Key);
  }
  // Written last, so no value of that name from scheduleInitInfo or the uploaded objects can
  // replace the password.
  payload.insert(QStringLiteral("zip_password"), zipPassword());
  sendMessageInfo(payload, type);
}

void DNMRShareUploadTask::sendMessageInfo(const QJsonObject& payload, int type) {
  // The creator always passes one receiver and a trigger time; without them nothing is sent.
  if (receiverObjecs.isEmpty() || !triggerTime) {
    fail();
    return;
  }
  const DNMRShareUploadTaskReceiver receiver = receiverObjecs.first();
  const QString topic = getTopicFromReceiveObject(receiver);
  // A receiver without a topic skips the encryption, and the one null test below then covers both
  // failures.
  const QString envelope = topic.isNull() ? QString() : getPayloadByInfo(payload, type, receiver, kScheduleFrom);
  if (envelope.isNull()) {
    fail();
    return;
  }
  // Weak, so a waiting request does not keep a released task alive; in that case no outcome is
  // reported.
  std::weak_ptr<DNMRShareUploadTask> weak = weak_from_this();
  API_scheduleSendMessage(
      userName, token, topic, type, *triggerTime, endDate, dayOfWeek, date, envelope, fileKeysForPayload(payload, type),
      isSubAccount,
      [weak](const QJsonValue& reply, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The call completes on a background queue, whereas the state, delegate and completion are
        // to be touched on the main queue.
        platform::DispatchQueue::main()->async([weak, reply, error] {
          const auto self = weak.lock();
          if (!self) return;
          // Success needs a JSON number equal to 1: a status of "1" as text, or true, counts as
          // failed.
          const bool ok = !error && reply.isObject() && reply.toObject().value(QStringLiteral("status")).isDouble() &&
                          reply.toObject().value(QStringLiteral("status")).toDouble() == 1.0;
          self->finish(ok ? kStateDone : kStateFailed, reply);
        });
      });
}

// Encrypts the payload with a key looked up by sender name and a content key hashed from origin,
// time and sender, then wraps the result with the message's outer fields. A null text means that
// some step gave no value, and sendMessageInfo turns that into a failure.
QString DNMRShareUploadTask::getPayloadByInfo(const QJsonObject& payload, int type,
                                              const DNMRShareUploadTaskReceiver& receiver, int from) {
  // Read once, so the hashed time stamp and the envelope's times describe the same moment.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QString time = platform::stringWithFormat("%.0f", double(now.toMSecsSinceEpoch()));
  // Ranges from 0 to 999, so ids can repeat between messages.
  const int id = int(QRandomGenerator::global()->bounded(1000));

  // For an anonymous group the nickname stands in for the account name in the key lookup, the
  // content key and "user_id", and no display name is sent.
  const bool anonymous = receiver.receiverType == DNMRShareUploadTaskReceiver::kAnonymousGroup;
  const QString sender = anonymous ? receiver.anonymous_name : userName;
  // Left null for an anonymous sender, which is what later keeps "display_name" out of the
  // envelope.
  QString display;
  if (!anonymous) display = displayName.isEmpty() ? userName : displayName;

  // The fixed " +0000" is right only because the time was taken in UTC.
  const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
  const QString contentKey =
      crypto::sha1(platform::stringWithFormat("FROM_%@_%@_%@", QString::number(from), stamp, sender));
  const QString key = HashKey::getGroupAESByAccountName(sender);
  if (contentKey.isNull() || key.isNull()) return QString();
  const QString cipher = HashKey::encodeStr(dictionaryToString(payload), key, contentKey, messageEncodeType);
  if (cipher.isNull()) return QString();

  QJsonObject envelope{
      {QStringLiteral("hash_content"), cipher},
      {QStringLiteral("type"), type},
      {QStringLiteral("id"), id},
      {QStringLiteral("time"), time},
      {QStringLiteral("hash_content_key"), contentKey},
      {QStringLiteral("hash_id"), 0},
      {QStringLiteral("hash_type"), messageEncodeType},
      {QStringLiteral("from"), from},
      {QStringLiteral("receiver"), receiver.receiveMember},
      {QStringLiteral("send_time"), time},
      {QStringLiteral("uuid"), QStringLiteral("from_share")},
      {QStringLiteral("duplicate_check_mode"), 1},
      {QStringLiteral("user_id"), sender},
  };
  if (!display.isNull()) envelope.insert(QStringLiteral("display_name"), display);
  return dictionaryToString(envelope);
}

QString DNMRShareUploadTask::getPayloadByInfo(const QJsonObject& payload, int type,
                                              const DNMRShareUploadTaskReceiver& receiver) {
  return getPayloadByInfo(payload, type, receiver, 0);
}

QString DNMRShareUploadTask::getTopicFromReceiveObject(const DNMRShareUploadTaskReceiver& receiver) {
  switch (receiver.receiverType) {
    case DNMRShareUploadTaskReceiver::kPerson: {
      // "#secretbase_ann" leads to "user/ann/SecretBase", and plain "ann" to
      // "user/ann/MessageBox".
      const QString secretBase = platform::stringWithFormat("%@secretbase_", QStringLiteral("#"));
      if (receiver.receiver.startsWith(secretBase))
        return platform::stringWithFormat("user/%@/SecretBase", receiver.receiver.mid(secretBase.size()));
      return platform::stringWithFormat("user/%@/MessageBox", receiver.receiver);
    }
    case DNMRShareUploadTaskReceiver::kGroup:
    case DNMRShareUploadTaskReceiver::kAnonymousGroup: {
      if (!receiver.receiver.startsWith(kChatroomPrefix)) return QString();
      // "chatroom#42" gives "chatroom/42/MessageBox" for a group and "anonymous/42/MessageBox" for
      // an anonymous one.
      const qint64 groupId = leadingInteger(receiver.receiver.mid(kChatroomPrefix.size()));
      return receiver.receiverType == DNMRShareUploadTaskReceiver::kGroup
                 ? platform::stringWithFormat("chatroom/%lld/MessageBox", groupId)
                 : platform::stringWithFormat("anonymous/%lld/MessageBox", groupId);
    }
    default:
      return QString();
  }
}

// Renames the payload's storage keys to numbered slots. The slots are fixed for each type: an
// image without "gif_key" fills fileKey1 and fileKey2, and one with only "gif_key" fills just
// fileKey3. Other types give an empty object.
QJsonObject DNMRShareUploadTask::fileKeysForPayload(const QJsonObject& payload, int type) {
  QList<QPair<const char*, const char*>> table;
  switch (type) {
    case foundation::kWireScheduledImage:
      table = {{"thumb_key", "fileKey1"}, {"image_key", "fileKey2"}, {"gif_key", "fileKey3"}};
      break;
    case foundation::kWireScheduledVoice:
      table = {{"voice_key", "fileKey1"}};
      break;
    case foundation::kWireScheduledVideo:
      table = {{"thumb_key", "fileKey1"}, {"video_key", "fileKey2"}};
      break;
    case foundation::kWireScheduledFile:
      table = {{"file_key", "fileKey1"}};
      break;
    default:
      break;
  }
  QJsonObject keys;
  for (const auto& [from, to] : table) {
    const QJsonValue value = payload.value(QLatin1String(from));
    if (value.isUndefined() || value.isNull()) continue;
    keys.insert(QLatin1String(to), value);
  }
  return keys;
}

void DNMRShareUploadTask::updateTaskState(qint32 newState) {
  finish(newState, QJsonValue(QJsonValue::Undefined));
}

void DNMRShareUploadTask::fail() {
  updateTaskState(kStateFailed);
}

void DNMRShareUploadTask::finish(qint32 newState, const QJsonValue& reply) {
  // Set before anyone is told, so a delegate that reads the task sees the new state.
  state = newState;
  if (const auto observer = delegate.lock()) observer->didTaskStateUpdate(*this);
  // Copied first: the completion may release the task.
  const Completion done = completion;
  if (done) done(newState, reply);
}

QString DNMRShareUploadTask::createRandomAESKeyString() {
  return HashKey::createRandomAESKeyString();
}

QString DNMRShareUploadTask::dictionaryToString(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

QJsonValue DNMRShareUploadTask::receiveJson(const QString& value) {
  if (value.isNull()) {
    qInfo("receiveJson fail stringData nil");
    return QJsonValue(QJsonValue::Undefined);
  }
  // Just objects and arrays are accepted; an empty text fails to parse and gives undefined without
  // a log line.
  const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8());
  if (document.isObject()) return document.object();
  if (document.isArray()) return document.array();
  return QJsonValue(QJsonValue::Undefined);
}

}  // namespace filetransfer
