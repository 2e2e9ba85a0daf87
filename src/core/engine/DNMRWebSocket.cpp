/*
 * Runs one web socket on a named event-loop thread. Public calls such as connect(), publishData()
 * and disconnect() post work to that thread holding only a weak reference, so pending work never
 * keeps the object alive. An attempt goes from connectOnThread() through createSocket() to
 * opened(), and the delegate hears of the open state from heardFromService(). Failures meet in
 * handleError(), which closes the connection, so that the reconnect timer or an answer of the
 * service can start the next attempt. mutex_ guards the fields that other threads read, while
 * timers, counters and the queue of unsent frames are left to the socket thread.
 */
#include "core/engine/DNMRWebSocket.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/ServiceAnswers.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/EventLoopThread.h"
#include "platform/NotificationCenter.h"

namespace {

constexpr const char* kThreadName = "DNMR.WebSocket";

// The single way to the socket thread: each post, from whichever thread, goes through this loop.
// QWebSocket and QTimer objects may be used only on the thread they live on, so code that touches
// them has to be posted here.
platform::EventLoopThread& loop() {
  return platform::EventLoopThread::named(QString::fromLatin1(kThreadName));
}

// Guards currentTiming, which a test may replace while the socket thread reads its intervals.
std::mutex timingMutex;
DNMRWebSocket::Timing currentTiming;

// Wall-clock time in seconds. Dividing by 1000.0 keeps the milliseconds, so 1500 ms gives 1.5.
double now() {
  return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// Expects an object or an array, which the callers check first. Another kind of value would take
// the array road and come out as "[]", since toArray() returns an empty array for it.
QString compact(const QJsonValue& value) {
  if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// The URL loading layer's code for a failure of the platform's socket.
qint64 errorCodeOf(int socketError) {
  using namespace platform::urlerror;
  // The code chosen here also steers recovery: handleError() passes it to
  // DomainConfig::isStateNeedSwitchDomain(), so remapping an error can change whether the next
  // attempt goes to another host.
  switch (static_cast<QAbstractSocket::SocketError>(socketError)) {
    case QAbstractSocket::SocketTimeoutError:
      return kTimedOut;
    case QAbstractSocket::ConnectionRefusedError:
      return kCannotConnectToHost;
    case QAbstractSocket::HostNotFoundError:
      return kCannotFindHost;
    case QAbstractSocket::RemoteHostClosedError:
      return kNetworkConnectionLost;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
      return kNotConnectedToInternet;
    case QAbstractSocket::SslHandshakeFailedError:
      return -1202;  // the server's certificate is not trusted
    default:
      return -1011;  // bad server response (a refused upgrade lands here)
  }
}

// The HTTP status of a refused upgrade. Qt 6.4 reports it only in the error text
// ("... Unhandled http status code: 401 (Unauthorized)."); 0 when the text names none.
int refusedUpgradeStatus(const QString& errorText) {
  // Built once and reused for later failures. The word boundary rejects longer numbers: "status
  // code: 401 (" gives 401, while "status code: 4010" matches nothing and gives 0.
  static const QRegularExpression pattern(QStringLiteral("status code: ([1-5][0-9][0-9])\\b"));
  const QRegularExpressionMatch match = pattern.match(errorText);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

void DNMRWebSocketDelegate::proxyDataWithSocket(DNMRWebSocket& socket, const QJsonObject& frame) {
  newMessageWithSocket(socket, compact(frame), QStringLiteral("proxy-data"));
}

// Returns a copy, so the lock is held only for the read and the caller works with one consistent
// set of intervals.
DNMRWebSocket::Timing DNMRWebSocket::timing() {
  std::lock_guard lock(timingMutex);
  return currentTiming;
}

void DNMRWebSocket::setTimingForTesting(const Timing& value) {
  std::lock_guard lock(timingMutex);
  currentTiming = value;
}

// The constructor is private, which rules out make_shared. The object must be owned by a
// shared_ptr from the start, because every posted task and signal handler relies on
// weak_from_this().
std::shared_ptr<DNMRWebSocket> DNMRWebSocket::initWithURL(const QUrl& url, const api::HeaderMap& header) {
  return std::shared_ptr<DNMRWebSocket>(new DNMRWebSocket(url, header));
}

// The empty URL makes URL() build the address anew for each attempt, so a switched domain takes
// effect at the next one.
std::shared_ptr<DNMRWebSocket> DNMRWebSocket::initWithHeader(const api::HeaderMap& header) {
  return std::shared_ptr<DNMRWebSocket>(new DNMRWebSocket(QUrl(), header));
}

DNMRWebSocket::DNMRWebSocket(const QUrl& url, const api::HeaderMap& header) : header_(header), url_(url) {}

// May run on whichever thread drops the last reference, so it only gathers the pointers and leaves
// the deletion to the socket thread.
DNMRWebSocket::~DNMRWebSocket() {
  // Key 0 means that no callback is registered, either because no attempt was ever made or because
  // stopReconnectCheck() has already taken the key.
  if (answersKey_) api::serviceanswers::remove(answersKey_);
  // The thread's objects go with the thread; their handlers hold this object weakly and stop.
  QList<QObject*> owned;
  for (QObject* object :
       std::initializer_list<QObject*>{socket_, sendPinTimer_, reconnectTimer_, openTimer_, pongTimer_})
    if (object) owned << object;
  QWebSocket* socket = socket_;
  if (owned.isEmpty()) return;
  // The task captures plain pointers and not this, because the object no longer exists when the
  // task runs.
  loop().post([owned, socket] {
    if (socket) {
      // Handlers go before the abort, so that the abort's own signals reach nobody.
      QObject::disconnect(socket, nullptr, nullptr, nullptr);
      socket->abort();
    }
    for (QObject* object : owned) delete object;
  });
}

// Hands out a strong reference, so the delegate lives at least as long as the call made through
// it. The result is null once the owner has dropped the delegate, and callers test for that.
std::shared_ptr<DNMRWebSocketDelegate> DNMRWebSocket::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void DNMRWebSocket::setDelegate(const std::shared_ptr<DNMRWebSocketDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

double DNMRWebSocket::timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

// Takes effect at the next attempt, since an open timer that is already running keeps the interval
// it was started with.
void DNMRWebSocket::setTimeout(double seconds) {
  std::lock_guard lock(mutex_);
  timeout_ = seconds;
}

api::HeaderMap DNMRWebSocket::header() const {
  std::lock_guard lock(mutex_);
  return header_;
}

bool DNMRWebSocket::isFirstConnect() const {
  std::lock_guard lock(mutex_);
  return isFirstConnect_;
}

QUrl DNMRWebSocket::URL() const {
  {
    // The lock ends with this block, so the domain configuration is consulted without mutex_ held.
    std::lock_guard lock(mutex_);
    if (!url_.isEmpty()) return url_;
  }
  return QUrl(api::url::wssUrl(domain(), QStringLiteral("/ws/api")));
}

QString DNMRWebSocket::domain() const {
  return api::DomainConfig::instance().websocketDomain();
}

// The domain belongs to the shared DomainConfig instance, not to this socket. An existing
// connection stays where it is; the new host is used when URL() is next evaluated, and not at all
// if a URL was given at creation.
void DNMRWebSocket::setDomain(const QString& domain) {
  api::DomainConfig::instance().setWebsocketDomain(domain);
}

QString DNMRWebSocket::stringFromState(qint64 state) {
  switch (state) {
    case kStateFail:
      return QStringLiteral("Fail");
    case kStateConnecting:
      return QStringLiteral("Connecting");
    case kStateOpen:
      return QStringLiteral("Open");
    case kStateClosing:
      return QStringLiteral("Closing");
    case kStateClosed:
      return QStringLiteral("Closed");
    default:
      return QStringLiteral("None");
  }
}

bool DNMRWebSocket::hasSocketForTesting() const {
  std::lock_guard lock(mutex_);
  return socket_ != nullptr;
}

// Counts from the start of the latest attempt, so after a long connection it includes the time the
// socket was open. It has no meaning before the first attempt, when the start is still 0.
double DNMRWebSocket::elapsedSinceStart() const {
  std::lock_guard lock(mutex_);
  return now() - startConnectintDate_;
}

void DNMRWebSocket::tellDelegateOfState(const std::optional<platform::Error>& error) {
  // The delegate is called with mutex_ released, so it may call back into this object; the mutex
  // is not recursive and would block on a second lock by the same thread.
  if (const auto listener = delegate()) listener->handleEventWithSocket(*this, error);
}

// --- Opening ---

void DNMRWebSocket::connect() {
  // Only a weak reference travels with the task. If the object is destroyed before the task runs,
  // lock() yields null and nothing is opened.
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  loop().post([weak] {
    if (const auto self = weak.lock()) self->connectOnThread();
  });
}

void DNMRWebSocket::connectOnThread() {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    // An existing socket, even one still connecting, makes the call a no-op, which is why the
    // repeating check can call connect() at every tick. After stopReconnectCheck() no attempt gets
    // past this line.
    if (socket_ || reconnectStopped_) return;
    startConnectintDate_ = now();
    first = isFirstConnect_;
    // Cleared when the first attempt starts, not when it succeeds, so a second attempt counts as a
    // reconnect even if the first never opened.
    isFirstConnect_ = false;
  }
  state_ = kStateConnecting;
  // Lets logFailure() count this attempt's first failure again.
  attemptFailed_ = false;
  if (!first) {
    // Asked outside the lock, because delegate() takes mutex_ itself.
    const auto listener = delegate();
    if (listener && listener->willReconnectingWithSocket(*this)) DLogInfo("DNMRWebSocket reconnecting");
  }
  QWebSocket* socket = createSocket();
  {
    std::lock_guard lock(mutex_);
    // Must be stored before open(): the handlers ignore events of a socket that is not socket_, so
    // a failure reported during open() would otherwise be lost.
    socket_ = socket;
  }
  // The URL is evaluated per attempt and so picks up a domain that switchSocketDomain() has
  // changed after the last failure.
  QNetworkRequest request = api::UrlSession::makeRequest(URL());
  const api::HeaderMap fields = header();
  for (auto it = fields.begin(); it != fields.end(); ++it) request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  // Has to precede open(), which starts the connection with the configuration set at that moment.
  socket->setSslConfiguration(api::UrlSession::sslConfiguration());
  socket->open(request);

  // The opening request's time-out: no open event within it is a failure like any other.
  if (!openTimer_) {
    // Made once and reused by later attempts. It is created here on the socket thread because a
    // QTimer fires in the thread it belongs to.
    openTimer_ = new QTimer();
    openTimer_->setSingleShot(true);
    std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
    QObject::connect(openTimer_, &QTimer::timeout, openTimer_, [weak] {
      const auto self = weak.lock();
      // A time-out that arrives after the socket opened, or after disconnect() reset the state, is
      // stale and must not close anything.
      if (!self || self->state() != kStateConnecting) return;
      self->logFailure(
          platform::stringWithFormat("DNMRWebSocket open timed out after %.3f s", self->elapsedSinceStart()));
      self->handleError(platform::Error(QString::fromLatin1(kErrorDomain), platform::urlerror::kTimedOut,
                                        QStringLiteral("the web socket did not open in time")));
    });
  }
  // Restarted at every attempt with the current setting; the default of 60 seconds becomes 60000
  // ms.
  openTimer_->start(static_cast<int>(timeout() * 1000));

  // Runs at the first attempt only. The timer then keeps ticking through failures and also after
  // disconnect(), so an owner who wants the connection to stay closed has to call
  // stopReconnectCheck() too.
  if (!reconnectTimer_) {
    reconnectTimer_ = new QTimer();
    std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
    QObject::connect(reconnectTimer_, &QTimer::timeout, reconnectTimer_, [weak] {
      if (const auto self = weak.lock()) self->checkNeedReconnect();
    });
    reconnectTimer_->start(timing().reconnectMs);
    listenForServiceAnswers();
  }
}

void DNMRWebSocket::listenForServiceAnswers() {
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  // The callback holds the object weakly, so the registration does not extend its life.
  const quint64 key = api::serviceanswers::add([weak] {
    const auto self = weak.lock();
    // exchange() reads and clears the flag in one step, so a burst of answers yields one retry:
    // the first of three sees true and posts, the other two see false and return.
    if (!self || !self->awaitingService_.exchange(false)) return;
    loop().post([weak] {
      if (const auto self = weak.lock()) self->retryAfterServiceAnswered();
    });
  });
  std::lock_guard lock(mutex_);
  // Closes the race with stopReconnectCheck(). Both sides use the same lock, so either that method
  // finds the stored key and removes it, or this one sees the flag and removes its own
  // registration.
  if (reconnectStopped_) {
    api::serviceanswers::remove(key);
    return;
  }
  answersKey_ = key;
}

void DNMRWebSocket::retryAfterServiceAnswered() {
  {
    std::lock_guard lock(mutex_);
    // An attempt under way fails or succeeds by itself; a failure asks for the early retry again.
    if (socket_ || reconnectStopped_ || earlyRetryUsed_) return;
  }
  // Set before the attempt, so that if it fails too, handleError() does not ask for another early
  // retry. heardFromService() clears it once a connection has worked.
  earlyRetryUsed_ = true;
  DLogInfo("DNMRWebSocket the service answered: trying again now");
  connectOnThread();
}

// Returns a socket without a parent; closeOnThread() or the destructor disposes of it. Each
// handler captures the object weakly and its socket as a plain pointer, which is valid because the
// socket is also the connection's context and the connection ends with it.
QWebSocket* DNMRWebSocket::createSocket() {
  auto* socket = new QWebSocket();
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  QObject::connect(socket, &QWebSocket::connected, socket, [weak, socket] {
    if (const auto self = weak.lock()) self->opened(socket);
  });
  QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket] {
    if (const auto self = weak.lock()) self->closedByPeer(socket);
  });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                   [weak, socket](QAbstractSocket::SocketError error) {
                     if (const auto self = weak.lock()) self->socketError(socket, error);
                   });
  QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak, socket](const QString& text) {
    const auto self = weak.lock();
    // A socket that was replaced or is being closed can still deliver events; comparing it with
    // socket_ drops them.
    if (!self || self->socket_ != socket) return;
    self->heardFromService();
    self->didReceiveMessage(text);
  });
  QObject::connect(socket, &QWebSocket::pong, socket, [weak, socket](quint64, const QByteArray&) {
    const auto self = weak.lock();
    if (!self || self->socket_ != socket) return;
    // Only a pong ends the wait for a pong. A text frame proves that the service answers, but
    // leaves the deadline running.
    if (self->pongTimer_) self->pongTimer_->stop();
    self->heardFromService();
  });
  return socket;
}

