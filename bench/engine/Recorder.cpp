/*
 * Replaces the engine's receive servicer with one that stores pages and reports to a shared
 * ReceiverLog. Receivers write through the database handle that comes with the page, then count
 * the page or mark the account failed. The benchmark's thread blocks in waitFor(), which also
 * serves that thread's events so the engine can go on. RecordingEngine has to live as long as
 * accounts are run with this receiver.
 */
#include "Recorder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <chrono>

#include "FetchRecords.h"
#include "core/database/Connection.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/MessageBoxReceiver.h"

namespace bench {

namespace {

// Takes every page, whatever its route, and writes each envelope as it came (the payload as the
// compact text of the object the engine read) with the page's handle.
class RecordingReceiver : public DNMRIMServicerProtocol, public engine::MessageBoxReceiver {
 public:
  explicit RecordingReceiver(std::shared_ptr<ReceiverLog> log) : log_(std::move(log)) {}
  void launchSchedule() override {}
  void terminateSchedule() override {}

  bool patchReceive_receiveMessageBox(const engine::FetchedPage& p, const QString&, database::Connection& db) override {
    return take(p, db);
  }
  bool patchReceive_receiveChatRoomMessageBox(const engine::FetchedPage& p, const QString&,
                                              database::Connection& db) override {
    return take(p, db);
  }
  bool patchReceive_receiveAnnouncement(const engine::FetchedPage& p, const QString&,
                                        database::Connection& db) override {
    return take(p, db);
  }
  bool patchReceive_receiveBotBroadcast(const engine::FetchedPage& p, const QString&,
                                        database::Connection& db) override {
    return take(p, db);
  }
  bool patchReceive_receiveSecretbaseMessage(const engine::FetchedPage& p, const QString&,
                                             database::Connection& db) override {
    return take(p, db);
  }
  bool patchReceive_receiveAnonymousChatRoomMessageBox(const engine::FetchedPage& p, const QString&,
                                                       database::Connection& db) override {
    return take(p, db);
  }

 private:
  // Counts a page only after its last insert: if the second of three envelopes fails, the count
  // stays as it was and the account is marked failed. The count moves while the page's unit of
  // work is still open, so a caller that needs committed rows must also queue behind it, as
  // PushSide::push() does.
  bool take(const engine::FetchedPage& page, database::Connection& db) {
    const QString insert = QString::fromLatin1(sql::kInsertReceived);
    for (const auto& m : page) {
      const QString payload = QString::fromUtf8(QJsonDocument(m->payload).toJson(QJsonDocument::Compact));
      if (!db.executeUpdate(insert, {m->topic, m->sequenceId, m->globalId, m->sender, m->serverTime, payload})) {
        log_->fail(userName());
        return false;
      }
    }
    log_->add(userName(), page.size());
    return true;
  }

  std::shared_ptr<ReceiverLog> log_;
};

QString receiverKind() {
  return QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer);
}

}  // namespace

void ReceiverLog::add(const QString& account, qint64 envelopes) {
  {
    std::lock_guard lock(mutex_);
    stored_[account] += envelopes;
  }
  // Notifying after the lock is released lets the woken thread take the mutex at once.
  changed_.notify_all();
}

void ReceiverLog::fail(const QString& account) {
  {
    std::lock_guard lock(mutex_);
    failed_.insert(account);
  }
  changed_.notify_all();
}

// Nobody is notified, because removing a count or a failure cannot end a wait for a positive
// count.
void ReceiverLog::reset(const QString& account) {
  std::lock_guard lock(mutex_);
  stored_.remove(account);
  failed_.remove(account);
}

qint64 ReceiverLog::stored(const QString& account) const {
  std::lock_guard lock(mutex_);
  return stored_.value(account);
}

bool ReceiverLog::failed(const QString& account) const {
  std::lock_guard lock(mutex_);
  return failed_.contains(account);
}

// The count is the account's total since its last reset, not the number of new envelopes, so
// callers add the earlier total themselves.
bool ReceiverLog::waitFor(const QString& account, qint64 count, const QDeadlineTimer& deadline) {
  std::unique_lock lock(mutex_);
  const auto reached = [&] { return stored_.value(account) >= count || failed_.contains(account); };
  while (!reached()) {
    if (deadline.hasExpired()) return false;
    if (changed_.wait_for(lock, std::chrono::milliseconds(1), reached)) break;
    // The engine posts some of its work to the main queue, which is this thread's event loop.
    lock.unlock();
    // The mutex is not recursive. An event handler that called add(), fail() or stored() on this
    // thread would deadlock if the lock were still held.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lock.lock();
  }
  // A failure outweighs the count, even when enough envelopes were stored. The lock is held here
  // on both ways out of the loop.
  return !failed_.contains(account);
}

RecordingEngine::RecordingEngine(std::shared_ptr<ReceiverLog> log) : log_(std::move(log)) {
  DNMRIMWebServicer::setNewGetMessageForTesting(false);
  // The factory captures the log and not this object, so receivers it made can outlive
  // RecordingEngine. It is registered before start() so that it is in place when the engine asks
  // for receivers.
  auto shared = log_;
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      receiverKind(), [shared] { return std::make_shared<RecordingReceiver>(shared); });
  DNMRIMSystem::defaultIMSystem().start();
}

// The accounts are stopped first, so none is still running when the factory and the fetch choice
// are taken back.
RecordingEngine::~RecordingEngine() {
  DNMRIMSystem::defaultIMSystem().clear();
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(receiverKind(), {});
  DNMRIMWebServicer::setNewGetMessageForTesting(std::nullopt);
}

}  // namespace bench
