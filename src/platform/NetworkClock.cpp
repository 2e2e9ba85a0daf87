#include "platform/NetworkClock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtDebug>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <sys/socket.h>

#include "platform/Bundle.h"

namespace platform {

namespace {

constexpr int kPacketSize = 48;
constexpr quint64 kUnixToNtpSeconds = 2208988800ULL;  // 1900-01-01 to 1970-01-01
constexpr double kFractionScale = 4294967296.0;       // 2^32 units per second

qint64 systemMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

quint64 readTimestamp(const QByteArray& packet, int at) {
  quint64 value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | static_cast<quint8>(packet[at + i]);
  return value;
}

void writeTimestamp(QByteArray& packet, int at, quint64 value) {
  for (int i = 7; i >= 0; --i) {
    packet[at + i] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
}

// Difference of two NTP timestamps in seconds. Wrapping 64-bit arithmetic keeps it right across
// the 2036 era change as long as the two lie within 68 years of each other.
double difference(quint64 later, quint64 earlier) {
  return static_cast<double>(static_cast<qint64>(later - earlier)) / kFractionScale;
}

// The kiss code of a kiss-of-death reply, printable characters only (it goes to the log).
QString kissCode(const QByteArray& packet) {
  QString code;
  for (int i = 12; i < 16; ++i) {
    const char c = packet[i];
    if (c >= 0x20 && c < 0x7f) code.append(QLatin1Char(c));
  }
  return code;
}

// Reads and clears the socket's pending error; 0 when there is none.
int takeSocketError(qintptr descriptor) {
  int error = 0;
  socklen_t length = sizeof(error);
  if (descriptor < 0) return 0;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return 0;
  return error;
}

std::atomic<NetworkClock*> sharedClock{nullptr};

void stopSharedClock() {
  if (NetworkClock* clock = sharedClock.load()) clock->stop();
}

}  // namespace

// The clock's networking. QUdpSocket needs an event loop, and the clock must keep polling
// whatever the main thread is doing, so this is the one platform service with its own thread:
// the poller lives there and only touches the clock through its atomics and locked config.
class NetworkClock::Poller : public QObject {
 public:
  explicit Poller(NetworkClock* clock) : clock_(clock) {}

  void begin() {
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(clock_->config().pollIntervalMs);
    QObject::connect(pollTimer_, &QTimer::timeout, this, [this] { startRound(); });
    pollTimer_->start();
    roundTimer_ = new QTimer(this);
    roundTimer_->setSingleShot(true);
    QObject::connect(roundTimer_, &QTimer::timeout, this, [this] { finishRound(); });
    startRound();
  }

  void reschedule() {
    if (pollTimer_) pollTimer_->setInterval(clock_->config().pollIntervalMs);
  }

 private:
  struct Query {
    QString name;
    QUdpSocket* socket = nullptr;
    quint64 t1 = 0;
    bool done = false;
  };

  void startRound() {
    if (roundActive_) return;
    const Config cfg = clock_->config();
    if (cfg.servers.isEmpty()) {
      // An empty list is a choice (a machine without outside network), not a fault.
      if (!warnedNoServers_) qInfo("NetworkClock: no NTP servers configured, using the system clock");
      warnedNoServers_ = true;
      return;
    }
    roundActive_ = true;
    starting_ = true;  // a socket may fail inside connectToHost(): finish only once all are asked
    ++round_;
    best_.reset();
    for (const Server& server : cfg.servers) {
      auto query = std::make_shared<Query>();
      query->name = server.host + QLatin1Char(':') + QString::number(server.port);
      query->socket = new QUdpSocket(this);
      queries_.push_back(query);
      std::weak_ptr<Query> weak = query;
      QObject::connect(query->socket, &QUdpSocket::connected, this, [this, weak] {
        if (auto q = weak.lock()) send(*q);
      });
      QObject::connect(query->socket, &QUdpSocket::readyRead, this, [this, weak] {
        if (auto q = weak.lock()) receive(*q);
      });
      QObject::connect(query->socket, &QUdpSocket::errorOccurred, this,
                       [this, weak](QAbstractSocket::SocketError error) {
                         if (probing_) return;  // our own re-arming read, see receive()
                         if (auto q = weak.lock()) {
                           fail(*q, QStringLiteral("socket error %1: %2").arg(error).arg(q->socket->errorString()));
                         }
                       });
      // A connected UDP socket only delivers datagrams from the server it asked.
      query->socket->connectToHost(server.host, server.port);
    }
    starting_ = false;
    roundTimer_->start(cfg.queryTimeoutMs);
    finishIfAllDone();
  }

  void send(Query& query) {
    query.t1 = ntpTimestamp(systemMicroseconds());
    if (query.socket->write(buildRequest(query.t1)) != kPacketSize) fail(query, query.socket->errorString());
  }