void DNMRWebSocket::opened(QWebSocket* socket) {
  if (socket != socket_) return;
  if (openTimer_) openTimer_->stop();
  // Must come before the queued frames are sent, since sendOnThread() would put them back in the
  // queue while the state is Connecting.
  state_ = kStateOpen;
  heard_ = false;
  DLogInfo("DNMRWebSocket opened in %.3f s", elapsedSinceStart());
  // The queue is emptied before sending, so the loop walks a list of its own even if a failing
  // send closes the connection.
  const auto pending = std::exchange(pendingUntilOpen_, {});
  for (const auto& [data, handler] : pending) sendOnThread(data, handler);
  // Starts the ping cycle, and the first pong is normally what makes heardFromService() report the
  // open state. If a queued frame failed above, the state is no longer Open and this does nothing.
  sendPing(false);
}

// A service can accept the upgrade and then answer nothing; the delegate hears of an open socket
// only once the service answered the first ping (or sent a frame), so such a socket counts as
// down when its pong times out, not as up.
void DNMRWebSocket::heardFromService() {
  // Passes once per connection, so later pongs and frames do not announce the open state again.
  if (heard_ || state() != kStateOpen) return;
  heard_ = true;
  // The outage is over: the next one gets an early retry of its own, and one still pending is
  // called off.
  earlyRetryUsed_ = false;
  awaitingService_ = false;
  if (failuresInARow_ > 0) {
    // After three failed attempts this logs 3 and the count returns to 0, which makes the next
    // failure a warning again.
    DLogWarn("DNMRWebSocket connected again after %d failed attempts", failuresInARow_);
    failuresInARow_ = 0;
  }
  tellDelegateOfState();
}

