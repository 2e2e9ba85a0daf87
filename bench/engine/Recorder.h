#pragma once
// The engine as both cases run it: every account's receive servicer is a recording receiver,
// which writes each envelope it is handed into a table inside the page's unit of work and
// counts it in a log shared with the benchmark's thread.
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace bench {

// What the receivers stored, per account; safe from any thread.
class ReceiverLog {
 public:
  void add(const QString& account, qint64 envelopes);
  void fail(const QString& account);
  void reset(const QString& account);
  qint64 stored(const QString& account) const;
  bool failed(const QString& account) const;
  // Waits until the account's receiver has stored `count` envelopes in all (true) or failed or the
  // deadline passed (false). Wakes at once when the receiver counts; between counts the calling
  // thread's events are served every millisecond.
  bool waitFor(const QString& account, qint64 count, const QDeadlineTimer& deadline);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QHash<QString, qint64> stored_;
  QSet<QString> failed_;
};

// Registers the recording receiver as the receive servicer kind, chooses the fetch by sequence
// id and starts the engine registry; the destructor stops every account and undoes all three.
class RecordingEngine {
 public:
  explicit RecordingEngine(std::shared_ptr<ReceiverLog> log);
  ~RecordingEngine();
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  const std::shared_ptr<ReceiverLog>& log() const { return log_; }

 private:
  std::shared_ptr<ReceiverLog> log_;
};

}  // namespace bench