  void receive(Query& query) {
    const quint64 t4 = ntpTimestamp(systemMicroseconds());
    // A pending socket error (the port-unreachable answer of a host without NTP) also makes the
    // socket readable. Take it before the queue is peeked: the peek would swallow it silently.
    const int socketError = takeSocketError(query.socket->socketDescriptor());
    bool readAny = false;
    while (query.socket->hasPendingDatagrams()) {
      readAny = true;
      const QNetworkDatagram datagram = query.socket->receiveDatagram();
      if (query.done || query.t1 == 0) continue;
      QString reason;
      const std::optional<Sample> sample = evaluateReply(datagram.data(), query.t1, t4, &reason);
      if (!sample) {
        // Wait on for a usable answer until the round times out.
        qDebug("NetworkClock: %s: reply rejected (%s)", qPrintable(query.name), qPrintable(reason));
        continue;
      }
      qDebug("NetworkClock: %s: offset %.6f s, delay %.6f s", qPrintable(query.name), sample->offset, sample->delay);
      query.done = true;
      if (!best_ || sample->delay < best_->delay) best_ = sample;
    }
    if (!readAny) {
      // Qt re-arms the read notifier only after a read; this one finds nothing and says so.
      probing_ = true;
      query.socket->receiveDatagram(0);
      probing_ = false;
    }
    if (socketError != 0) {
      fail(query, qt_error_string(socketError));
      return;
    }
    finishIfAllDone();
  }

  void fail(Query& query, const QString& why) {
    if (query.done) return;
    qDebug("NetworkClock: %s: %s", qPrintable(query.name), qPrintable(why));
    query.done = true;
    finishIfAllDone();
  }

  void finishIfAllDone() {
    if (starting_) return;
    for (const auto& query : queries_) {
      if (!query->done) return;
    }
    // Not from inside the socket's own signal: the sockets are torn down there.
    QTimer::singleShot(0, this, [this, round = round_] {
      if (round == round_) finishRound();
    });
  }

  void finishRound() {
    if (!roundActive_) return;
    roundActive_ = false;
    roundTimer_->stop();
    for (const auto& query : queries_) {
      query->socket->disconnect(this);
      query->socket->deleteLater();
    }
    queries_.clear();
    if (best_) {
      clock_->adopt(*best_);
    } else {
      qDebug("NetworkClock: no usable answer this round, offset stays %.6f s", clock_->offset());
    }
    best_.reset();
    clock_->roundFinished();
  }

  NetworkClock* clock_;
  QTimer* pollTimer_ = nullptr;
  QTimer* roundTimer_ = nullptr;
  std::vector<std::shared_ptr<Query>> queries_;
  std::optional<Sample> best_;
  bool roundActive_ = false;
  bool starting_ = false;
  bool probing_ = false;
  quint64 round_ = 0;
  bool warnedNoServers_ = false;
};

NetworkClock& NetworkClock::sharedNetworkClock() {
  static NetworkClock* const shared = [] {
    // Never deleted: callers may read the time until the process ends.
    auto* clock = new NetworkClock();
    clock->setServers(serversFromConfiguration());
    clock->start();
    sharedClock.store(clock);
    qAddPostRoutine(stopSharedClock);
    return clock;
  }();
  return *shared;
}

NetworkClock::NetworkClock() = default;

NetworkClock::~NetworkClock() {
  stop();
}

double NetworkClock::networkDate() const {
  return static_cast<double>(systemMicroseconds() + offsetUs_.load(std::memory_order_relaxed)) / 1e6;
}

qint64 NetworkClock::nowMs() const {
  const qint64 us = systemMicroseconds() + offsetUs_.load(std::memory_order_relaxed);
  return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

double NetworkClock::offset() const {
  return static_cast<double>(offsetUs_.load()) / 1e6;
}

bool NetworkClock::isSynchronized() const {
  return synchronized_.load();
}

int NetworkClock::pollRounds() const {
  return rounds_.load();
}

void NetworkClock::setServers(const QStringList& servers) {
  QList<Server> parsed;
  for (const QString& entry : servers) {
    if (std::optional<Server> server = parseServer(entry)) {
      parsed.append(*server);
    } else {
      qWarning("NetworkClock: ignoring server entry \"%s\"", qPrintable(entry));
    }
  }
  QMutexLocker lock(&mutex_);
  config_.servers = parsed;
}

void NetworkClock::setPollInterval(int msec) {
  QMutexLocker lock(&mutex_);
  config_.pollIntervalMs = std::max(1, msec);
  if (poller_) {
    Poller* poller = poller_;
    QMetaObject::invokeMethod(
        poller, [poller] { poller->reschedule(); }, Qt::QueuedConnection);
  }
}

void NetworkClock::setQueryTimeout(int msec) {
  QMutexLocker lock(&mutex_);
  config_.queryTimeoutMs = std::max(1, msec);
}

void NetworkClock::start() {
  QMutexLocker lock(&mutex_);
  if (thread_) return;
  thread_ = new QThread();
  thread_->setObjectName(QStringLiteral("NetworkClock"));
  poller_ = new Poller(this);
  poller_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, poller_, &QObject::deleteLater);
  thread_->start();
  Poller* poller = poller_;
  QMetaObject::invokeMethod(
      poller, [poller] { poller->begin(); }, Qt::QueuedConnection);
}

void NetworkClock::stop() {
  QThread* thread = nullptr;
  {
    QMutexLocker lock(&mutex_);
    thread = thread_;
    thread_ = nullptr;
    poller_ = nullptr;
  }
  if (!thread) return;
  thread->quit();
  thread->wait();
  delete thread;
}

NetworkClock::Config NetworkClock::config() const {
  QMutexLocker lock(&mutex_);
  return config_;
}

void NetworkClock::adopt(const Sample& sample) {
  offsetUs_.store(std::llround(sample.offset * 1e6));
  synchronized_.store(true);
}

void NetworkClock::roundFinished() {
  rounds_.fetch_add(1);
}

QStringList NetworkClock::serversFromConfiguration() {
  // A machine without outside network (test runs) names its own servers, or none.
  if (qEnvironmentVariableIsSet("DNMR_NTP_SERVERS")) {
    return qEnvironmentVariable("DNMR_NTP_SERVERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
  }
  const QVariant value = Bundle::objectForInfoDictionaryKey(QStringLiteral("NTP_SERVERS"));
  if (!value.isValid()) return {};
  if (value.metaType() == QMetaType::fromType<QJsonArray>()) {
    QStringList servers;
    for (const QJsonValue& item : value.toJsonArray()) {
      if (item.isString()) servers.append(item.toString());
    }
    return servers;
  }
  return value.toStringList();
}

std::optional<NetworkClock::Server> NetworkClock::parseServer(const QString& entry) {
  const QString text = entry.trimmed();
  QString host = text;
  QString port;
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0) return std::nullopt;
    host = text.mid(1, close - 1);
    const QString rest = text.mid(close + 1);
    if (!rest.isEmpty()) {
      if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
      port = rest.mid(1);
      if (port.isEmpty()) return std::nullopt;
    }
  } else if (text.count(QLatin1Char(':')) == 1) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    host = text.left(colon);
    port = text.mid(colon + 1);
    if (port.isEmpty()) return std::nullopt;
  }
  // More than one colon without brackets is a bare IPv6 address.
  if (host.isEmpty()) return std::nullopt;
  Server server;
  server.host = host;
  if (!port.isEmpty()) {
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number == 0 || number > 65535) return std::nullopt;
    server.port = static_cast<quint16>(number);
  }
  return server;
}

