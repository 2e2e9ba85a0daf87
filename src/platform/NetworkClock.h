#pragma once
// The network clock: the current time corrected by SNTP (RFC 4330). It keeps an offset to the
// system clock, learned by polling its servers at start and then periodically; until a server
// has given a good answer the offset is 0, so the system clock is used as is.
//
// Servers are "host" or "host:port" (default port 123; IPv6 literals as "[addr]:port" or bare).
// The shared clock reads them from the bundle configuration key "NTP_SERVERS" (a JSON array of
// texts); with no servers it never polls and stays on the system clock.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

class QThread;

namespace platform {

class NetworkClock {
 public:
  // One server answer, in seconds: the clock offset to add to the system clock and the round trip.
  struct Sample {
    double offset = 0.0;
    double delay = 0.0;
  };
  // A server entry split into host and port.
  struct Server {
    QString host;
    quint16 port = 123;
  };

  static constexpr int kDefaultPollIntervalMs = 15 * 60 * 1000;
  static constexpr int kDefaultQueryTimeoutMs = 5000;

  // The clock every subsystem uses, created and started on first use (thread-safe). Needs a
  // QCoreApplication; its polling stops when the application object goes away, its time stays
  // readable (with the last offset) after that.
  static NetworkClock& sharedNetworkClock();

  NetworkClock();
  ~NetworkClock();
  NetworkClock(const NetworkClock&) = delete;
  NetworkClock& operator=(const NetworkClock&) = delete;

  // The current time corrected by the offset, in seconds since 1970. Any thread.
  double networkDate() const;
  double now() const { return networkDate(); }
  // The same in whole milliseconds since 1970.
  qint64 nowMs() const;

  // The offset now in use, in seconds (0 until a good answer). Any thread.
  double offset() const;
  // True once a poll round has produced a good answer.
  bool isSynchronized() const;
  // Poll rounds finished so far, whatever their outcome.
  int pollRounds() const;

  // Servers for the next poll rounds; entries that do not parse are skipped with a warning.
  void setServers(const QStringList& servers);
  // Time between poll rounds and how long a round waits for its answers, in milliseconds.
  void setPollInterval(int msec);
  void setQueryTimeout(int msec);

  // Starts polling on the clock's own thread (first round at once); again after stop() too.
  void start();
  // Stops polling and waits for the clock's thread; the offset stays.
  void stop();

  // The servers of the bundle configuration key "NTP_SERVERS" (empty when missing), or, when the
  // environment variable DNMR_NTP_SERVERS is set, its comma-separated list (empty: none).
  static QStringList serversFromConfiguration();
  // "host", "host:port", "[v6]:port" or a bare IPv6 address; nothing for an empty host or a bad port.
  static std::optional<Server> parseServer(const QString& entry);

  // SNTP wire format (48-byte packets, 64-bit NTP timestamps: seconds since 1900 and fraction).
  static quint64 ntpTimestamp(qint64 unixMicroseconds);
  // A version 4 client request (mode 3) carrying the given transmit timestamp.
  static QByteArray buildRequest(quint64 transmitTimestamp);
  // Checks a server reply to the request sent at t1 (its transmit timestamp) and received at t4
  // (both ours, NTP format) and computes offset and delay; nothing when the reply is not usable,
  // with the reason in rejectReason when given.
  static std::optional<Sample> evaluateReply(const QByteArray& reply, quint64 t1, quint64 t4,
                                             QString* rejectReason = nullptr);

 private:
  class Poller;
  friend class Poller;

  struct Config {
    QList<Server> servers;
    int pollIntervalMs = kDefaultPollIntervalMs;
    int queryTimeoutMs = kDefaultQueryTimeoutMs;
  };
  Config config() const;
  void adopt(const Sample& sample);
  void roundFinished();

  mutable QMutex mutex_;  // guards config_ and the thread members
  Config config_;
  QThread* thread_ = nullptr;
  Poller* poller_ = nullptr;

  std::atomic<qint64> offsetUs_{0};
  std::atomic<bool> synchronized_{false};
  std::atomic<int> rounds_{0};
};

}  // namespace platform
