#include "core/engine/MessageApiRecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <mutex>

#include "core/engine/EngineKeys.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/MessageEcho.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/JsonText.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"

namespace {

std::mutex& clockLock() {
  static std::mutex lock;
  return lock;
}

std::function<double()>& clockFunction() {
  static std::function<double()> clock;
  return clock;
}

// A value that is there: JSON null counts as missing.
bool isPresent(const QJsonValue& value) {
  return !value.isUndefined() && !value.isNull();
}

QString textOf(const QJsonValue& value) {
  return value.isString() ? value.toString() : QString();
}

qint64 int64Of(const QJsonValue& value) {
  return engine::checkedInt64(value, engine::TextNumbers::Accept).value_or(0);
}

int int32Of(const QJsonValue& value) {
  return engine::checkedInt32(value, engine::TextNumbers::Accept).value_or(0);
}

// The echo made from the envelope's id by the kind of topic; null when the topic has none.
QString echoForTopic(const QString& topic, const QVariant& id) {
  namespace key = engine::key;
  if (topic.startsWith(key::kTopicChatroomPrefix) || topic.startsWith(key::kTopicAnonymousPrefix)) {
    return engine::createEchoWithGroupChatId(id);
  }
  const bool messageBox = topic.endsWith(key::kTopicMessageBoxSuffix) &&
                          (topic.startsWith(key::kTopicUserPrefix) || topic.startsWith(key::kTopicBotPrefix));
  const bool secretBase = topic.endsWith(key::kTopicSecretBaseSuffix) && topic.startsWith(key::kTopicUserPrefix);
  if (messageBox || secretBase) return engine::createEchoWithChatId(id);
  return QString();
}

// The envelope's due date in ms, or 0: a value that is not a number, and a date
// kFarDuedateDays calendar days ahead or more, give 0; a past date stays.
qint64 duedateOf(const QJsonValue& value, double now) {
  if (!isPresent(value)) return 0;
  const std::optional<qint64> ms = engine::checkedInt64(value, engine::TextNumbers::Accept);
  if (!ms) return 0;
  if (MiscUtil::daysBetweenDate(now, static_cast<double>(*ms) / 1000.0) >=
      DNMRWebApi_SendMessage_Input::kFarDuedateDays) {
    return 0;
  }
  return *ms;
}

}  // namespace

// --- DNMRWebApi_SendMessage_Input ---

DNMRWebApi_SendMessage_InputPtr DNMRWebApi_SendMessage_Input::initWithPayload(const QString& payload,
                                                                              const QString& topic) {
  namespace key = engine::key;
  const QJsonDocument document = MiscUtil::receiveJson(payload);
  // An envelope that is not a JSON object is never sent: the service could not read it.
  if (!document.isObject()) return nullptr;
  const QJsonObject envelope = document.object();

  QJsonValue id = envelope.value(key::kId);
  const QJsonValue type = envelope.value(key::kType);
  QString time = foundation::stringExistForKey(envelope, key::kTime);
  if (isPresent(id) && isPresent(type) &&
      engine::checkedInt32(type, engine::TextNumbers::Accept) == foundation::kWireEdit) {
    id = QJsonValue(QJsonValue::Undefined);
    time = QString();
  }

  const QJsonValue givenEcho = envelope.value(key::kEcho);
  const QString echo = isPresent(givenEcho) ? textOf(givenEcho) : echoForTopic(topic, id.toVariant());
  const std::optional<QJsonArray> mentions = foundation::arrayExistForKey(envelope, key::kMention);
  const qint64 duedate = duedateOf(envelope.value(key::kDuedate), now());

  return initWithPayload(payload, topic, echo, int32Of(type), duedate, time, mentions);
}

DNMRWebApi_SendMessage_InputPtr DNMRWebApi_SendMessage_Input::initWithPayload(
    const QString& payload, const QString& topic, const QString& echo, int type, qint64 duedate,
    const QString& dbTimeString, const std::optional<QJsonArray>& mentions) {
  if (payload.isEmpty() || topic.isEmpty() || echo.isEmpty()) return nullptr;
  auto input = std::make_shared<DNMRWebApi_SendMessage_Input>();
  input->payload = payload;
  input->topic = topic;
  input->echo = echo;
  input->type = type;
  input->duedate = duedate;
  input->dbTimeString = dbTimeString;
  input->startDate = now();
  if (mentions && !mentions->isEmpty()) input->mention = mentions;
  return input;
}

