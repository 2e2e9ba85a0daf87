#pragma once
// The one user web socket of the signed-in account: opens with a fixed set of request headers,
// keeps the connection alive with pings, notices failures and closes, opens again from a
// repeating check, and turns every text frame {"event", "data"} into (data text, topic) for its
// delegate (a tunnelled call's reply as the object it decoded). It knows nothing of accounts or
// messages.
//
// Threads: the connection, its timers and the delegate's frame and event calls live on one
// thread with an event loop of its own ("DNMR.WebSocket"), so the GUI thread never carries
// socket work. disconnect() reports its state change on the caller's thread first.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/ApiTypes.h"
#include "platform/Error.h"

class DNMRWebSocket;
class QTimer;
class QWebSocket;

class DNMRWebSocketDelegate {
 public:
  virtual ~DNMRWebSocketDelegate() = default;
  // Asked at every connect but the first; the answer only chooses whether a line is logged.
  virtual bool willReconnectingWithSocket(DNMRWebSocket& socket) = 0;
  // One decoded frame.
  virtual void newMessageWithSocket(DNMRWebSocket& socket, const QString& data, const QString& topic) = 0;
  // A tunnelled call's reply frame, as decoded. A delegate that parses the frame anyway takes it
  // here rather than as text; by default it is handed on as its compact text, topic "proxy-data".
  virtual void proxyDataWithSocket(DNMRWebSocket& socket, const QJsonObject& frame);
  // The state changed; read socket.state(). "Open" is told once the service answered on the new
  // connection (its first pong or frame), not at the upgrade. The error is the failure that closed the socket (a
  // refused upgrade has domain api::kHttpResponseStatusCodeError and the HTTP status as code),
  // none for other changes.
  virtual void handleEventWithSocket(DNMRWebSocket& socket, const std::optional<platform::Error>& error) = 0;
  // An outgoing frame failed.
  virtual void sendDataFail(DNMRWebSocket& socket, const platform::Error& error) {}
};

class DNMRWebSocket : public std::enable_shared_from_this<DNMRWebSocket> {
 public:
  enum State : qint64 {
    kStateNone = 0,
    kStateFail = 1,
    kStateConnecting = 2,
    kStateOpen = 3,
    kStateClosing = 4,
    kStateClosed = 5,
  };
  using ErrorHandler = std::function<void(const platform::Error&)>;

  // Intervals of the reconnect check and the ping, and how long a pong may take.
  struct Timing {
    int reconnectMs = 15000;
    int pingMs = 20000;
    int pongTimeoutMs = 10000;
  };
  static Timing timing();
  // Tests shorten the intervals; applies to sockets connected afterwards.
  static void setTimingForTesting(const Timing& timing);

  static constexpr int kCloseCodeGoingAway = 1001;
  // Domain of the errors this socket makes itself (open and pong time-outs, send on a closed link).
  static constexpr const char* kErrorDomain = "NSURLErrorDomain";
  static constexpr const char* kFrameFormatError = "DNMRWebSocket receiveMessage error formated";

  static std::shared_ptr<DNMRWebSocket> initWithURL(const QUrl& url, const api::HeaderMap& header);
  static std::shared_ptr<DNMRWebSocket> initWithHeader(const api::HeaderMap& header);
  ~DNMRWebSocket();
  DNMRWebSocket(const DNMRWebSocket&) = delete;
  DNMRWebSocket& operator=(const DNMRWebSocket&) = delete;

  std::shared_ptr<DNMRWebSocketDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<DNMRWebSocketDelegate>& delegate);
  double timeout() const;
  void setTimeout(double seconds);
  bool isRabbitMQClient() const { return isRabbitMQClient_; }
  void setIsRabbitMQClient(bool value) { isRabbitMQClient_ = value; }
  qint64 state() const { return state_.load(); }
  api::HeaderMap header() const;
  bool isFirstConnect() const;
  // The URL given at creation; without one "wss://<domain>[:port]/ws/api".
  QUrl URL() const;
  // The current host of the web-socket domain list.
  QString domain() const;
  void setDomain(const QString& domain);
  QString stateDescription() const { return stringFromState(state()); }
  static QString stringFromState(qint64 state);

  // Opens a connection unless one exists (asynchronously); the first call also starts the
  // repeating reconnect check.
  void connect();
  // State 0 at once (the delegate hears it here); the connection is closed with 1001 afterwards.
  void disconnect();
  void checkNeedReconnect() { connect(); }
  // Stops the reconnect check (and the early retry below) for good: the owner discards this socket.
  void stopReconnectCheck();
  // A text goes out as a text frame, bytes as a binary frame, anything else is not sent. Always
  // true; failures reach handleError, the delegate's sendDataFail and the callback.
  bool publishData(const QVariant& data, ErrorHandler errorHandler = {});

  // Whether a connection object exists (tests).
  bool hasSocketForTesting() const;

 private:
  DNMRWebSocket(const QUrl& url, const api::HeaderMap& header);

  // All of the following run on the socket thread.
  void connectOnThread();
  void closeOnThread();
  QWebSocket* createSocket();
  void opened(QWebSocket* socket);
  void closedByPeer(QWebSocket* socket);
  void socketError(QWebSocket* socket, int socketError);
  void sendPing(bool fromTimer);
  void heardFromService();
  void didReceiveMessage(const QString& text);
  void handleError(const std::optional<platform::Error>& error);
  void notifySendMessageError(const platform::Error& error);
  void sendOnThread(const QVariant& data, const ErrorHandler& errorHandler);
  void switchSocketDomain();
  // Once the socket has failed, an HTTP answer of the service starts one attempt at once rather
  // than at the next reconnect check: one per outage, so that a service that comes and goes
  // cannot cause a storm of attempts; the next one waits for the check again.
  void listenForServiceAnswers();
  void retryAfterServiceAnswered();
  void tellDelegateOfState(const std::optional<platform::Error>& error = std::nullopt);
  double elapsedSinceStart() const;
  // While the service is away the socket retries every few seconds (and at every activation of
  // the program): the first failure is a warning, the retries that fail too are info lines, and
  // the connection that ends the run is a warning again, so the terminal shows down and up once.
  void logFailure(const QString& text);

  mutable std::mutex mutex_;
  std::weak_ptr<DNMRWebSocketDelegate> delegate_;
  double timeout_ = 60;
  std::atomic<bool> isRabbitMQClient_{false};
  std::atomic<qint64> state_{kStateNone};
  api::HeaderMap header_;
  bool isFirstConnect_ = true;
  double startConnectintDate_ = 0;
  QUrl url_;
  bool reconnectStopped_ = false;
  quint64 answersKey_ = 0;
  // Set while the socket is down and its early retry is still to come.
  std::atomic<bool> awaitingService_{false};

  // Owned by the socket thread.
  QWebSocket* socket_ = nullptr;
  bool heard_ = false;           // the open socket answered a ping or sent a frame
  int failuresInARow_ = 0;       // attempts that failed since the socket last worked
  bool attemptFailed_ = false;   // this attempt failed already (a refusal can report twice)
  bool earlyRetryUsed_ = false;  // the early retry of this outage was made
  QTimer* sendPinTimer_ = nullptr;
  QTimer* reconnectTimer_ = nullptr;
  QTimer* openTimer_ = nullptr;
  QTimer* pongTimer_ = nullptr;
  QList<QPair<QVariant, ErrorHandler>> pendingUntilOpen_;
};
