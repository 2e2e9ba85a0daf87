// The manager: one engine connection for all its namespaces, opened when a socket joins and
// closed when none uses it; a lost connection is reconnected with a growing, randomised delay.
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "EngineConnection.h"
#include "SocketIOClient.h"
#include "SocketIOPrivate.h"
#include "core/foundation/Log.h"

namespace socketio {

namespace {

QString paramText(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
    const double number = value.toDouble();
    // Whole numbers lose their fraction and exponent, so 3.0 is sent as 3. The bound lies just
    // below 2^53, up to which a double holds every integer exactly, and it also keeps the cast
    // within qint64.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15) {
      return QString::number(static_cast<qint64>(number));
    }
    // Seventeen significant digits are enough to read the same double back.
    return QString::number(number, 'g', 17);
  }
  return value.toString();
}

// ws(s)://host:port<path>?EIO=4&transport=websocket&<connect parameters>, every name and value
// percent-encoded so that "&", "=", "+" and the like arrive as sent.
QUrl engineUrlOf(const QUrl& base, const SocketManagerOptions& options) {
  QUrl url(base);
  const QString scheme = base.scheme().toLower();
  // Only https and wss lead to an encrypted connection; any other scheme, http included, becomes
  // ws.
  url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                   : QStringLiteral("ws"));
  url.setPath(options.path.isEmpty() ? QStringLiteral("/socket.io/") : options.path);
  url.setFragment(QString());
  QStringList items{QStringLiteral("EIO=4"), QStringLiteral("transport=websocket")};
  for (auto it = options.connectParams.begin(); it != options.connectParams.end(); ++it) {
    items << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(paramText(it.value())));
  }
  // The items are percent-encoded already, so strict mode takes them as they are instead of
  // repairing them.
  url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
  return url;
}

}  // namespace

SocketManager::Private::Private(SocketManager* owner, const QUrl& url, const SocketManagerOptions& opts)
    : q(owner), engineUrl(engineUrlOf(url, opts)), options(opts) {
  // Both timers fire once per start and are children of the manager. They exist from construction
  // on, so the other methods use them without a null test.
  reconnectTimer = new QTimer(q);
  reconnectTimer->setSingleShot(true);
  QObject::connect(reconnectTimer, &QTimer::timeout, q, [this] { attemptReconnect(); });
  connectTimer = new QTimer(q);
  connectTimer->setSingleShot(true);
  QObject::connect(connectTimer, &QTimer::timeout, q, [this] { connectTimedOut(); });
}

// QObject deletes its children after the manager's own members, so the timers still exist here and
// are stopped before the state their callbacks use is gone.
SocketManager::Private::~Private() {
  reconnectTimer->stop();
  connectTimer->stop();
  dropEngine();
}

void SocketManager::Private::open() {
  // Lifts the stop left by disconnect(), so a socket that joins later can bring the connection
  // back. A waiting reconnection keeps its delay.
  stopped = false;
  if (engine || reconnectTimer->isActive()) return;
  startEngine();
}

void SocketManager::Private::startEngine() {
  dropEngine();
  engine = new EngineConnection(engineUrl, options.sslConfiguration, options.log);
  // The signals are connected before open() is called, so that even an immediate report arrives.
  QObject::connect(engine, &EngineConnection::opened, q, [this] { engineOpened(); });
  QObject::connect(engine, &EngineConnection::message, q, [this](const QString& text) { engineMessage(text); });
  QObject::connect(engine, &EngineConnection::closed, q, [this](const QString& reason) { engineClosed(reason); });
  setStatus(SocketIOStatus::Connecting);
  if (options.connectTimeoutMs > 0) connectTimer->start(options.connectTimeoutMs);
  engine->open();
}

// Also called when there is no engine; then it just clears the flag. The pointer is cleared and
// the signals are cut before closing, so the old engine cannot re-enter engineClosed(). Deletion
// is deferred because this may run inside a signal of that very engine.
void SocketManager::Private::dropEngine() {
  engineWasOpen = false;
  if (!engine) return;
  EngineConnection* old = engine;
  engine = nullptr;
  QObject::disconnect(old, nullptr, q, nullptr);
  old->closeQuietly();
  old->deleteLater();
}

bool SocketManager::Private::send(const Packet& packet) {
  return engine && engine->sendMessage(encodePacket(packet));
}

bool SocketManager::Private::isOpen() const {
  return engine && engine->isOpen();
}

bool SocketManager::Private::anySocketWantsConnection() const {
  return std::any_of(sockets.begin(), sockets.end(),
                     [](const auto& entry) { return entry.second->d->wantsConnection; });
}