// The peer closed the connection. The platform's socket is finished with it, so the task is
// dropped through the error road and the reconnect check builds a new one.
void DNMRWebSocket::closedByPeer(QWebSocket* socket) {
  // Skips a socket that closeOnThread() has already taken out of socket_.
  if (socket != socket_) return;
  const int code = socket->closeCode();
  state_ = kStateFail;
  DLogInfo("DNMRWebSocket closed after %.3f s, state %@, code %d", elapsedSinceStart(), stateDescription(), code);
  // Tells of the Fail state without an error. handleError() then reports None through
  // disconnect(), and Fail once more with the error, so the delegate must cope with repeated
  // states.
  tellDelegateOfState();
  handleError(platform::Error(QString::fromLatin1(kErrorDomain), platform::urlerror::kNetworkConnectionLost,
                              QStringLiteral("the server closed the web socket (%1)").arg(code)));
}

void DNMRWebSocket::socketError(QWebSocket* socket, int socketError) {
  if (socket != socket_) return;
  // A refused upgrade keeps its HTTP status, so the owner can tell a refused token (401) from a
  // service that is away for now.
  if (const int status = refusedUpgradeStatus(socket->errorString()); status >= 400) {
    logFailure(platform::stringWithFormat("DNMRWebSocket upgrade refused with HTTP status %d", status));
    handleError(platform::Error(api::kHttpResponseStatusCodeError, status, socket->errorString()));
    return;
  }
  const qint64 code = errorCodeOf(socketError);
  logFailure(platform::stringWithFormat("DNMRWebSocket task failed with code %ld", code));
  handleError(platform::Error(QString::fromLatin1(kErrorDomain), code, socket->errorString()));
}

