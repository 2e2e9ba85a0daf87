// DNMRIMWebServicer: the new-message check, the per-topic fetch cycle with its cycle lock and
// resumable tasks, and the hand-over of fetched pages to the receive servicer.
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>

#include "core/api/DomainConfig.h"
#include "core/api/calls/MessageCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/ProcessedSequenceId.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/GetMessageManager.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/engine/UpdateMessageTask.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"

namespace {

constexpr int kStatusOk = 1;
// A failed query waits this long before asking again once the fast tries are used up, and at
// most this long before then (the wait doubles from kFirstRetryDelay).
constexpr double kQueryRetryDelay = 3.0;
constexpr double kFirstRetryDelay = 0.25;
// A page that fails for want of a network waits, doubling from kFirstRetryDelay up to this long;
// after kNetworkFailLimit such failures the topic is left for the running cycle.
constexpr double kPageNetworkRetryDelayMax = 8.0;
constexpr int kNetworkFailLimit = 5;
constexpr qint64 kErrorNotConnected = -1009;
constexpr qint64 kErrorTimedOut = -1001;
constexpr qint64 kServerTimeMargin = 5000;

// The service refuses the account's token either in the reply's status or, for a token it does
// not know at all, with HTTP 401 (over HTTPS and through the socket tunnel alike). Other HTTP
// failures (5xx, time-outs, no network) are passing and retried.
bool isTokenFailure(std::optional<qint64> status, const api::HttpResponse& response) {
  return status == 2 || status == 3 || status == 4 || response.statusCode == 401;
}

QString inputKey(const DNMRWebApi_GetMessage_InputPtr& input) {
  return QStringLiteral("%1-%2-%3").arg(input->topic).arg(input->sequence_id).arg(input->finished_sequence_id);
}

double retryDelay(int failures, double cap) {
  double delay = kFirstRetryDelay;
  for (int i = 1; i < failures && delay < cap; ++i) delay *= 2;
  return std::min(delay, cap);
}

std::chrono::milliseconds ms(double seconds) {
  return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
}

// Hands the page to the account's receive servicer when its topic is one that servicer takes.
// False when nobody stored it.
bool takePage(const QString& account, const QList<GetMessageResultPtr>& outputs, const QString& topic,
              database::Connection& db) {
  if (!engine::receiveRouteForTopic(topic)) return true;
  const auto receiver = DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account);
  if (!receiver) {
    DLogDebug("[%@] handle message fail getMessageReceiveServicerWithAccountName nil", account);
    return false;
  }
  return engine::dispatchPage(*receiver, outputs, topic, db);
}

// The topic's position after the page: the cached record (else the stored one, else a new one)
// takes the finished sequence id and the page's latest server time. False when it was not stored.
bool storeTopicPosition(SequenceIdPtr& stored, const DNMRWebApi_GetMessage_Input& input, qint64 maxServerTime,
                        database::Connection& db) {
  if (!stored) stored = SequenceId::readTopic(input.topic, db);
  const bool exists = stored != nullptr;
  if (!stored) {
    stored = std::make_shared<SequenceId>();
    stored->topic = input.topic;
  }
  stored->sequence_id = input.finished_sequence_id;
  stored->server_time = maxServerTime > 0 ? static_cast<quint64>(maxServerTime) : 0;
  return exists ? stored->updateWithDB(db) : stored->createWithDB(db);
}

// The page joins the unfinished-update task when there is one. False when the task was not stored.
bool noteInUnfinishedTask(const DNMRWebApi_GetMessage_Input& input, database::Connection& db) {
  const auto task = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db);
  if (!task) return true;
  task->messagesAddObjectsFromArray({input.toDictionary()});
  return task->updateWithDB(db);
}

}  // namespace

namespace {
// Tests choose the fetch scheme; by default the edition decides.
std::atomic<int> fetchSchemeOverride{-1};
}  // namespace

void DNMRIMWebServicer::setNewGetMessageForTesting(std::optional<bool> enable) {
  fetchSchemeOverride.store(enable ? (*enable ? 1 : 0) : -1);
}

bool DNMRIMWebServicer::useNewGetMessage() {
  const int forced = fetchSchemeOverride.load();
  return forced >= 0 ? forced == 1 : FeatureControl::instance().enableNewGetMessage();
}

