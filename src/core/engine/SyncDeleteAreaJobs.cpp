#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/api/HttpHelper.h"
#include "core/api/calls/SyncCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/MessageApiRecords.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace engine {

namespace {

QJsonObject payloadOf(const std::shared_ptr<UnFinishedControl>& row) {
  return QJsonDocument::fromJson(row->payload.toUtf8()).object();
}

QString identifierText(const std::shared_ptr<UnFinishedControl>& row) {
  return row->identifier ? QString::number(*row->identifier) : QString();
}

// The delay of the n-th paced retry: 3 s steps, at most 45 s, in whole seconds.
double pacedDelay(int count) {
  const double delay = std::min(count * SyncDeleteArea::syncDelete_retryTimeInterval(),
                                SyncDeleteArea::syncDelete_retryMaxDelayTimeInterval());
  return std::floor(delay);
}

}  // namespace

void SyncDeleteArea::install() {
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, [](DNMRIMWebServicer& servicer) {
    return std::make_shared<SyncDeleteArea>(servicer);
  });
}

std::shared_ptr<SyncDeleteArea> SyncDeleteArea::of(const DNMRIMWebServicer& servicer) {
  return std::dynamic_pointer_cast<SyncDeleteArea>(servicer.area(DNMRIMWebServicer::AreaKind::SyncDelete));
}

SyncDeleteArea::SyncDeleteArea(DNMRIMWebServicer& servicer)
    : servicer_(servicer), queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

SyncDeleteArea::~SyncDeleteArea() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// ---------------------------------------------------------------------------------------------
// Scheduling on the area's queue
// ---------------------------------------------------------------------------------------------

void SyncDeleteArea::onQueue(std::function<void()> task) {
  // The servicer owns the area: holding it keeps both alive while the task runs.
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  queue_->async([weakServicer, weakArea, task = std::move(task)] {
    // Nothing after the servicer stopped: its account's data may be gone.
    const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
    const auto area = weakArea.lock();
    if (!servicer || !area) return;
    task();
  });
}

void SyncDeleteArea::later(double seconds, std::function<void()> task) {
  // Called on the area's queue.
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  auto hop = [weakArea, task = std::move(task)] {
    if (const auto area = weakArea.lock()) area->onQueue(task);
  };
  if (delayer_) {
    delayer_(seconds, std::move(hop));
    return;
  }
  queue_->after(std::chrono::milliseconds(static_cast<qint64>(std::llround(seconds * 1000.0))), std::move(hop));
}

void SyncDeleteArea::setDelayer(Delayer delayer) {
  queue_->sync([&] { delayer_ = std::move(delayer); });
}

template <typename T>
T SyncDeleteArea::snapshot(const std::function<T()>& read) const {
  T value{};
  queue_->sync([&] { value = read(); });
  return value;
}

QList<qint64> SyncDeleteArea::queuedIdentifiers() const {
  return snapshot<QList<qint64>>([this] {
    QList<qint64> ids;
    for (const auto& job : syncDelete_setJobs_) ids << job->controlObj->identifier.value_or(-1);
    return ids;
  });
}

std::optional<int> SyncDeleteArea::failCount(qint64 identifier) const {
  return snapshot<std::optional<int>>([this, identifier]() -> std::optional<int> {
    const auto it = syncDelete_setFailJobMap_.constFind(identifier);
    if (it == syncDelete_setFailJobMap_.cend()) return std::nullopt;
    return it.value();
  });
}

bool SyncDeleteArea::isSetting() const {
  return snapshot<bool>([this] { return syncDelete_isSetting_; });
}
bool SyncDeleteArea::isGettingDeleteForMe() const {
  return snapshot<bool>([this] { return deleteForMe_.isGetting; });
}
bool SyncDeleteArea::isGettingDeleteChatroom() const {
  return snapshot<bool>([this] { return deleteChatroom_.isGetting; });
}
qint64 SyncDeleteArea::deleteForMeCursor() const {
  return snapshot<qint64>([this] { return deleteForMe_.queryRemoveId; });
}
qint64 SyncDeleteArea::deleteChatroomCursor() const {
  return snapshot<qint64>([this] { return deleteChatroom_.queryRemoveId; });
}
void SyncDeleteArea::drain() const {
  queue_->sync([] {});
}

// ---------------------------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------------------------

void SyncDeleteArea::launchSchedule() {
  onQueue([this] { checkAvailable(); });
}

void SyncDeleteArea::terminateSchedule() {
  // The observers go; the answers of running requests and the jobs and pages queued are dropped
  // by onQueue from now on, and the job rows wait in the database for the next start.
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  queue_->async([weakArea] {
    if (const auto area = weakArea.lock()) area->syncDelete_removeNotification();
  });
}

void SyncDeleteArea::checkAvailable() {
  syncDelete_registeNotification();
  syncDelete_launchSetSchedule();
  syncDelete_launchGetSchedule();
}