// --- Pinging ---

void DNMRWebSocket::sendPing(bool fromTimer) {
  // Guards against a timer tick that arrives after the connection failed or closed.
  if (state() != kStateOpen || !socket_) return;
  socket_->ping();
  if (!pongTimer_) {
    pongTimer_ = new QTimer();
    pongTimer_->setSingleShot(true);
    std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
    QObject::connect(pongTimer_, &QTimer::timeout, pongTimer_, [weak] {
      const auto self = weak.lock();
      if (!self) return;
      self->logFailure(QStringLiteral("DNMRWebSocket ping failed: no pong in time"));
      self->handleError(platform::Error(QString::fromLatin1(kErrorDomain), platform::urlerror::kTimedOut,
                                        QStringLiteral("no pong in time")));
    });
  }
  // A running deadline is kept, not extended, so further pings cannot hide a missing pong. With
  // the defaults, a ping at 0 s must be answered by 10 s, well before the next ping at 20 s.
  if (!pongTimer_->isActive()) pongTimer_->start(timing().pongTimeoutMs);
  // The repeating timer is already running when it calls here; only the direct call from opened()
  // goes on to start it.
  if (fromTimer) return;
  if (!sendPinTimer_) {
    sendPinTimer_ = new QTimer();
    std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
    QObject::connect(sendPinTimer_, &QTimer::timeout, sendPinTimer_, [weak] {
      if (const auto self = weak.lock()) self->sendPing(true);
    });
  }
  sendPinTimer_->start(timing().pingMs);
}

