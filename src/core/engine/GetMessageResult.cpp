#include "core/engine/GetMessageResult.h"

#include <QJsonDocument>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "core/engine/EngineKeys.h"
#include "core/engine/EngineNumbers.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "platform/DispatchQueue.h"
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

// Entries are independent of each other (each payload is parsed from its own text): a page's are
// read in a few slices at once, by the caller and by helpers on the shared concurrent queue. Each
// takes the next slice left; the caller waits only for slices a helper took, so a helper that
// starts late finds nothing left.
constexpr qsizetype kMaxSlices = 4;
constexpr qsizetype kMinSlice = 128;

struct Slices {
  QJsonArray entries;
  std::vector<GetMessageResultPtr> results;
  qsizetype count = 0;
  qsizetype per = 0;
  std::mutex mutex;
  std::condition_variable finished;
  qsizetype next = 0;   // the next slice to take
  qsizetype taken = 0;  // slices a helper took
  qsizetype done = 0;   // of those, finished
};

void readRange(Slices& s, qsizetype from, qsizetype to) {
  for (qsizetype i = from; i < to; ++i)
    s.results[static_cast<size_t>(i)] = GetMessageResult::initWithDict(s.entries.at(i));
}

void readSlices(Slices& s, bool helper) {
  for (;;) {
    qsizetype index = 0;
    {
      std::lock_guard lock(s.mutex);
      if (s.next >= s.count) return;
      index = s.next++;
      if (helper) ++s.taken;
    }
    readRange(s, index * s.per, std::min(s.entries.size(), (index + 1) * s.per));
    if (helper) {
      std::lock_guard lock(s.mutex);
      ++s.done;
      s.finished.notify_all();
    }
  }
}

}  // namespace

QList<GetMessageResultPtr> GetMessageResult::initWithArray(const QJsonArray& entries, int* skipped) {
  auto slices = std::make_shared<Slices>();
  slices->entries = entries;
  slices->results.resize(static_cast<size_t>(entries.size()));
  slices->count = std::min(kMaxSlices, entries.size() / kMinSlice);
  if (slices->count <= 1) {
    readRange(*slices, 0, entries.size());
  } else {
    slices->per = (entries.size() + slices->count - 1) / slices->count;
    for (qsizetype h = 1; h < slices->count; ++h)
      platform::DispatchQueue::global()->async([slices] { readSlices(*slices, true); });
    readSlices(*slices, false);
    std::unique_lock lock(slices->mutex);
    slices->finished.wait(lock, [&] { return slices->done == slices->taken; });
  }
  QList<GetMessageResultPtr> results;
  results.reserve(entries.size());
  for (GetMessageResultPtr& result : slices->results) {
    if (result) {
      results << std::move(result);
    } else if (skipped) {
      ++*skipped;
    }
  }
  return results;
}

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
  record->fields = engine::EnvelopeFields::read(record->payload);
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
  // One record's lines stay together when a page is read in slices.
  static std::mutex block;
  std::lock_guard lock(block);
  writeConsole(QString::fromUtf8(kMissingDataLine));
  writeConsole(
      platform::stringWithFormat("hasPayload = %@", QString::fromLatin1(payload.isEmpty() ? "false" : "true")));
  writeConsole(platform::stringWithFormat("topic = %@", topic));
  writeConsole(platform::stringWithFormat("globalId = %lld", globalId));
  writeConsole(platform::stringWithFormat("sequenceId = %lld", sequenceId));
  writeConsole(platform::stringWithFormat("serverTime = %lld", serverTime));
}
