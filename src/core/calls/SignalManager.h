#pragma once
// The single entry of one-to-one calls: the older generation's outgoing invitation, the incoming
// query and its reply, the engine built from a reply, the call record written when an engine
// ends a call, the notice of a call from someone who is not a friend, and the two call remote
// controls. The newer generation shares the open call window, its view and the record of
// handled invitations.
//
// Where each area lives:
//   SignalManager.cpp         outgoing and incoming flows, the engine, the window and answers
//   SignalManagerRecords.cpp  call record, not-a-friend notice, due date, remote controls
//   SignalManagerNewer.cpp    the newer generation: outgoing call, push, pending call, banner of
//                             a second caller, the window's close and dismissal
//
// Threads: the outgoing flow, the window operations, hang-up and answer run on the main thread,
// as does every engine. Service completions arrive on a background queue; the incoming reply's
// database work runs there, and everything that touches the window or an engine moves to the
// main queue first. The record of handled invitations is guarded by its own lock.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/calls/BVCallModels.h"
#include "core/calls/SignalInviteResponse.h"
#include "core/calls/newer/BVCallView.h"
#include "core/engine/SocketServicerSeams.h"
#include "platform/NotificationCenter.h"

class Contact;
class ChatRoom;

namespace calls {

class DNMRRTCClient;

// The end status of a call, kept in the send status of its call record row.
enum CALL_HISTORY_STATUS : int {
  kCallHistoryOutgoingCanceled = 0,
  kCallHistoryIncomingDeclined = 1,
  kCallHistoryIncomingMissed = 2,
  kCallHistoryOutgoingNoAnswer = 3,
  kCallHistoryConnected = 4,
};

// The older call window as the manager drives it; implemented by the interface (ui/calls).
// Every operation runs on the main thread.
class CallViewHost {
 public:
  virtual ~CallViewHost() = default;
  // Opens the window for an outgoing call to `callee` (no engine yet) or for an incoming
  // engine. The host's window reports its end through SignalManager::onHandUp and
  // didCloseWindow.
  virtual void showOutgoing(const QString& callee) = 0;
  virtual void showIncoming(DNMRRTCClient* engine) = 0;
  // Gives the open window its engine; the window owns it from then on.
  virtual void setupRTCClient(DNMRRTCClient* engine) = 0;
  // The engine of the open window, or null.
  virtual DNMRRTCClient* webrtcClient() const = 0;
  // Closes the open window without reporting back.
  virtual void closeWindow() = 0;
};

class SignalManager : public engine::SocketCallSignals, public std::enable_shared_from_this<SignalManager> {
 public:
  // The one manager, made thread-safely on first use.
  static SignalManager& instance();
  static std::shared_ptr<SignalManager> shared();
  // Start-up: registers with the user web socket, the retained-message servicer's remote
  // controls and the engine's call record seam.
  static void install();

  SignalManager();
  ~SignalManager() override;

  // The interface side; until it is set, no call window opens (logged).
  void setCallViewHost(CallViewHost* host);

  // --- outgoing (main thread) ---
  // callType 1 video, anything else audio.
  void callFreeCallWithAccountName(const QString& accountName, int callType);
  using InviteCompletion = std::function<void(qint64 code, const SignalInviteResponse& reply)>;
  void sendCallInviteWithCaller(const QString& caller, const QString& receiver, int callType, const QString& token,
                                InviteCompletion completion);
  void showOutgoingRTCCallViewController(const QString& callee, int callType);

  // --- incoming ---
  void getIncomingCallWithUserId(const QString& account, const QString& token,
                                 IncomingCallCompletion completion) override;
  // The reply travels in the QVariant as a SignalInviteResponse.
  void handleSingnalInviteResponse(const QVariant& reply) override;
  void handleSingnalInviteResponse(const SignalInviteResponse& reply, const QString& accountName);
  void showRTCCallViewController(DNMRRTCClient* engine);
  // The newer generation's announcement (any thread): handled on the main queue.
  void bvCallIncomingCallFromPushWithDict(const QJsonObject& event) override;

  // --- engine ---
  // A new engine for the reply, not started; direction 1 outgoing, 0 incoming.
  DNMRRTCClient* createRTCClientFromSignalResponse(const SignalInviteResponse& reply, int callDirect) const;
  // Answers the open call.
  void answer();

  // --- queries ---
  bool haveAnotherCall() const;
  bool haveRTCCall();
  bool haveRTCVideoCall();
  static bool checkCallTypeIsSupport(const QString& callType);
  bool checkSignalDataIsExpired(const SignalInviteResponse& reply);
  bool checkSignalDataIsExpired(const QString& key, const QString& accountName);
  static QString signalServerHost();

  // --- window control (main thread) ---
  void handUp();
  void onHandUp() { handUp(); }
  void onAnswer() { answer(); }
  // The user's hang-up while the window has no engine yet: the window closes and a late reply
  // starts nothing.
  void onHandUpWithoutEngine();
  // The call window closed (its close button or handUp).
  void didCloseWindow();
  void cancelAllRtcCallByUserLogout();