quint64 NetworkClock::ntpTimestamp(qint64 unixMicroseconds) {
  qint64 seconds = unixMicroseconds / 1000000;
  qint64 micros = unixMicroseconds % 1000000;
  if (micros < 0) {
    micros += 1000000;
    seconds -= 1;
  }
  // Seconds since 1900 modulo 2^32: the era is implied, differences stay right (see difference()).
  const quint64 ntpSeconds = static_cast<quint64>(seconds + static_cast<qint64>(kUnixToNtpSeconds)) & 0xffffffffULL;
  const quint64 fraction = (static_cast<quint64>(micros) << 32) / 1000000ULL;
  return (ntpSeconds << 32) | fraction;
}

QByteArray NetworkClock::buildRequest(quint64 transmitTimestamp) {
  QByteArray packet(kPacketSize, '\0');
  packet[0] = static_cast<char>((0 << 6) | (4 << 3) | 3);  // no leap warning, version 4, client
  writeTimestamp(packet, 40, transmitTimestamp);
  return packet;
}

std::optional<NetworkClock::Sample> NetworkClock::evaluateReply(const QByteArray& reply, quint64 t1, quint64 t4,
                                                                QString* rejectReason) {
  auto reject = [rejectReason](const QString& why) -> std::optional<Sample> {
    if (rejectReason) *rejectReason = why;
    return std::nullopt;
  };
  if (reply.size() < kPacketSize) return reject(QStringLiteral("short packet"));
  const auto first = static_cast<quint8>(reply[0]);
  const int leap = first >> 6;
  const int mode = first & 0x7;
  const int stratum = static_cast<quint8>(reply[1]);
  if (mode != 4) return reject(QStringLiteral("mode %1").arg(mode));
  if (leap == 3) return reject(QStringLiteral("server not synchronised"));
  if (stratum == 0) return reject(QStringLiteral("kiss-of-death %1").arg(kissCode(reply)));
  if (stratum > 15) return reject(QStringLiteral("stratum %1").arg(stratum));
  const quint64 originate = readTimestamp(reply, 24);
  const quint64 t2 = readTimestamp(reply, 32);
  const quint64 t3 = readTimestamp(reply, 40);
  if (t3 == 0) return reject(QStringLiteral("zero transmit timestamp"));
  if (originate != t1) return reject(QStringLiteral("originate timestamp does not match the request"));

  Sample sample;
  sample.offset = (difference(t2, t1) + difference(t3, t4)) / 2.0;
  sample.delay = difference(t4, t1) - difference(t3, t2);
  return sample;
}

}  // namespace platform