bool DNMRWebApi_SendMessage_Input::isExpired() const {
  return isExpired(now());
}

bool DNMRWebApi_SendMessage_Input::isExpired(double nowSeconds) const {
  if (!startDate) return false;
  return MiscUtil::secondsBetweenDate(*startDate, nowSeconds) > kExpirySeconds;
}

bool DNMRWebApi_SendMessage_Input::isEqual(const DNMRWebApi_SendMessage_Input& other) const {
  if (this == &other) return true;
  if (dbTimeString.isNull() || other.dbTimeString.isNull()) return false;
  return dbTimeString == other.dbTimeString && echo == other.echo;
}

QVariantMap DNMRWebApi_SendMessage_Input::toDictionary() const {
  namespace key = engine::key;
  QVariantMap dict{
      {key::kTopic, topic}, {key::kType, type}, {key::kDuedate, duedate}, {key::kEcho, echo}, {key::kPayload, payload},
  };
  if (mention) dict.insert(key::kMention, mention->toVariantList());
  return dict;
}

void DNMRWebApi_SendMessage_Input::setClock(std::function<double()> clock) {
  std::lock_guard lock(clockLock());
  clockFunction() = std::move(clock);
}

double DNMRWebApi_SendMessage_Input::now() {
  std::function<double()> clock;
  {
    std::lock_guard lock(clockLock());
    clock = clockFunction();
  }
  if (clock) return clock();
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// --- DNMRWebApi_SendMessage_Output ---

DNMRWebApi_SendMessage_OutputPtr DNMRWebApi_SendMessage_Output::initWithDictionary(const QJsonObject& dict) {
  namespace key = engine::key;
  auto output = std::make_shared<DNMRWebApi_SendMessage_Output>();
  output->echo = textOf(dict.value(key::kEcho));
  output->global_id = int64Of(dict.value(key::kGlobalId));
  output->result = int32Of(dict.value(key::kResult));
  output->server_time = int64Of(dict.value(key::kServerTime));
  return output;
}

DNMRWebApi_SendMessage_OutputPtr DNMRWebApi_SendMessage_Output::initWithDictionary(const QVariantMap& dict) {
  return initWithDictionary(QJsonObject::fromVariantMap(dict));
}

QVariantMap DNMRWebApi_SendMessage_Output::toDictionary() const {
  namespace key = engine::key;
  QVariantMap dict{{key::kGlobalId, global_id}, {key::kServerTime, server_time}, {key::kResult, result}};
  if (!echo.isNull()) dict.insert(key::kEcho, echo);
  return dict;
}

// --- DNMRWebApi_GetMessage_Input ---

DNMRWebApi_GetMessage_InputPtr DNMRWebApi_GetMessage_Input::initWithTopic(const QString& topic, qint64 sequenceId,
                                                                          qint64 finished_sequence_id,
                                                                          int totalFailCount) {
  auto input = std::make_shared<DNMRWebApi_GetMessage_Input>();
  input->topic = topic;
  input->sequence_id = sequenceId;
  input->finished_sequence_id = finished_sequence_id;
  input->totalFailCount = totalFailCount;
  return input;
}

DNMRWebApi_GetMessage_InputPtr DNMRWebApi_GetMessage_Input::initWithDictionary(const QJsonObject& dict) {
  namespace key = engine::key;
  return initWithTopic(textOf(dict.value(key::kTopic)), int64Of(dict.value(key::kSequenceId)),
                       int64Of(dict.value(key::kFinishedSequenceId)), int32Of(dict.value(key::kTotalFailCount)));
}

DNMRWebApi_GetMessage_InputPtr DNMRWebApi_GetMessage_Input::initWithDictionary(const QVariantMap& dict) {
  return initWithDictionary(QJsonObject::fromVariantMap(dict));
}

QVariantMap DNMRWebApi_GetMessage_Input::toDictionary() const {
  namespace key = engine::key;
  QVariantMap dict{{key::kSequenceId, sequence_id},
                   {key::kFinishedSequenceId, finished_sequence_id},
                   {key::kTotalFailCount, totalFailCount}};
  if (!topic.isNull()) dict.insert(key::kTopic, topic);
  return dict;
}

QString DNMRWebApi_GetMessage_Input::description() const {
  return foundation::jsonText(QJsonObject::fromVariantMap(toDictionary()));
}