// --- Closing ---

void DNMRWebSocket::disconnect() {
  // Set on the caller's thread, so state() reads None as soon as the call returns, although the
  // connection itself closes later on the socket thread.
  state_ = kStateNone;
  tellDelegateOfState();
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  loop().post([weak] {
    if (const auto self = weak.lock()) self->closeOnThread();
  });
}

void DNMRWebSocket::closeOnThread() {
  QWebSocket* socket = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Detaching the pointer under the lock makes a second close find nothing, and lets
    // connectOnThread() build a new socket while the old one is still saying goodbye.
    socket = std::exchange(socket_, nullptr);
  }
  if (!socket) return;
  state_ = kStateNone;
  if (sendPinTimer_) sendPinTimer_->stop();
  if (pongTimer_) pongTimer_->stop();
  if (openTimer_) openTimer_->stop();
  // Frames queued for this connection go with it; the next connection starts with an empty queue.
  pendingUntilOpen_.clear();
  // Removes the handlers first, so that closing on purpose is not taken for a failure.
  QObject::disconnect(socket, nullptr, nullptr, nullptr);
  if (socket->state() == QAbstractSocket::ConnectedState) {
    // An orderly close needs the peer's reply, so the socket lives on alone and deletes itself
    // once disconnected.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    // A peer that never answers the close is cut off.
    QTimer::singleShot(5000, socket, [socket] {
      // The timer is bound to the socket, so this does not run if the socket was deleted within
      // the five seconds.
      socket->abort();
      socket->deleteLater();
    });
  } else {
    socket->abort();
    socket->deleteLater();
  }
}

