#pragma once
// The engine's servicer of the account's user web socket: builds the socket's URL and headers,
// connects it, keeps the session status and announces it, reconnects after sleep, wake and
// activation, turns every pushed event into a call or notification for the part of the system that
// handles it, sends typing frames and carries tunnelled service calls.
//
// Where the code lives:
//   BVSocketServicer.cpp          life, session and its status, configuration, connecting and
//                                 reconnecting, sleep, wake and activation, the socket delegate
//   BVSocketServicerDispatch.cpp  pushed frames by topic (message-box triggers, read receipts,
//                                 user notifies, typing, announcements, kanban, drafts), the
//                                 registrations of the subsystems above the engine
//   BVSocketServicerTunnel.cpp    the HTTP tunnel (requests, replies, time-outs), typing frames
//
// Threads: connecting and reconnecting run on the serial queue "DNMR.Manager.MQTT.Con"; frames and
// socket events arrive on the socket's thread and are dispatched there; tunnelled replies and
// time-outs run on the global queue, and so do the callers' completions.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/SocketTunnel.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/engine/SocketServicerSeams.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

class GroupInfo;

class BVSocketServicer : public DNMRIMServicerProtocol,
                         public DNMRWebSocketDelegate,
                         public api::SocketTunnel,
                         public std::enable_shared_from_this<BVSocketServicer> {
 public:
  // SOCKET_STATUS_CODE.
  // kStatusFailed is only posted: a connection that failed or dropped.
  enum SessionStatus : quint64 {
    kStatusNotConnected = 0,
    kStatusConnected = 2,
    kStatusNotConfigured = 3,
    kStatusFailed = 4
  };
  static constexpr const char* kStatusCodeKey = "status_code";
  static constexpr const char* kStatusDescKey = "status_desc";
  // A connected socket silent for longer than this is rebuilt at the next reconnect.
  static constexpr double kIdleRebuildSeconds = 300;
  // After a failed send the tunnel is not used for this many whole seconds.
  static constexpr qint64 kSendFailPauseSeconds = 3;
  static constexpr qint64 kPersonTypingSeconds = 3;
  static constexpr qint64 kGroupTypingSeconds = 5;

  // One pushed frame as the pre-checks see it.
  struct Frame {
    QJsonValue payload;
    QString payloadString;
    QString topic;
  };

  BVSocketServicer();
  ~BVSocketServicer() override;

  // --- Servicer life ---
  void launchSchedule() override;
  // Closes the socket; frames it still hands over afterwards are dropped.
  void terminateSchedule() override;

  // --- Session ---
  void addConfig(const QString& userName, const QString& token, const QString& uuid, qint64 userId);
  void clearConfig();
  void mqttClientConnect();
  void disconnect();
  void reconnect();
  bool canUseWSSocket() const override;
  quint64 sessionStatusCode() const { return sessionStatusCode_.load(); }
  bool isConfigSetuped() const { return isConfigSetuped_.load(); }
  std::shared_ptr<DNMRWebSocket> MQTTSocket() const;

  // --- System events ---
  void willSleepNotify(const platform::Notification& notification);
  void willPowerOffNotify(const platform::Notification& notification);
  void didWakeNotify(const platform::Notification& notification);
  void receiveAppDidBecomeActive(const platform::Notification& notification);

  // --- Socket delegate ---
  bool willReconnectingWithSocket(DNMRWebSocket& socket) override;
  void handleEventWithSocket(DNMRWebSocket& socket, const std::optional<platform::Error>& error) override;
  void newMessageWithSocket(DNMRWebSocket& socket, const QString& data, const QString& topic) override;
  void proxyDataWithSocket(DNMRWebSocket& socket, const QJsonObject& frame) override;
  void sendDataFail(DNMRWebSocket& socket, const platform::Error& error) override;
  void onSocketConnected(DNMRWebSocket& socket);
  void onSocketDisconnected(DNMRWebSocket& socket, const std::optional<platform::Error>& error);

  // --- Dispatch ---
  void receiveMQTTMessagePayload(const QString& payload, const QString& topic);
  // A tunnelled call's reply, handled on the global queue.
  void receiveProxyData(const QJsonObject& frame);
  void receiveMessageBoxPreCheck(const Frame& frame);
  void receiveChatroomPreCheck(const Frame& frame);
  void receiveAnonymousChatroomPreCheck(const Frame& frame);
  void recieveUserNotify(const QJsonObject& notify);

  // --- Typing frames ---
  void sendTypingMsgToUserID(std::optional<qint64> userId);
  void sendTypingMsgToGroup(const std::shared_ptr<GroupInfo>& group);

  // --- The HTTP tunnel ---
  // Sends one service call over the socket. Nothing is sent (and the completion never runs) without
  // a path or with a method outside 1 to 4; otherwise the completion runs exactly once, on the
  // global queue: with the reply, or with an error after 10 s without one.
  void requestHTTPRequest(const QString& path, const QVariant& body, const api::HeaderMap& header, int method,
                          api::DataCompletion completion) override;
  static QString getAction(int method);
  void handleProxyData(const QJsonObject& reply);
  static void doCallBack(const api::DataCompletion& completion, const api::ReplyData& data,
                         const api::HttpResponse& response, const std::optional<platform::Error>& error);
  static constexpr const char* kProxyTimeoutDomain = "ws.http.proxy.timeout";
  static constexpr qint64 kProxyTimeoutCode = -1001;
  static constexpr const char* kProxyStatusDomain = "ws.http.proxy";
  static constexpr const char* kProxyFormatDomain = "ws.http.proxy.formated.error";
  static constexpr qint64 kProxyFormatCode = -1999;
  static constexpr int kProxyTimeoutMs = 10000;

  // --- Registrations of the subsystems above the engine ---
  static void setCallSignals(std::shared_ptr<engine::SocketCallSignals> callSignals);
  static void setSessionActions(engine::SocketSessionActions actions);

  // --- Tests ---
  using Clock = std::function<double()>;
  // Replaces the system clock (send-failure pause) and the network clock (typing); empty restores.
  static void setClocksForTesting(Clock systemClock, Clock networkClock);
  static void setProxyTimeoutForTesting(int milliseconds);
  static void setReconnectDelayForTesting(int milliseconds);
  double socketLastWorkTime() const { return socketLastWorkTime_.load(); }
  void setSocketLastWorkTimeForTesting(double seconds) { socketLastWorkTime_ = seconds; }
  int pendingProxyCountForTesting() const;

 private:
  struct HTTPProxyCallBack {
    api::DataCompletion completion;
    double timeOutDate = 0;
    QString requestId;
    QString path;
  };
  // Pending tunnelled requests; shared with the time-out checks so that a caller always hears back.
  struct ProxyTable {
    std::mutex mutex;
    QMap<QString, HTTPProxyCallBack> entries;
    std::optional<HTTPProxyCallBack> take(const QString& requestId);
  };

  void observe();
  void unobserve();
  void postStatus(quint64 code, const QString& description);
  void receiveGroupPreCheck(const Frame& frame);
  void receiveTypingNotice(const QJsonObject& notice);
  void receiveAnnouncement(const QJsonObject& announcement);
  bool isThisDevice(const QJsonObject& notify) const;
  void publish(const QJsonObject& frame);
  double systemNow() const;
  double networkNow() const;

  platform::DispatchQueue::Ptr internalQueue_;
  std::atomic<quint64> sessionStatusCode_{kStatusNotConfigured};
  std::atomic<bool> isConfigSetuped_{false};
  std::atomic<double> socketLastWorkTime_{-1};  // -1: none
  std::atomic<double> lastFailTime_{-1};
  mutable std::mutex socketMutex_;
  std::shared_ptr<DNMRWebSocket> socket_;
  std::mutex typingMutex_;
  QMap<QString, double> typingCache_;
  std::shared_ptr<ProxyTable> httpProxyAck_ = std::make_shared<ProxyTable>();
  std::mutex observersMutex_;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