// Returns a snapshot of guarded pointers. Handlers run while a caller loops over it may delete
// sockets, which then read as null instead of dangling.
QList<QPointer<SocketIOClient>> SocketManager::Private::wantingSockets() const {
  QList<QPointer<SocketIOClient>> list;
  for (const auto& [nsp, socket] : sockets) {
    if (socket->d->wantsConnection) list << QPointer<SocketIOClient>(socket);
  }
  return list;
}

void SocketManager::Private::socketLeft() {
  if (anySocketWantsConnection()) return;
  reconnectTimer->stop();
  connectTimer->stop();
  // The next connection starts counting afresh, and so with the shortest delay.
  attempts = 0;
  dropEngine();
  setStatus(SocketIOStatus::Disconnected);
}

void SocketManager::Private::engineOpened() {
  connectTimer->stop();
  engineWasOpen = true;
  setStatus(SocketIOStatus::Connected);
  // Reads and clears the count in one step: 0 on a first connection, 3 when the third attempt
  // succeeded. The loop below uses only its own list and this local, so it touches no member after
  // a handler has run.
  const int attempt = std::exchange(attempts, 0);
  for (const QPointer<SocketIOClient>& socket : wantingSockets()) {
    if (socket) socket->d->engineOpened(attempt);
  }
}

void SocketManager::Private::engineMessage(const QString& text) {
  QString error;
  const std::optional<Packet> packet = decodePacket(text, &error);
  if (!packet) {
    DLogWarn("socketio packet dropped: %@", error);
    return;
  }
  const auto found = sockets.find(packet->nsp);
  if (found == sockets.end()) {
    DLogInfo("socketio packet for an unknown namespace dropped");
    return;
  }
  // Handlers run from here may delete the socket, so nothing follows this call.
  found->second->d->packet(*packet);
}

void SocketManager::Private::connectTimedOut() {
  if (!engine || engineWasOpen) return;
  DLogWarn("socketio connection not open within %@ ms", options.connectTimeoutMs);
  // A timeout takes the path of a closed engine. As the connection never opened, the sockets hear
  // connectFailed().
  engineClosed(QStringLiteral("timeout"));
}

void SocketManager::Private::engineClosed(const QString& reason) {
  // Read before dropEngine() resets it; it decides whether the sockets are told of a lost
  // connection or a failed one.
  const bool wasOpen = engineWasOpen;
  connectTimer->stop();
  dropEngine();
  DLogInfo("socketio connection %@: %@", wasOpen ? QStringLiteral("lost") : QStringLiteral("failed"), reason);
  // `attempts` counts the tries already made. With a limit of 3 the sockets are told of another
  // try at 0, 1 and 2, but not at 3; a negative limit means no end.
  const bool willTry = !stopped && options.reconnects && anySocketWantsConnection() &&
                       (options.reconnectAttempts < 0 || attempts < options.reconnectAttempts);
  const QPointer<SocketManager> alive(q);
  for (const QPointer<SocketIOClient>& socket : wantingSockets()) {
    if (!socket) continue;
    if (wasOpen) {
      socket->d->engineClosed(reason, willTry);
    } else {
      socket->d->connectFailed(reason, willTry);
    }
    if (!alive) return;
  }
  // A handler may have disconnected or reconnected meanwhile.
  if (engine || reconnectTimer->isActive()) return;
  // The conditions are tested again because handlers may have changed them. The limit is left out
  // on purpose: scheduleReconnect() checks it and reports giving up.
  if (!stopped && options.reconnects && anySocketWantsConnection()) {
    scheduleReconnect();
  } else {
    setStatus(SocketIOStatus::Disconnected);
  }
}

int SocketManager::Private::nextDelayMs() {
  const double cap = std::max(0, options.reconnectWaitMaxMs);
  // The wait doubles with each attempt up to the cap: 1000 ms with a maximum of 5000 gives 1000,
  // 2000, 4000, then 5000.
  double delay = std::min(cap, std::max(0, options.reconnectWaitMs) * std::pow(2.0, std::max(0, attempts - 1)));
  const double factor = std::clamp(options.randomizationFactor, 0.0, 1.0);
  if (factor > 0) {
    // A factor of 0.5 moves a delay of 2000 by less than 1000 either way, so that many clients do
    // not return at the same moment. The clamp below keeps the result within the cap.
    const double deviation = QRandomGenerator::global()->generateDouble() * factor * delay;
    delay += QRandomGenerator::global()->bounded(2) == 0 ? -deviation : deviation;
  }
  return static_cast<int>(std::clamp(delay, 0.0, cap));
}

