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

#include "core/calls/SignalInviteResponse.h"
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
  // The newer generation's announcement: logged until that generation exists.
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
  // The newer generation's view is open; kept here so that both generations see each other.
  void setBvCallViewOpen(bool open) { bvCallViewOpen_ = open; }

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

  CallViewHost* host_ = nullptr;
  std::atomic<int> callInviteAPIRetryCount_{0};
  std::atomic<bool> callViewOpen_{false};
  std::atomic<bool> bvCallViewOpen_{false};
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