void DNMRIMWebServicer::startFetch() {
  if (useNewGetMessage()) {
    GetMessageManager::instance().getMessageStateIfNeeded();
  } else {
    checkAndUpdateMessage();
  }
}

void DNMRIMWebServicer::launchGettingMessageSchedule() {
  startFetch();
}

void DNMRIMWebServicer::message_receiveAppDidBecomeActive(const platform::Notification&) {
  startFetch();
}

void DNMRIMWebServicer::message_receiveKeyMQTTMessageMessageBoxNotification(const platform::Notification&) {
  startFetch();
}

void DNMRIMWebServicer::terminateGettingMessageSchedule() {
  std::lock_guard lock(fetchMutex_);
  getMessageInputs_.clear();
  pageNetworkFailures_.clear();
  heldCycleTasks_.clear();
  triggeredTopics_.clear();
  earlyPages_.clear();
  needCheckMessageUpdate_ = false;
}

bool DNMRIMWebServicer::isMessageUpdating() const {
  std::lock_guard lock(fetchMutex_);
  return lastMessageUpdatingTime_ != 0;
}

double DNMRIMWebServicer::getHaveNewMessageTimeoutSec() const {
  std::lock_guard lock(fetchMutex_);
  if (haveNewMessageRetryCount_ == 0) return 3;
  if (haveNewMessageRetryCount_ == 1) return 5;
  return 10;
}

void DNMRIMWebServicer::checkAndUpdateMessage() {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->async([weak] {
    const auto self = weak.lock();
    if (!self || self->state() != kStateRunning) return;
    const double current = self->now();
    bool start = false;
    {
      std::lock_guard lock(self->fetchMutex_);
      // A cycle that never ended holds off others for at most the lock time; a clock that went
      // back frees it at once.
      if (self->lastMessageUpdatingTime_ > current ||
          current - self->lastMessageUpdatingTime_ > kMessageUpdateCycleLock) {
        self->lastMessageUpdatingTime_ = current;
        self->needCheckMessageUpdate_ = false;
        start = true;
      } else {
        self->needCheckMessageUpdate_ = true;
      }
    }
    if (start) self->updateMessage();
  });
}

void DNMRIMWebServicer::updateMessage() {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  UpdateMessageTaskPtr finished;
  UpdateMessageTaskPtr unfinished;
  if (queue) {
    queue->inDatabase([&](database::Connection& db) {
      unfinished = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db);
      finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished, db);
    });
  }
  const std::optional<QVariantList> pending = unfinished ? unfinished->messages() : std::nullopt;
  if (pending && !pending->isEmpty()) {
    // Resume the interrupted cycle, each topic from the position kept for it.
    QList<DNMRWebApi_GetMessage_InputPtr> inputs;
    for (const QVariant& entry : *pending) {
      if (const auto input = DNMRWebApi_GetMessage_Input::initWithDictionary(entry.toMap())) inputs << input;
    }
    {
      std::lock_guard lock(fetchMutex_);
      getMessageInputs_ << inputs;
    }
    checkAndGetMessage();
    return;
  }
  if (finished) {
    // A device that has checked before fetches from where it stood, even when its box was still
    // empty then (a position of 0 is not a first check).
    qint64 highest = 0;
    std::optional<qint64> lowestUnfinished;
    for (const QVariant& entry : finished->messages().value_or(QVariantList())) {
      const auto input = DNMRWebApi_GetMessage_Input::initWithDictionary(entry.toMap());
      if (!input) continue;
      if (input->sequence_id > 0) highest = std::max(highest, input->sequence_id);
      if (input->finished_sequence_id < input->sequence_id) {
        lowestUnfinished =
            std::min(lowestUnfinished.value_or(input->finished_sequence_id), input->finished_sequence_id);
      }
    }
    qint64 from = highest != 0 && highest < finished->current_sequence_id ? highest : finished->current_sequence_id;
    // A topic the last cycle left unfinished (its pages failed or nobody took them) is asked for
    // again from where it stood; topics already further on start from their own positions.
    if (lowestUnfinished && *lowestUnfinished < from) from = std::max<qint64>(*lowestUnfinished, 0);
    haveNewMessageWithSequenceId(from, false);
    askEarlyPages(from);
    return;
  }
  {
    // The first check fetches nothing.
    std::lock_guard lock(fetchMutex_);
    triggeredTopics_.clear();
  }
  haveNewMessageWithSequenceId(0, true);
}