void SocketManager::Private::scheduleReconnect() {
  if (options.reconnectAttempts >= 0 && attempts >= options.reconnectAttempts) {
    DLogWarn("socketio gave up reconnecting after %@ attempts", attempts);
    // Count and status are settled before the sockets are told, so a handler that connects again
    // starts from a clean state.
    attempts = 0;
    setStatus(SocketIOStatus::Disconnected);
    for (const QPointer<SocketIOClient>& socket : wantingSockets()) {
      if (socket) socket->d->gaveUp();
    }
    return;
  }
  // Counted before the delay is computed: nextDelayMs() takes 1 as the first attempt, which has no
  // doubling.
  ++attempts;
  const int delay = nextDelayMs();
  DLogInfo("socketio reconnection attempt %@ in %@ ms", attempts, delay);
  setStatus(SocketIOStatus::Connecting);
  reconnectTimer->start(delay);
}

void SocketManager::Private::attemptReconnect() {
  if (stopped || engine || !anySocketWantsConnection()) return;
  const QPointer<SocketManager> alive(q);
  for (const QPointer<SocketIOClient>& socket : wantingSockets()) {
    if (socket) socket->d->reconnectAttempt(attempts);
    if (!alive) return;
  }
  // The handlers just run may have disconnected, or started an engine themselves, so the entry
  // conditions must hold once more.
  if (stopped || engine || !anySocketWantsConnection()) return;
  startEngine();
}

void SocketManager::Private::setStatus(SocketIOStatus value) {
  status = value;
}

SocketManager::SocketManager(const QUrl& url, const SocketManagerOptions& options, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, url, options)) {}

SocketManager::~SocketManager() {
  // The sockets go first: they must not outlive the state they reach through the manager.
  const auto sockets = std::exchange(d->sockets, {});
  // The map was emptied first, so a lookup made during these deletes finds no socket that is
  // already gone.
  for (const auto& [nsp, socket] : sockets) delete socket;
}

SocketIOClient* SocketManager::defaultSocket() {
  return socket(QStringLiteral("/"));
}

SocketIOClient* SocketManager::socket(const QString& nsp) {
  // "chat" and "/chat" name the same socket, and an empty name means "/". Later calls with that
  // name return the pointer made by the first.
  const QString name = nsp.isEmpty() ? QStringLiteral("/") : nsp.startsWith(QLatin1Char('/')) ? nsp : '/' + nsp;
  auto found = d->sockets.find(name);
  if (found != d->sockets.end()) return found->second;
  auto* created = new SocketIOClient(this, name);
  d->sockets.emplace(name, created);
  return created;
}

void SocketManager::disconnect() {
  // Set before any handler runs, so that none of the steps below leads to a reconnection; it holds
  // until open() or reconnect() clears it.
  d->stopped = true;
  d->reconnectTimer->stop();
  d->connectTimer->stop();
  d->attempts = 0;
  d->dropEngine();
  d->setStatus(SocketIOStatus::Disconnected);
  const QPointer<SocketManager> alive(this);
  for (const auto& [nsp, socket] : std::map<QString, SocketIOClient*>(d->sockets)) {
    const QPointer<SocketIOClient> target(socket);
    if (target) target->d->managerDisconnected();
    if (!alive) return;
  }
}

void SocketManager::reconnect() {
  d->stopped = false;
  d->reconnectTimer->stop();
  d->connectTimer->stop();
  const bool wasOpen = d->engineWasOpen;
  d->dropEngine();
  if (!d->anySocketWantsConnection()) {
    d->setStatus(SocketIOStatus::Disconnected);
    return;
  }
  DLogInfo("socketio reconnecting at once");
  const QPointer<SocketManager> alive(this);
  // Only sockets that had an open connection are told of a loss.
  if (wasOpen) {
    for (const QPointer<SocketIOClient>& socket : d->wantingSockets()) {
      if (socket) socket->d->engineClosed(QStringLiteral("forced reconnect"), true);
      if (!alive) return;
    }
  }
  // Counting this as an attempt makes engineOpened() report a number above 0, which marks a
  // reconnection.
  ++d->attempts;
  for (const QPointer<SocketIOClient>& socket : d->wantingSockets()) {
    if (socket) socket->d->reconnectAttempt(d->attempts);
    if (!alive) return;
  }
  // A handler may have opened an engine or stopped the manager meanwhile.
  if (!d->engine && !d->stopped) d->startEngine();
}

SocketIOStatus SocketManager::status() const {
  return d->status;
}

const SocketManagerOptions& SocketManager::options() const {
  return d->options;
}

}  // namespace socketio