void SyncDeleteArea::syncDelete_registeNotification() {
  if (!observers_.isEmpty()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  const auto on = [weakServicer, weakArea](void (SyncDeleteArea::*handler)(const platform::Notification&)) {
    return [weakServicer, weakArea, handler](const platform::Notification& n) {
      const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
      const auto area = weakArea.lock();
      if (servicer && area) ((*area).*handler)(n);
    };
  };
  // Delivered on the area's queue, where the fetch state lives.
  observers_ << center.addObserver(foundation::kReceiveDeleteMsgRemoteControlNotification, {}, queue_,
                                   on(&SyncDeleteArea::syncDelete_receiveDeleteMsgControl));
  observers_ << center.addObserver(foundation::kReceiveDeleteChatroomRemoteControlNotification, {}, queue_,
                                   on(&SyncDeleteArea::syncDelete_receiveDeleteChatroomControl));
}

void SyncDeleteArea::syncDelete_removeNotification() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

void SyncDeleteArea::syncDelete_receiveDeleteMsgControl(const platform::Notification& notification) {
  if (notification.userInfo.value(QString::fromLatin1(kUserInfoUserNameKey)).toString() != servicer_.userName()) return;
  checkAndGet(ListKind::Messages);
}

void SyncDeleteArea::syncDelete_receiveDeleteChatroomControl(const platform::Notification& notification) {
  if (notification.userInfo.value(QString::fromLatin1(kUserInfoUserNameKey)).toString() != servicer_.userName()) return;
  checkAndGet(ListKind::Chatrooms);
}

// ---------------------------------------------------------------------------------------------
// The job queue
// ---------------------------------------------------------------------------------------------

void SyncDeleteArea::syncDelete_addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row) return;
  onQueue([this, row] { addSetJobWithControl(row, true); });
}

void SyncDeleteArea::sendDeleteForAllByUnfinishedJob(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row) return;
  onQueue([this, row] { sendDeleteForAll(row); });
}

void SyncDeleteArea::syncDelete_launchSetSchedule() {
  syncDelete_setJobs_.clear();
  syncDelete_setJobMap_.clear();
  syncDelete_setFailJobMap_.clear();
  keepHeadCount_ = 0;
  ++setGeneration_;
  syncDelete_isSetting_ = false;

  QList<std::shared_ptr<UnFinishedControl>> jobs;
  QList<std::shared_ptr<UnFinishedControl>> deleteForAll;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName())) {
    queue->inDatabase([&](database::Connection& db) {
      jobs << UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForMe, db);
      jobs << UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteRooms, db);
      deleteForAll = UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForEveryone, db);
    });
  }
  for (const auto& row : jobs) addSetJobWithControl(row, false);
  for (const auto& row : deleteForAll) sendDeleteForAll(row);
  syncDelete_checkAndSet();
}

void SyncDeleteArea::syncDelete_checkAndSet() {
  if (!syncDelete_setJobs_.isEmpty()) {
    syncDelete_isSetting_ = true;
    const std::shared_ptr<SyncDeleteSetJob> head = syncDelete_setJobs_.first();
    DLogDebug("#SDS - %@ - start", identifierText(head->controlObj));
    if (head->task) head->task();
    return;
  }
  syncDelete_isSetting_ = false;
  DLogDebug("#SDS - finish");
}

void SyncDeleteArea::addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row, bool checkAndSet) {
  if (!row || !row->identifier) return;
  const qint64 identifier = *row->identifier;
  const auto failed = syncDelete_setFailJobMap_.constFind(identifier);
  if (failed != syncDelete_setFailJobMap_.cend() && failed.value() > syncDelete_maxRetryCount()) {
    DLogDebug("#SDS - %@ - fileCountOver 3:%@", identifier, failed.value());
    return;
  }
  if (syncDelete_setJobMap_.contains(identifier)) return;
  const auto job = syncDelete_createSetJobWithControl(row);
  syncDelete_setJobs_ << job;
  syncDelete_setJobMap_.insert(identifier, job);
  if (checkAndSet && !syncDelete_isSetting_) syncDelete_checkAndSet();
}

void SyncDeleteArea::syncDelete_removeSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row) return;
  onQueue([this, row] { removeSetJob(row); });
}

void SyncDeleteArea::removeSetJob(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row || !row->identifier) return;
  const auto job = syncDelete_setJobMap_.value(*row->identifier);
  if (!job) return;
  const bool head = !syncDelete_setJobs_.isEmpty() && syncDelete_setJobs_.first() == job;
  if (head && job->subTask_callSetApi) job->subTask_callSetApi->cancel();
  if (head) keepHeadCount_ = 0;
  syncDelete_setJobs_.removeOne(job);
  syncDelete_setJobMap_.remove(*row->identifier);
}

std::shared_ptr<SyncDeleteSetJob> SyncDeleteArea::syncDelete_createSetJobWithControl(
    const std::shared_ptr<UnFinishedControl>& row) {
  auto job = std::make_shared<SyncDeleteSetJob>();
  job->controlObj = row;
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  std::weak_ptr<SyncDeleteSetJob> weakJob = job;
  job->task = [weakServicer, weakArea, weakJob, row] {
    const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
    const auto area = weakArea.lock();
    const auto self = weakJob.lock();
    if (!servicer || !area || !self) return;
    self->subTask_callSetApi = area->syncDelete_callSetApi(row);
  };
  return job;
}

