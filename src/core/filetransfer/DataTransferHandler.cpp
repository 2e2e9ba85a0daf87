/*
 * Builds a hub with its queues, ties it to the message hub through a factory, and keeps delayed
 * upload retries and the publishers of finished messages. A retry's action is parked in a map
 * under a fresh key and the scheduled task carries only that key, so emptying the map disarms it.
 * The map, the back-off and the scheduler belong to one hub and share mutex_; the publishers are
 * process-wide and have a lock of their own.
 */
#include "core/filetransfer/DataTransferHandler.h"

#include <QUuid>

#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace filetransfer {

namespace {
constexpr int kRetrySecStep = 3;
constexpr int kRetrySecLastStep = 17;  // below this the delay grows by 3; from here on it is 20
constexpr int kRetrySecMax = 20;
}  // namespace

DataTransferHandler::DataTransferHandler() {
  // Prepares the media folders before any transfer needs them.
  DNMRMediaFileManager::instance();
  internalQueue_ = platform::DispatchQueue::create(QStringLiteral("dnmr.data.handler"));
  uploadQueue_ = platform::DispatchQueue::create(QStringLiteral("dnmr.data.handler.upload"));
  downloadQueue_ = platform::DispatchQueue::create(QStringLiteral("dnmr.data.handler.download"));
  messageExpiredCheckQueue_ = platform::DispatchQueue::create(QStringLiteral("dnmr.data.handler.MessageExpiredCheck"));
  convertQueue_ = platform::DispatchQueue::create(QStringLiteral("dnmr.data.handler.convert"));
}

DataTransferHandler::~DataTransferHandler() = default;

std::shared_ptr<DataTransferHandler> DataTransferHandler::create() {
  // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the hub
  // because its methods use weak_from_this(), which is empty on an object that none owns.
  return std::shared_ptr<DataTransferHandler>(new DataTransferHandler());
}

void DataTransferHandler::registerWithHub() {
  IMManager::setDataTransferHandlerFactory(
      []() -> std::shared_ptr<engine::VideoConversionStopper> { return create(); });
}

std::shared_ptr<DataTransferHandler> DataTransferHandler::hubHandler() {
  return std::dynamic_pointer_cast<DataTransferHandler>(IMManager::instance().dataHandler());
}

// --- Retry timer ---

void DataTransferHandler::setRetryScheduler(RetryScheduler scheduler) {
  std::lock_guard lock(mutex_);
  retryScheduler_ = std::move(scheduler);
}

int DataTransferHandler::waitingRetryCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(uploadTimeoutRetryBlocks_.size());
}

QString DataTransferHandler::addBlockToUploadTimoutRetryCaches(std::function<void()> action) {
  if (!action) return QString();
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  auto fire = [weakSelf, key] {
    const auto self = weakSelf.lock();
    if (!self) return;
    std::function<void()> pending;
    {
      std::lock_guard lock(self->mutex_);
      // take() gives an empty function when the key was cleared, so the task then ends quietly.
      // The action runs after the lock is released because it may schedule the next retry, which
      // locks mutex_ again.
      pending = self->uploadTimeoutRetryBlocks_.take(key);
    }
    if (pending) pending();
  };

  std::chrono::milliseconds delay{};
  RetryScheduler scheduler;
  {
    std::lock_guard lock(mutex_);
    // Stored before the task is scheduled, so a scheduler that fires at once still finds it. The
    // delay is read before it advances: with retrySec_ at 14 this retry waits 14 s and the next
    // one 17 s.
    uploadTimeoutRetryBlocks_.insert(key, std::move(action));
    delay = std::chrono::seconds(retrySec_);
    retrySec_ = retrySec_ < kRetrySecLastStep ? retrySec_ + kRetrySecStep : kRetrySecMax;
    scheduler = retryScheduler_;
  }
  if (scheduler) {
    scheduler(delay, std::move(fire));
  } else {
    // Runs on internalQueue like every other upload step, so it waits behind a running batch.
    internalQueue_->after(delay, std::move(fire));
  }
  return key;
}

void DataTransferHandler::setRetySecyToBase() {
  std::lock_guard lock(mutex_);
  // Retries already waiting keep their delay; only the next one scheduled starts at 5 s again.
  retrySec_ = kBaseRetrySec;
}

void DataTransferHandler::clearUploadTimoutRetryCache() {
  std::lock_guard lock(mutex_);
  uploadTimeoutRetryBlocks_.clear();
  retrySec_ = kBaseRetrySec;
}

// --- Publisher seams ---

namespace {
std::mutex publisherMutex;
MediaPublisher oneToOne;
MediaPublisher group;
}  // namespace

void DataTransferHandler::setOneToOnePublisher(MediaPublisher publisher) {
  std::lock_guard lock(publisherMutex);
  oneToOne = std::move(publisher);
}

void DataTransferHandler::setGroupPublisher(MediaPublisher publisher) {
  std::lock_guard lock(publisherMutex);
  group = std::move(publisher);
}

MediaPublisher DataTransferHandler::oneToOnePublisher() {
  std::lock_guard lock(publisherMutex);
  // Returns a copy, so the caller runs its functions without holding publisherMutex, and a later
  // replacement does not change the copy in hand.
  return oneToOne;
}

MediaPublisher DataTransferHandler::groupPublisher() {
  std::lock_guard lock(publisherMutex);
  return group;
}

}  // namespace filetransfer