// Leaves an open connection alone. It blocks further attempts for good, as nothing sets the flag
// back, so an owner that also wants the connection closed calls disconnect() as well.
void DNMRWebSocket::stopReconnectCheck() {
  quint64 key = 0;
  {
    std::lock_guard lock(mutex_);
    reconnectStopped_ = true;
    key = std::exchange(answersKey_, 0);
  }
  if (key) api::serviceanswers::remove(key);
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  // The timer belongs to the socket thread and has to be stopped there. A tick that slips in
  // before is harmless, since connectOnThread() checks the flag.
  loop().post([weak] {
    const auto self = weak.lock();
    if (self && self->reconnectTimer_) self->reconnectTimer_->stop();
  });
}

// --- Errors ---

void DNMRWebSocket::logFailure(const QString& text) {
  // exchange() returns the old flag while setting it. If one refusal reports twice, the first
  // report raises the count to 1 and warns; the second leaves it at 1 and logs an info line.
  const bool firstOfAttempt = !std::exchange(attemptFailed_, true);
  if (firstOfAttempt) ++failuresInARow_;
  if (firstOfAttempt && failuresInARow_ == 1)
    DLogWarn("%@", text);
  else
    DLogInfo("%@ (%d failed attempts in a row)", text, failuresInARow_);
}

void DNMRWebSocket::handleError(const std::optional<platform::Error>& error) {
  if (!error) return;
  // Resets the state to None and queues the close, so Fail has to be set after it or it would be
  // overwritten at once.
  disconnect();
  state_ = kStateFail;
  // Arms the early retry, at most once per outage; after that only the repeating check starts
  // attempts.
  if (!earlyRetryUsed_) awaitingService_ = true;
  tellDelegateOfState(error);
  // Comes last, so the delegate has heard of the failure before the domain changes; the next
  // attempt then reads the new host through URL().
  if (api::DomainConfig::isStateNeedSwitchDomain(error->code)) switchSocketDomain();
}

void DNMRWebSocket::switchSocketDomain() {
  api::DomainConfig::instance().switchWebSocketDomain(QString());
}

void DNMRWebSocket::notifySendMessageError(const platform::Error& error) {
  if (const auto listener = delegate()) listener->sendDataFail(*this, error);
}

// --- Sending ---

bool DNMRWebSocket::publishData(const QVariant& data, ErrorHandler errorHandler) {
  const int type = data.metaType().id();
  // The type is tested before posting. Other types, an invalid QVariant included, are ignored and
  // the error handler is not called.
  if (type != QMetaType::QString && type != QMetaType::QByteArray) return true;
  std::weak_ptr<DNMRWebSocket> weak = weak_from_this();
  loop().post([weak, data, errorHandler] {
    if (const auto self = weak.lock()) self->sendOnThread(data, errorHandler);
  });
  return true;
}

