#include "core/engine/GetMessageResult.h"

#include <QJsonDocument>
#include <mutex>
#include <optional>

#include "core/engine/EngineKeys.h"
#include "core/engine/EngineNumbers.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Format.h"

namespace {

std::mutex& writerLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const QString&)>& consoleWriter() {
  static std::function<void(const QString&)> writer;
  return writer;
}

void writeConsole(const QString& line) {
  std::function<void(const QString&)> writer;
  {
    std::lock_guard lock(writerLock());
    writer = consoleWriter();
  }
  if (writer) {
    writer(line);
    return;
  }
  DLogDebug("%@", line);
}

// The first of the keys whose value is a number that a 64-bit integer holds; 0 when none is.
qint64 numberOf(const QJsonObject& dict, std::initializer_list<QString> keys) {
  for (const QString& key : keys) {
    if (const std::optional<qint64> number = engine::checkedInt64(dict.value(key), engine::TextNumbers::Refuse)) {
      return *number;
    }
  }
  return 0;
}

}  // namespace

GetMessageResultPtr GetMessageResult::initWithDictionary(const QJsonObject& dict) {
  namespace key = engine::key;
  const QJsonValue topic = dict.value(key::kTopic);
  const QJsonValue sender = dict.value(key::kSender);
  const QJsonValue payload = dict.value(key::kPayload);
  if (!topic.isString() || !sender.isString()) return nullptr;
  if (!payload.isObject() && !payload.isString()) return nullptr;

  GetMessageResultPtr record(new GetMessageResult());
  record->topic = topic.toString();
  record->sender = sender.toString();
  if (payload.isObject()) {
    record->payload = payload.toObject();
  } else {
    const QJsonDocument document = MiscUtil::receiveJson(payload.toString());
    if (document.isObject()) record->payload = document.object();
  }
  record->globalId = numberOf(dict, {key::kGlobalId, key::kGlobalIdCamel});
  record->sequenceId = numberOf(dict, {key::kSequenceId});
  record->topicSequenceId = numberOf(dict, {key::kTopicSequenceId});
  record->serverTime = numberOf(dict, {key::kServerTime, key::kServerTimeCamel});
  record->writeMissingDataIfNeeded();
  return record;
}

GetMessageResultPtr GetMessageResult::initWithDict(const QJsonValue& value) {
  if (!value.isObject()) return nullptr;
  return initWithDictionary(value.toObject());
}

void GetMessageResult::setConsoleWriter(std::function<void(const QString& line)> writer) {
  std::lock_guard lock(writerLock());
  consoleWriter() = std::move(writer);
}

// Names only what is missing and the positions; never the payload.
void GetMessageResult::writeMissingDataIfNeeded() const {
  if (!payload.isEmpty() && !topic.isEmpty()) return;
  writeConsole(QString::fromUtf8(kMissingDataLine));
  writeConsole(
      platform::stringWithFormat("hasPayload = %@", QString::fromLatin1(payload.isEmpty() ? "false" : "true")));
  writeConsole(platform::stringWithFormat("topic = %@", topic));
  writeConsole(platform::stringWithFormat("globalId = %lld", globalId));
  writeConsole(platform::stringWithFormat("sequenceId = %lld", sequenceId));
  writeConsole(platform::stringWithFormat("serverTime = %lld", serverTime));
}