void DNMRIMWebServicer::haveNewMessageWithSequenceId(qint64 sequenceId, bool firstCheck) {
  if (state() != kStateRunning) return;
  {
    std::lock_guard lock(fetchMutex_);
    if (haveNewMessageGettingSet_.contains(sequenceId)) return;
    haveNewMessageGettingSet_.insert(sequenceId);
  }
  const QString domain = api::DomainConfig::instance().accountSystemDomain();
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  api::MessageCalls::instance().message_haveNewMessage(
      userName(), token(), QVariant::fromValue(user_id()), sequenceId, getHaveNewMessageTimeoutSec(),
      [weak, sequenceId, firstCheck, domain](const api::ReplyData& data, const api::HttpResponse& response,
                                             const std::optional<platform::Error>& error) {
        const auto self = runningServicer(weak);
        if (!self) return;
        QJsonObject answer = data.object();
        const QJsonValue newMessages = answer.value(QStringLiteral("new_messages"));
        if (firstCheck) {
          // The first check of a device fetches nothing; it only learns where the account stands.
          answer =
              QJsonObject{{QStringLiteral("new_messages"), QJsonArray()},
                          {QStringLiteral("current_sequence_id"), answer.value(QStringLiteral("current_sequence_id"))}};
        } else if (newMessages.isArray() && newMessages.toArray().isEmpty()) {
          answer = QJsonObject{{QStringLiteral("new_messages"), QJsonArray()},
                               {QStringLiteral("current_sequence_id"), static_cast<double>(sequenceId)}};
        }
        {
          std::lock_guard lock(self->fetchMutex_);
          self->haveNewMessageGettingSet_.remove(sequenceId);
        }
        const std::optional<qint64> status = engine::replyStatus(data.json);
        if (!error && status == kStatusOk) {
          self->onHaveNewMessageSuccess(sequenceId, firstCheck, answer);
          return;
        }
        if (isTokenFailure(status, response)) {
          self->postTokenFail();
          return;
        }
        const qint64 code = error ? error->code : status.value_or(0);
        if (api::DomainConfig::isStateNeedSwitchDomain(code)) api::DomainConfig::instance().switchApiDomain(domain);
        self->onHaveNewMessageFail(sequenceId, firstCheck);
      });
}

void DNMRIMWebServicer::postTokenFail() {
  platform::NotificationCenter::defaultCenter().post(foundation::kApiReceiveTokenFailNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("accountName"), userName()}});
}

void DNMRIMWebServicer::onHaveNewMessageSuccess(qint64 sequenceId, bool firstCheck, const QJsonObject& answer) {
  if (needUIUpdate()) LoginManager::instance().setLoginStatus(2);
  {
    std::lock_guard lock(fetchMutex_);
    haveNewMessageRetryCount_ = 0;
  }
  if (state() != kStateRunning) return;

  const auto current =
      engine::checkedInt64(answer.value(QStringLiteral("current_sequence_id")), engine::TextNumbers::Refuse);
  QList<DNMRWebApi_GetMessage_InputPtr> inputs;
  QVariantList dictionaries;
  for (const QJsonValue& entry : answer.value(QStringLiteral("new_messages")).toArray()) {
    if (!entry.isObject()) {
      DLogWarn("[%@] have_new_message: an entry that is not an object was skipped", userName());
      continue;
    }
    const auto input = DNMRWebApi_GetMessage_Input::initWithDictionary(entry.toObject());
    if (!input || input->topic.isEmpty()) {
      DLogWarn("[%@] have_new_message: an entry without a topic was skipped", userName());
      continue;
    }
    // Never before the topic's own stored position: what was fetched is not fetched twice.
    input->finished_sequence_id = std::max(sequenceId, storedPosition(input->topic));
    inputs << input;
    dictionaries << input->toDictionary();
  }
  const qint64 currentSequenceId = current.value_or(0);
  // The task row goes with the fetch's next unit of work: the first page is asked for at once.
  holdCycleTask(currentSequenceId, dictionaries);
  {
    std::lock_guard lock(fetchMutex_);
    getMessageInputs_ << inputs;
  }
  if (firstCheck) AccountPreferenceManager::instance().setEarliestSequenceID(currentSequenceId, userName());
  checkAndGetMessage();
}

