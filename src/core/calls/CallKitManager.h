#pragma once
// The system-call manager. This desktop has no system call service: the manager reports itself
// unavailable, its operations do nothing and call no completion, and the call windows are the
// whole call interface. Only the caller name for a system call display does real work.
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>

namespace calls {

class DNMRRTCClient;

// Texts the system-call stand-ins look up or log.
inline constexpr const char* kAnswerCallAsKey = "msg_answer_call_as";

class CallKitManager {
 public:
  static CallKitManager& instance();

  static bool isCallKitAvailable() { return false; }
  static QVariant configuration() { return {}; }
  static bool checkIsInChina() { return false; }
  static QVariant transactionWithActions(const QVariantList& /*actions*/) { return {}; }

  using Completion = std::function<void(bool)>;
  using ErrorCompletion = std::function<void(const QVariant& error)>;
  void startCallWithUserAccountName(const QString&, DNMRRTCClient*, const QUuid&) {}
  void startCallWithUserAccountName(const QString&, int /*callType*/, const QUuid&) {}
  void startCallWithHandleValue(const QString&, const QString&, int /*callType*/, const QUuid&) {}
  void endCallWithUUID(const QUuid&, const ErrorCompletion&) {}
  void reportIncomingCallWithUserAccountName(const QString&, DNMRRTCClient*, const QUuid&,
                                             const std::function<void()>& /*onAcceptAction*/, const ErrorCompletion&) {}
  void reportIncomingCall(const QString&, const QUuid&, bool /*video*/, const ErrorCompletion&) {}
  void reportIncomingCallWithHandleValue(const QString&, const QString&, int /*callType*/, const QUuid&,
                                         const ErrorCompletion&) {}
  void updateCallWithUUIDConnectingAtDate(const QUuid&, double /*date*/) {}
  void updateCallWithUUIDConnectedAtDate(const QUuid&, double /*date*/) {}
  void configAudioSession(const QVariant&) {}

  // The contact's display name, or the account name without a contact; for an incoming call
  // while more than one account is signed in here, "<name> - " and the localized
  // "msg_answer_call_as" with the signed-in account's display name. Reads the account database:
  // never on the GUI thread.
  QString getLocalizerdCallerName(const QString& accountName, bool isReportIncoming) const;

  // Stored only.
  std::shared_ptr<void> callController;
  std::function<void(bool)> onMicrophoneMuteAction;

 private:
  CallKitManager() = default;
};

}  // namespace calls