void DNMRWebSocket::sendOnThread(const QVariant& data, const ErrorHandler& errorHandler) {
  if (!socket_) return;  // no connection: the frame is dropped
  // A frame given while the connection is being made waits for opened(), which sends the waiting
  // frames in the order they were added.
  if (state() == kStateConnecting) {
    pendingUntilOpen_.append({data, errorHandler});
    return;
  }
  const bool text = data.metaType().id() == QMetaType::QString;
  const qint64 expected = text ? data.toString().toUtf8().size() : data.toByteArray().size();
  const qint64 sent = text ? socket_->sendTextMessage(data.toString()) : socket_->sendBinaryMessage(data.toByteArray());
  // Zero bytes sent counts as failure only if there was something to send: an empty text has
  // expected 0 and passes. For text the size is that of its UTF-8 form, so "é" expects 2.
  if (socket_->state() == QAbstractSocket::ConnectedState && (sent > 0 || expected == 0)) return;
  const platform::Error error(QString::fromLatin1(kErrorDomain), platform::urlerror::kNetworkConnectionLost,
                              QStringLiteral("the frame could not be sent"));
  // The connection is given up before anyone is told, so the delegate's sendDataFail() and then
  // the caller's handler already see a failed socket.
  handleError(error);
  notifySendMessageError(error);
  if (errorHandler) errorHandler(error);
  DLogWarn("DNMRWebSocket send failed with code %ld", error.code);
}

// --- Frames ---

void DNMRWebSocket::didReceiveMessage(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  // Text that is not JSON, or whose top level is an array, is dropped without a log line.
  if (!document.isObject()) return;
  const QJsonObject frame = document.object();
  const QString event = frame.value(QStringLiteral("event")).toString();
  const QJsonValue data = frame.value(QStringLiteral("data"));
  const auto hand = [this](const QString& payload, const QString& topic) {
    if (const auto listener = delegate()) listener->newMessageWithSocket(*this, payload, topic);
  };
  if (event == QLatin1String("/user/topic")) {
    // Text is handed on unchanged and an object as compact JSON. Returning here skips the format
    // message below, which is for other kinds of data.
    if (data.isString()) return hand(data.toString(), QStringLiteral("ws/user/topic"));
    if (data.isObject()) return hand(compact(data), QStringLiteral("ws/user/topic"));
    DLogInfo("%s", kFrameFormatError);
  } else if (event == QLatin1String("/user/read")) {
    const QJsonValue topic = data.toObject().value(QStringLiteral("topic"));
    const QJsonValue payload = data.toObject().value(QStringLiteral("payload"));
    // This event carries its own topic: data {"topic":"a/b","payload":"x"} is handed on as "x"
    // with topic "a/b". Both fields must be strings.
    if (data.isObject() && topic.isString() && payload.isString()) return hand(payload.toString(), topic.toString());
    DLogInfo("%s", kFrameFormatError);
  } else if (event == QLatin1String("/user/typing")) {
    if (data.isObject()) hand(compact(data), QStringLiteral("ws/user/typing"));
  } else if (event == QLatin1String("/kanban")) {
    if (data.isObject()) hand(compact(data), QStringLiteral("/kanban"));
  } else if (event == QLatin1String("/announcement")) {
    if (data.isObject()) hand(compact(data), QStringLiteral("/announcement"));
  } else if (event == QLatin1String("/user/draft")) {
    // Drafts arrive as an array, unlike the events above that require an object.
    if (data.isArray()) hand(compact(data), QStringLiteral("/user/draft"));
  } else if (event == QLatin1String("proxy-data")) {
    const QJsonValue response = frame.value(QStringLiteral("response"));
    const QJsonValue requestId = frame.value(QStringLiteral("requestId"));
    // Presence is all that counts here; both values may be of any type but null.
    if (!response.isUndefined() && !response.isNull() && !requestId.isUndefined() && !requestId.isNull())
      if (const auto listener = delegate()) listener->proxyDataWithSocket(*this, frame);
  } else if (event == QLatin1String("/meeting/message")) {
    if (!data.isString()) {
      DLogInfo("%s", kFrameFormatError);
      return;
    }
    // Goes out as a notification and not to the delegate. It is posted from the socket thread.
    platform::NotificationCenter::defaultCenter().post(foundation::kMeetingMessageNotification, QVariant(),
                                                       {{QStringLiteral("Messages"), data.toString()}});
  }
}