qint64 DNMRIMWebServicer::storedPosition(const QString& topic) {
  {
    std::lock_guard lock(fetchMutex_);
    if (const auto cached = seqIdMap_.value(topic)) return cached->sequence_id.value_or(0);
  }
  qint64 position = 0;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName())) {
    queue->inDatabase([&](database::Connection& db) {
      if (const auto stored = SequenceId::readTopic(topic, db)) position = stored->sequence_id.value_or(0);
    });
  }
  return position;
}

void DNMRIMWebServicer::onHaveNewMessageFail(qint64 sequenceId, bool firstCheck) {
  int failures = 0;
  {
    std::lock_guard lock(fetchMutex_);
    failures = ++haveNewMessageRetryCount_;
  }
  if (failures >= kHaveNewMessageFastRetries && needUIUpdate()) LoginManager::instance().setLoginStatus(1);
  // Never a tight loop: the wait grows with every failure and stays at the long wait once the
  // fast tries are used up.
  const double delay =
      failures >= kHaveNewMessageFastRetries ? kQueryRetryDelay : retryDelay(failures, kQueryRetryDelay);
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->after(ms(delay), [weak, sequenceId, firstCheck] {
    if (const auto self = runningServicer(weak)) self->haveNewMessageWithSequenceId(sequenceId, firstCheck);
  });
}

void DNMRIMWebServicer::checkAndGetMessage() {
  if (state() == kStateTerminated) {
    DLogInfo("[%@] getMessage return state terminate", userName());
    return;
  }
  if (const auto input = nextInputToFetch(true, nullptr)) {
    getMessageWithInput(input);
    return;
  }
  onGetMessageFinished();
}

DNMRWebApi_GetMessage_InputPtr DNMRIMWebServicer::nextInputToFetch(bool logSkipped,
                                                                   const DNMRWebApi_GetMessage_Input* finishing) {
  QList<DNMRWebApi_GetMessage_InputPtr> inputs;
  {
    std::lock_guard lock(fetchMutex_);
    inputs = getMessageInputs_;
  }
  for (const auto& input : inputs) {
    if (input.get() == finishing) continue;
    if (input->failCount >= kGetMessageFailLimit) {
      if (logSkipped)
        DLogInfo("getMessage failCount reach limit seq:%ld fail:%d", input->sequence_id, input->failCount);
      continue;
    }
    if (input->finished_sequence_id < input->sequence_id) return input;
  }
  return nullptr;
}

qint64 DNMRIMWebServicer::pageServerTime(const QString& topic) {
  // The server time kept for the topic, less a margin so that nothing at the edge is missed.
  qint64 serverTime = 0;
  {
    std::lock_guard lock(fetchMutex_);
    if (const auto cached = seqIdMap_.value(topic)) serverTime = cached->server_time.value_or(0);
  }
  if (serverTime == 0) {
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName())) {
      queue->inDatabase([&](database::Connection& db) {
        serverTime = static_cast<qint64>(SequenceId::getServerTimeByTopic(topic, db));
      });
    }
  }
  if (serverTime != 0) serverTime = std::max(serverTime, kServerTimeMargin) - kServerTimeMargin;
  return serverTime;
}

void DNMRIMWebServicer::getMessageWithInput(const DNMRWebApi_GetMessage_InputPtr& input) {
  if (!takeEarlyPage(input)) requestPage(input);
}

void DNMRIMWebServicer::requestPage(const DNMRWebApi_GetMessage_InputPtr& input) {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  api::MessageCalls::instance().message_getMessage(
      userName(), token(), QVariant::fromValue(user_id()), input->topic, input->finished_sequence_id,
      QString::number(pageServerTime(input->topic)),
      [weak, input](const api::ReplyData& data, const api::HttpResponse& response,
                    const std::optional<platform::Error>& error) {
        if (const auto self = runningServicer(weak))
          self->onGetMessageReply(input, readPageReply(data, response, error));
      });
}

