/*
 * Times single envelopes from the sender's call to the receiver's commit, with both engines in
 * this process. start() has to succeed before push(), because it fills the servicer pointers that
 * push() uses. Two counters link the threads: the shared answers show that a send was replied to,
 * the log that a page was stored. push() and waitQuiet() compare the answers with sent_, which
 * keeps sends from overlapping.
 */
#include "PushSide.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>

#include "ProgramSide.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/MessageApiRecords.h"
#include "core/engine/UpdateMessageTask.h"

namespace bench {

// How the sender's send requests were answered (on a background queue).
struct PushSide::Answers {
  // The send callback holds this object by shared pointer, so an answer that comes after PushSide
  // is gone still finds live counters.
  std::atomic<qint64> answered{0};
  std::atomic<qint64> failed{0};
};

namespace {

// Serves this thread's events until the condition holds or the deadline passes (untimed waits).
bool spinUntil(const std::function<bool()>& condition, const QDeadlineTimer& deadline) {
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(500);
  }
  return true;
}

// A missing database queue counts as not done, so the caller goes on polling until its deadline.
// The result comes back through a captured local, which needs inDatabase() to return only after
// the block has run.
bool firstCheckDone(const QString& account) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  bool done = false;
  if (queue) {
    queue->inDatabase([&](database::Connection& db) {
      done = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished, db) != nullptr;
    });
  }
  return done;
}

}  // namespace

// Members are set in the order the class declares them, so topic_ can read receiver_; the
// parameter has already been moved from. For receiver "bob" the topic is "user/bob/MessageBox".
PushSide::PushSide(QString sender, QString receiver, std::shared_ptr<ReceiverLog> log)
    : sender_(std::move(sender)),
      receiver_(std::move(receiver)),
      topic_(QStringLiteral("user/%1/MessageBox").arg(receiver_)),
      log_(std::move(log)),
      answers_(std::make_shared<Answers>()) {}

PushSide::~PushSide() {
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(sender_);
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(receiver_);
}

bool PushSide::start(int timeoutMs, QString& error) {
  // The table and the count are cleared before the receiver's engine starts; a page stored between
  // the two steps would leave them apart.
  if (!prepareReceiverTable(receiver_, true, error)) return false;
  log_->reset(receiver_);
  auto& system = DNMRIMSystem::defaultIMSystem();
  system.startWithAccountName(sender_);
  system.startWithAccountName(receiver_);
  senderWeb_ = system.getIMWebServicerWithAccountName(sender_);
  receiverWeb_ = system.getIMWebServicerWithAccountName(receiver_);
  socket_ = std::dynamic_pointer_cast<BVSocketServicer>(system.getSocketServicer(receiver_));
  if (!senderWeb_ || !receiverWeb_ || !socket_) {
    error = QStringLiteral("program side: the engine made no web servicer or socket servicer");
    return false;
  }
  const QDeadlineTimer deadline(timeoutMs);
  if (!spinUntil([&] { return socket_->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, deadline)) {
    error = QStringLiteral("program side: the receiver's web socket did not connect");
    return false;
  }
  // The stored mark does not tell whether an update is running now, so both web servicers are
  // asked too. Otherwise the first push could be timed together with an unfinished cycle.
  const auto settled = [&] {
    return firstCheckDone(sender_) && firstCheckDone(receiver_) && !senderWeb_->isMessageUpdating() &&
           !receiverWeb_->isMessageUpdating();
  };
  if (!spinUntil(settled, deadline)) {
    error = QStringLiteral("program side: the first checks did not end");
    return false;
  }
  return true;
}

bool PushSide::push(const QString& envelope, int timeoutMs, double& seconds, QString& error) {
  const QDeadlineTimer deadline(timeoutMs);
  // The previous send is answered and the receiver's cycle over: this push starts the next one.
  if (!spinUntil([&] { return answers_->answered.load() == sent_ && !receiverWeb_->isMessageUpdating(); }, deadline)) {
    error = QStringLiteral("program side: the previous push did not settle");
    return false;
  }
  // The failure count is never set back, so one failed send stops each later push and makes
  // finish() fail too.
  if (answers_->failed.load() != 0) {
    error = QStringLiteral("program side: a send request failed");
    return false;
  }
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope, topic_);
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(receiver_);
  if (!input || !queue) {
    error = QStringLiteral("program side: the envelope or the receiver's database is missing");
    return false;
  }
  // Read before the send, since the envelope may be stored before sendMessages() returns. With 7
  // stored so far, the wait below is for 8.
  const qint64 before = log_->stored(receiver_);
  auto answers = answers_;
  const auto started = std::chrono::steady_clock::now();
  senderWeb_->sendMessages({input}, [answers](bool success, bool, const QList<DNMRWebApi_SendMessage_OutputPtr>&) {
    // The failure is counted first, so a thread that sees answered reach sent_ also sees the
    // failure.
    if (!success) answers->failed.fetch_add(1);
    answers->answered.fetch_add(1);
  });
  ++sent_;
  if (!log_->waitFor(receiver_, before + 1, deadline)) {
    error = log_->failed(receiver_) ? QStringLiteral("program side: the receiver failed to write")
                                    : QStringLiteral("program side: envelope %1 was not stored in time").arg(sent_);
    return false;
  }
  // The receiver wrote inside the page's unit of work; a block queued behind it runs once that
  // unit has committed.
  queue->inDatabase([](database::Connection&) {});
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return true;
}

// The quiet time starts again whenever the count moved, an update is running or a send is
// unanswered. With quietMs 300, a second copy noticed after 250 ms moves the earliest return to
// about 550 ms.
bool PushSide::waitQuiet(int timeoutMs, int quietMs, QString& error) {
  const QDeadlineTimer deadline(timeoutMs);
  QElapsedTimer quiet;
  quiet.start();
  qint64 stored = log_->stored(receiver_);
  const bool ok = spinUntil(
      [&] {
        const qint64 now = log_->stored(receiver_);
        if (now != stored || receiverWeb_->isMessageUpdating() || answers_->answered.load() != sent_) {
          stored = now;
          quiet.restart();
        }
        return quiet.elapsed() >= quietMs;
      },
      deadline);
  if (!ok) error = QStringLiteral("program side: the receiver's engine did not settle");
  return ok;
}

bool PushSide::finish(int timeoutMs, QString& error) {
  // With no receiver servicer, as after an early failure in start() or a previous finish(), there
  // is nothing to wait for.
  bool ok = !receiverWeb_ || waitQuiet(timeoutMs, 300, error);
  if (ok && answers_->failed.load() != 0) {
    error = QStringLiteral("program side: a send request failed");
    ok = false;
  }
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(sender_);
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(receiver_);
  senderWeb_.reset();
  receiverWeb_.reset();
  socket_.reset();
  return ok;
}

bool PushSide::snapshot(Snapshot& out, QString& error) const {
  return readStored(receiver_, out, error);
}

}  // namespace bench