std::shared_ptr<api::DataTask> SyncDeleteArea::syncDelete_callSetApi(const std::shared_ptr<UnFinishedControl>& row) {
  const QJsonObject payload = payloadOf(row);
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  const api::DataCompletion answer = [weakServicer, weakArea, row](const api::ReplyData& data, const api::HttpResponse&,
                                                                   const std::optional<platform::Error>& error) {
    const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
    const auto area = weakArea.lock();
    if (!servicer || !area) return;
    const std::optional<qint64> status = data.isObject() ? engine::replyStatus(data.json) : std::nullopt;
    area->onQueue([area = area.get(), row, status, error] { area->onSetApiAnswer(row, status, error); });
  };
  const QString userId = QString::number(servicer_.user_id());
  auto& api = api::SyncCalls::instance();

  if (row->control_type == UnFinishedControl::kDeleteForMe) {
    return api.setDeleteForMeWithUserID(userId, servicer_.userName(), servicer_.token(),
                                        payload.value(QStringLiteral("chatroomName")).toString(),
                                        payload.value(QStringLiteral("globalId")).toArray().toVariantList(), answer);
  }
  if (row->control_type == UnFinishedControl::kDeleteRooms) {
    const QJsonValue time = payload.value(QStringLiteral("clientTimeMs"));
    const std::optional<qint64> given = platform::checkedInt64(time);
    if (given == kNeverDeletePeriodMs) {
      // Never deleting needs no request.
      deleteRow(row);
      removeSetJob(row);
      syncDelete_checkAndSet();
      return nullptr;
    }
    const qint64 periodMs = given ? *given : platform::NetworkClock::sharedNetworkClock().nowMs();
    QStringList names;
    for (const QJsonValue& name : payload.value(QStringLiteral("chatroomNames")).toArray()) names << name.toString();
    api.setDeleteChatroomWithUserID(userId, servicer_.userName(), servicer_.token(), periodMs, names, answer);
    return nullptr;
  }
  // Not a job of this queue: answered as a failure so the queue moves on.
  onQueue([this, row] { onSetApiAnswer(row, std::nullopt, std::nullopt); });
  return nullptr;
}

void SyncDeleteArea::onSetApiAnswer(const std::shared_ptr<UnFinishedControl>& row, std::optional<qint64> status,
                                    const std::optional<platform::Error>& error) {
  const QString statusText = status ? QString::number(*status) : QString();
  const QString errorText = error ? QStringLiteral("%1 %2").arg(error->domain).arg(error->code) : QString();
  DLogDebug("#SDS - %@ - callSetApi:%@(%@)", identifierText(row), statusText, errorText);

  if (!error && status == kStatusOk) {
    deleteRow(row);
    removeSetJob(row);
  } else if (!error && status == kStatusKeepHead) {
    // The same request goes out again, paced so a service that keeps answering 701 is not
    // asked in a tight loop.
    keepHeadCount_ += 1;
    const int generation = setGeneration_;
    later(pacedDelay(keepHeadCount_), [this, generation] {
      if (generation == setGeneration_) syncDelete_checkAndSet();
    });
    return;
  } else {
    removeSetJob(row);
    if (!error || error->code != kCancelledErrorCode) {
      syncDelete_addFailCountToJobMapWithControl(row);
      addSetJobWithControl(row, false);
    }
  }
  syncDelete_checkAndSet();
}

void SyncDeleteArea::syncDelete_addFailCountToJobMapWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row || !row->identifier) return;
  syncDelete_setFailJobMap_[*row->identifier] += 1;
}

bool SyncDeleteArea::deleteRow(const std::shared_ptr<UnFinishedControl>& row) const {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName());
  bool deleted = false;
  if (queue) queue->inDatabase([&](database::Connection& db) { deleted = row->deleteWithDB(db); });
  return deleted;
}

// ---------------------------------------------------------------------------------------------
// Delete for everyone
// ---------------------------------------------------------------------------------------------

void SyncDeleteArea::sendDeleteForAll(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row) return;
  const QJsonObject payload = payloadOf(row);
  const QString envelope = MiscUtil::dictionaryToString(payload.value(QStringLiteral("sendDict")).toObject());
  const QString topic = payload.value(QStringLiteral("topic")).toString();
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope, topic);
  if (!input) {
    DLogWarn("#SDS - %@ - the delete-for-everyone job makes no message", identifierText(row));
    return;
  }
  const bool alreadySent = servicer_.hasSent(input);
  // A failure leaves the row for the next start rather than the resend queue.
  input->notAddToResend = true;
  if (alreadySent) return;
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  const QString account = servicer_.userName();
  servicer_.sendMessages({input}, [weakServicer, row, account](bool success, bool refused,
                                                               const QList<DNMRWebApi_SendMessage_OutputPtr>&) {
    if (!success && !refused) return;
    if (!DNMRIMWebServicer::runningServicer(weakServicer)) return;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      queue->inDatabase([&](database::Connection& db) { row->deleteWithDB(db); });
    }
  });
}

}  // namespace engine