DNMRIMWebServicer::PageReply DNMRIMWebServicer::readPageReply(const api::ReplyData& data,
                                                              const api::HttpResponse& response,
                                                              const std::optional<platform::Error>& error) {
  PageReply reply{data, response, error, {}, 0, 0, 0, false};
  if (error || engine::replyStatus(data.json) != kStatusOk) return reply;
  reply.results =
      GetMessageResult::initWithArray(data.object().value(QStringLiteral("new_messages")).toArray(), &reply.skipped);
  for (const GetMessageResultPtr& result : std::as_const(reply.results)) {
    reply.maxSequenceId = std::max(reply.maxSequenceId, result->sequenceId);
    reply.maxServerTime = std::max(reply.maxServerTime, result->serverTime);
  }
  return reply;
}

void DNMRIMWebServicer::onGetMessageReply(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply) {
  const std::optional<qint64> status = engine::replyStatus(reply.data.json);
  const QString message = reply.data.object().value(QStringLiteral("message")).toString();
  if (!reply.error && status == kStatusOk) {
    if (reply.skipped > 0)
      DLogWarn("[%@] get_message %@: %d malformed messages skipped", userName(), inputKey(input), reply.skipped);
    // The page asked for ahead goes on with the fetch once this one is written.
    if (onGetMessageSuccess(input, reply)) return;
  } else if (isTokenFailure(reply.error ? std::nullopt : status, reply.response)) {
    postTokenFail();
  } else {
    onGetMessageFail(input, status, reply.error ? std::optional<qint64>(reply.error->code) : std::nullopt, message);
    int failures = 0;
    {
      std::lock_guard lock(fetchMutex_);
      failures = pageNetworkFailures_.value(input.get());
    }
    if (!status && failures > 0 && input->failCount < kGetMessageFailLimit) {
      // No reply (offline, say): ask again later, not at once.
      const double delay = retryDelay(failures, kPageNetworkRetryDelayMax);
      std::weak_ptr<DNMRIMWebServicer> later = weak_from_this();
      checkMessageProcessQueue_->after(ms(delay), [later] {
        if (const auto again = runningServicer(later)) again->checkAndGetMessage();
      });
      return;
    }
  }
  checkAndGetMessage();
}

void DNMRIMWebServicer::prepareFetchedPage(const QList<GetMessageResultPtr>& outputs, const QString& topic,
                                           qint64 maxSequenceId) {
  if (maxSequenceId == 0 || outputs.isEmpty() || !engine::receiveRouteForTopic(topic)) return;
  if (const auto receiver = DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(userName()))
    receiver->preparePage(outputs, topic);
}