  // --- newer generation (SignalManagerNewer.cpp; main thread unless said otherwise) ---
  // The interface side of the newer window; until it is set, no newer call window opens.
  void setBVCallViewHost(BVCallViewHost* host);
  void startCallWithCallee(const QString& callee, bool isVideoMode) { startCall(callee, isVideoMode); }
  void startCall(const QString& callee, bool isVideoMode);
  // Makes the window and the view, not shown; nothing while an older call is open. `currentUser`
  // is the peer's contact, read off the main thread by the caller.
  void setupCallWindow(bool isOutgoingCall, const QString& accountName, const QString& token,
                       const QString& remoteAccountName, bool isVideoMode,
                       const std::shared_ptr<Contact>& currentUser = nullptr);
  void handleGetTurnServerListCompleted(const QList<TurnServerModel>& turnServers);
  void handleGetTurnServerListFailed(const std::optional<platform::Error>& error);
  void showCallWindow(const std::shared_ptr<BVCallView>& view);
  void bvCallIncomingCallFromPush(const QJsonObject& event);
  void incomingCallIsAnotherCall(const QString& callerName, const QString& calleeName, const QString& roomId);
  bool shouldHandleIncoming(const QString& accountName, const QString& roomID);
  void bvCallIncomingCallWithAccountName(const QString& accountName, const QString& jwt,
                                         const QString& remoteAccountName, bool isVideoMode);
  using ReplyCompletion = std::function<void(const api::ReplyData&, const std::optional<platform::Error>&)>;
  // The pending-call query, retried 1 s apart after each failure (any thread).
  void incomingCallWithRetry(const QString& accountName, const QString& token, int retryCount, int maxRetries,
                             ReplyCompletion completion);
  void showIncomingCall(const IncomingCallDataModel& data, const QString& accountName, const QString& token,
                        const QString& remoteAccountName, bool isVideoMode,
                        const std::shared_ptr<Contact>& currentUser = nullptr);
  void setupCallVCClient(const QList<TurnServerModel>& turnServers, const std::optional<QString>& callerSDPString,
                         const std::optional<BVCallRoomInfo>& roomInfo,
                         const std::optional<BVCallAgoraInfo>& agoraRoomInfo);
  // The view reported its dismissal.
  void handleCallWindowDismissed();
  // The newer call's window closed: its engine ends; the view stays until its dismissal.
  void didCloseBVCallWindow();
  // A call that waited while another was open, looked up once that call is over: it opens when
  // it still rings.
  void bvCallIncomingCallFromApiWithAccountName(const QString& accountName, const QString& jwt);
  void handleSignalingWebSocketEventWithType(const QString& /*type*/, const QJsonValue& /*message*/) {}
  // The newer call's view, from its window's creation until its dismissal.
  std::shared_ptr<BVCallView> bvCallViewController() const { return bvCallViewController_; }
  // The newer call's window is open (made and not closed).
  bool hasBVCallWindow() const { return bvCallWindowOpen_; }

  // --- call records and remote controls (SignalManagerRecords.cpp) ---
  void saveCallHistoryWithReasonStatus(int reasonStatus, const QString& accountName, bool isIncomingCall,
                                       const QDateTime& sendTime, const QString& signalKey, int callDuration,
                                       int callType, const QString& dbAccountName);
  // sendTime invalid: the network time.
  void sendSomeNotYourFriendContactCallYouMessage(const std::shared_ptr<Contact>& contact, const QDateTime& sendTime,
                                                  const QString& dbAccountName);
  static double duedateForReceiver(const std::shared_ptr<ChatRoom>& room);
  bool handleMissCallRemoteControl(const QJsonObject& content);
  // `accountName` is the servicer's account: a control for any other callee is refused.
  bool handleNotFriendCallRemoteControl(const QJsonObject& content, const QString& accountName);

  // Read by tests.
  int callInviteAPIRetryCount() const { return callInviteAPIRetryCount_; }
  bool hasCallView() const { return callViewOpen_; }

 private:
  void handleOutgoingReply(quint64 attempt, qint64 code, const SignalInviteResponse& reply);
  void sendInvite(const QString& caller, const QString& receiver, int callType, const QString& token,
                  const QString& uuid, InviteCompletion completion);
  void postAlert(const QString& text) const;
  void recordHandled(const QString& key);
  // The newer generation's steps that belong to one window (`serial`); stale ones do nothing.
  void turnListReplied(quint64 serial, const std::optional<QList<TurnServerModel>>& list,
                       const std::optional<platform::Error>& error);
  void bvCallWindowDidClose(quint64 serial);
  void bvCallViewDidDismiss(quint64 serial);
  void setBVCallView(std::shared_ptr<BVCallView> view);
  // The fetched call, when its caller may ring here (blocked and not-a-friend callers are
  // refused, the latter with the chat notice); database work, off the main thread.
  void admitFetchedCall(const api::ReplyData& reply, const QString& accountName, const QString& token,
                        const std::optional<QString>& remoteAccountName, bool isVideoMode, bool fromWaitingList);

  CallViewHost* host_ = nullptr;
  std::atomic<int> callInviteAPIRetryCount_{0};
  std::atomic<bool> callViewOpen_{false};
  // Set while the newer view is (read off the main thread by haveAnotherCall).
  std::atomic<bool> bvCallViewOpen_{false};
  BVCallViewHost* bvHost_ = nullptr;
  std::shared_ptr<BVCallView> bvCallViewController_;
  bool bvCallWindowOpen_ = false;
  quint64 bvCallSerial_ = 0;  // the window and view made last
  // The outgoing call now waiting for its reply (0: none); a reply for another one is late.
  quint64 outgoingAttempt_ = 0;
  quint64 lastAttempt_ = 0;
  QString outgoingCaller_;

  mutable std::mutex recordLock_;
  QHash<QString, QVariant> handleSignalDataRecord_;

  platform::NotificationCenter::ObserverToken activeObserver_ = 0;
};

}  // namespace calls

Q_DECLARE_METATYPE(calls::SignalInviteResponse)