bool DNMRIMWebServicer::onGetMessageSuccess(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply) {
  if (state() != kStateRunning) return false;
  const QList<GetMessageResultPtr>& outputs = reply.results;
  const qint64 maxSequenceId = reply.maxSequenceId;
  const qint64 maxServerTime = reply.maxServerTime;
  {
    std::lock_guard lock(fetchMutex_);
    pageNetworkFailures_.remove(input.get());
  }
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  if (!queue) {
    DLogWarn("[%@] get_message %@: the account database is not open", userName(), inputKey(input));
    ++input->failCount;
    return false;
  }
  QElapsedTimer elapsed;
  elapsed.start();
  // The page the fetch will ask for once this one is stored is asked for now, so that it arrives
  // and is decrypted while this one is written: the topic's next page, from where this one ends
  // and with the server time it leaves, when this one is full; else the next topic's. It is taken
  // only if this page is stored and the fetch then asks for exactly that page; otherwise it is
  // dropped and the fetch goes on as it would have.
  std::shared_ptr<PageAhead> ahead;
  const bool topicStaysOpen = maxSequenceId != 0 && outputs.size() >= kGetMessagePageSize &&
                              maxSequenceId < input->sequence_id && input->failCount < kGetMessageFailLimit;
  if (topicStaysOpen) {
    ahead = askPageAhead(input, maxSequenceId,
                         maxServerTime > 0 ? std::max(maxServerTime, kServerTimeMargin) - kServerTimeMargin : 0);
  } else if (const auto other = nextInputToFetch(false, input.get()); other && !hasEarlyPage(other->topic)) {
    ahead = askPageAhead(other, other->finished_sequence_id, pageServerTime(other->topic));
  }
  bool taken = true;
  bool storedOk = false;
  const qint64 finishedBefore = input->finished_sequence_id;
  SequenceIdPtr stored;
  if (!reply.prepared) prepareFetchedPage(outputs, input->topic, maxSequenceId);
  // The page's rows reach the hub once the unit committed: the rooms they name are there then.
  IMManager::HeldRows rows;
  const QList<HeldCycleTask> cycleTasks = takeHeldCycleTasks();
  const bool committed = queue->inTransaction([&](database::Connection& db, bool& rollback) {
    const IMManager::PushBatch batch(&rows);
    if (!writeCycleTasks(cycleTasks, db)) {
      rollback = true;
      return;
    }
    if (maxSequenceId != 0 && !outputs.isEmpty()) {
      taken = takePage(userName(), outputs, input->topic, db);
      if (!taken) {
        // Nobody stored the page: its positions stay, so it is fetched again.
        rollback = true;
        return;
      }
      input->finished_sequence_id = maxSequenceId;
      if (outputs.size() < kGetMessagePageSize && input->finished_sequence_id < input->sequence_id) {
        DLogInfo("[%@] get_message %@: the server has nothing more for the topic", userName(), inputKey(input));
        input->finished_sequence_id = input->sequence_id;
      }
    } else {
      input->finished_sequence_id = input->sequence_id;
    }

    {
      std::lock_guard lock(fetchMutex_);
      stored = seqIdMap_.value(input->topic);
    }
    if (!storeTopicPosition(stored, *input, maxServerTime, db) || !noteInUnfinishedTask(*input, db)) {
      rollback = true;
      return;
    }
    storedOk = true;
  });
  const bool kept = taken && storedOk && committed;
  if (!committed) restoreHeldCycleTasks(cycleTasks);
  if (!kept) {
    // Nothing of the page was kept: the topic's positions stay where they were and the page is
    // fetched again, counted like a failing status so the cycle still ends.
    input->finished_sequence_id = finishedBefore;
    ++input->failCount;
    DLogWarn("[%@] get_message %@: the page was not stored", userName(), inputKey(input));
  } else {
    rows.announce();
    {
      std::lock_guard lock(fetchMutex_);
      if (stored) seqIdMap_.insert(input->topic, stored);
    }
    DLogDebug("[%@] TRACE get_message handle %f", userName(), elapsed.nsecsElapsed() / 1e9);
  }
  if (!ahead) return false;
  pageWritten(ahead, kept);
  return true;
}

void DNMRIMWebServicer::onGetMessageFail(const DNMRWebApi_GetMessage_InputPtr& input, std::optional<qint64> status,
                                         std::optional<qint64> errorCode, const QString& message) {
  if (state() != kStateRunning) return;
  const bool networkFailure = errorCode == kErrorNotConnected || errorCode == kErrorTimedOut;
  if (status && *status != kStatusOk && !networkFailure) {
    ++input->failCount;
    ++input->totalFailCount;
  }
  if (!status) {
    // No reply: not the topic's fault, but never retried without end.
    int failures = 0;
    {
      std::lock_guard lock(fetchMutex_);
      failures = ++pageNetworkFailures_[input.get()];
    }
    if (failures >= kNetworkFailLimit) input->failCount = std::max(input->failCount, kGetMessageFailLimit);
  }
  if (status.value_or(0) == 0 && message == QLatin1String("the topic is rejected.")) {
    DLogInfo("[%@] %@ topic rejected", userName(), input->topic);
    removeRejectedTopic(*input);
  } else if (!networkFailure) {
    DLogWarn("[%@] getMessageFailWithInput: %@, status: %d, errorCode: %ld", userName(), inputKey(input),
             static_cast<int>(status.value_or(0)), static_cast<long>(errorCode.value_or(0)));
  }
}

void DNMRIMWebServicer::deleteExpiredProcessSeqID() {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->async([weak] {
    const auto self = runningServicer(weak);
    if (!self) return;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(self->userName())) {
      queue->inDatabase([](database::Connection& db) { ProcessedSequenceId::deleteExpiredWithDB(db); });
    }
  });
}
