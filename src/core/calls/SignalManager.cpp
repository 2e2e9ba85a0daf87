// SignalManager: outgoing and incoming flows of the older generation, the engine built from a
// reply, the call window and the answer.
#include "core/calls/SignalManager.h"

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/CallTexts.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace calls {

namespace {

// Goes into the HTTP status field of a reply made up locally because an account or token was
// empty; the reply's `code` is then `kNoReplyCode`.
constexpr int kMissingArgumentsStatus = 1002;
constexpr int kInviteRetries = 3;  // after the first try: four in all
constexpr int kDirectionOutgoing = 1;
constexpr int kDirectionIncoming = 0;
constexpr int kCharacterCaller = 0;
const QString kVideo = QStringLiteral("video");
const QString kAudio = QStringLiteral("audio");

// On the main thread the task runs before this returns; from elsewhere it is queued and runs
// later.
void onMain(std::function<void()> task) {
  if (platform::DispatchQueue::main()->isCurrent()) {
    task();
  } else {
    platform::DispatchQueue::main()->async(std::move(task));
  }
}

// The alert text of a failed invitation.
QString alertTextFor(const SignalInviteResponse& reply) {
  // sendInvite() stores a failed request's error code in the HTTP status field, which is how
  // negative numbers get here.
  switch (reply.httpStatusCode) {
    case -599:
    case -1001:
    case -1005:
      return foundation::localized(texts::kTimeout);
    case -1004:
    case -1011:
      return foundation::localized(texts::kServerUnavailable);
    case -1009:
      return foundation::localized(texts::kNoNetwork);
    default:
      break;
  }
  // A busy callee is an ordinary reply of the service, known by its `code` and not by the HTTP
  // status.
  if (reply.code == kReplyCalleeBusy) return foundation::localized(texts::kCallReasonBusy);
  return QStringLiteral("%1 (%2)").arg(foundation::localized(texts::kUnknownError)).arg(reply.httpStatusCode);
}

// A body that is not a JSON object is passed on as none, which the constructor turns into the "no
// reply" code and text.
SignalInviteResponse replyFrom(const api::ReplyData& data, const api::HttpResponse& response) {
  return SignalInviteResponse(data.isObject() ? std::optional<QJsonObject>(data.object()) : std::nullopt,
                              response.statusCode);
}

}  // namespace

// The manager must be owned by a shared pointer, because its callbacks rely on weak_from_this().
// The static local is created once, even if several threads ask first.
std::shared_ptr<SignalManager> SignalManager::shared() {
  static const std::shared_ptr<SignalManager> manager = std::make_shared<SignalManager>();
  return manager;
}

SignalManager& SignalManager::instance() {
  return *shared();
}

void SignalManager::install() {
  const std::shared_ptr<SignalManager> manager = shared();
  BVSocketServicer::setCallSignals(manager);
  DNMRRTCClient::setCallHistoryWriter([](int status, const QString& peer, bool incoming, const QDateTime& sendTime,
                                         const QString& key, int duration, int type, const QString& own) {
    // The engine ends its call on the main thread; the record waits for the database, so it is
    // written off it.
    platform::DispatchQueue::global()->async([=] {
      // The values were captured by copy, since the writer's reference arguments may be gone by
      // the time this runs.
      SignalManager::instance().saveCallHistoryWithReasonStatus(status, peer, incoming, sendTime, key, duration, type,
                                                                own);
    });
  });
}

SignalManager::SignalManager() {
  // Replies travel inside a QVariant: getIncomingCallWithUserId() packs one, and
  // handleSingnalInviteResponse() unpacks it.
  qRegisterMetaType<SignalInviteResponse>();
  // appDidBecomeActive: nothing to do, the registration is kept as the application expects it.
  activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kApplicationDidBecomeActiveNotification, {}, nullptr, [](const platform::Notification&) {});
}

SignalManager::~SignalManager() {
  platform::NotificationCenter::defaultCenter().removeObserver(activeObserver_);
}

// The host is not owned: nothing here deletes it, so whoever sets it must reset it to null before
// it goes away. Each use in this code tests for null first.
void SignalManager::setCallViewHost(CallViewHost* host) {
  host_ = host;
}

void SignalManager::postAlert(const QString& text) const {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, {},
                                                     {{QStringLiteral("msg"), text}});
}

// --- outgoing ---

void SignalManager::callFreeCallWithAccountName(const QString& accountName, int callType) {
  DLogInfo("%@ - %s - accountName:%@", texts::kCallTag, __func__, accountName);
  if (accountName.isEmpty()) {
    postAlert(foundation::localized(texts::kCallReasonBusy));
    return;
  }
  if (haveAnotherCall()) {
    postAlert(foundation::localized(texts::kHaveAnotherCall));
    return;
  }
  // The counter belongs to the manager, not to one invitation. Without this reset, tries of an
  // earlier call would use up the retries of this one.
  callInviteAPIRetryCount_ = 0;
  // The window opens before the request is sent, so the user can hang up while the invitation is
  // still on its way.
  showOutgoingRTCCallViewController(accountName, callType);
  // Without a window nobody could hang the call up: it is not placed.
  if (!callViewOpen_) return;
  // The number ties a reply to its call. Hanging up sets `outgoingAttempt_` to 0, and a new call
  // sets another number; in both cases the old reply no longer matches.
  const quint64 attempt = ++lastAttempt_;
  outgoingAttempt_ = attempt;
  LoginManager& login = LoginManager::instance();
  // Kept beyond this method, because handleOutgoingReply() needs it to close a room whose call was
  // already hung up.
  outgoingCaller_ = login.loginAccountName();
  std::weak_ptr<SignalManager> weak = weak_from_this();
  sendCallInviteWithCaller(outgoingCaller_, accountName, callType, login.token(),
                           [weak, attempt](qint64 code, const SignalInviteResponse& reply) {
                             // The reply is handled on the main thread, where the window and the
                             // engine live. Even an immediate failure for an empty token takes
                             // this path, so it is handled after this method has returned.
                             platform::DispatchQueue::main()->async([weak, attempt, code, reply] {
                               if (const auto self = weak.lock()) self->handleOutgoingReply(attempt, code, reply);
                             });
                           });
}

void SignalManager::sendCallInviteWithCaller(const QString& caller, const QString& receiver, int callType,
                                             const QString& token, InviteCompletion completion) {
  // In this case the completion runs before the method returns, with `kNoReplyCode` as code and no
  // request sent.
  if (caller.isEmpty() || receiver.isEmpty() || token.isEmpty()) {
    DLogInfo("%@ - %s - sendCallInviteWithCaller fail 輸入參數nil", texts::kCallTag, __func__);
    if (completion) {
      const SignalInviteResponse reply(std::nullopt, kMissingArgumentsStatus);
      completion(reply.code, reply);
    }
    return;
  }
  // The login's UUID is read once here and handed through the retries, so all tries of an
  // invitation carry the same one.
  sendInvite(caller, receiver, callType, token, LoginManager::instance().loginUUID(), std::move(completion));
}

void SignalManager::sendInvite(const QString& caller, const QString& receiver, int callType, const QString& token,
                               const QString& uuid, InviteCompletion completion) {
  DLogInfo("%@ - %s - receiver:%@, Type:%@", texts::kCallTag, __func__, receiver,
           callType == 1 ? QStringLiteral("Video") : QStringLiteral("Audio"));
  std::weak_ptr<SignalManager> weak = weak_from_this();
  api::CallSignalCalls::instance().call_sendCallInviteWithCaller(
      caller, receiver, callType == 1 ? kVideo : kAudio, uuid, token, 0,
      [weak, caller, receiver, callType, token, uuid, completion](
          const api::ReplyData& data, const api::HttpResponse& response, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        // With the manager gone the chain ends here: no retry, and the completion is not called.
        if (!self) return;
        // fetch_add() returns the value before the increment. Failed tries see 0, 1 and 2 and are
        // repeated at once; the fourth sees 3 and its error is reported.
        const int n = self->callInviteAPIRetryCount_.fetch_add(1);
        // Only a failed request is repeated. A reply in which the service refuses the call carries
        // no error and goes straight to the completion.
        if (error && n < kInviteRetries) {
          self->sendInvite(caller, receiver, callType, token, uuid, completion);
          return;
        }
        const SignalInviteResponse reply =
            error ? SignalInviteResponse(std::nullopt, error->code) : replyFrom(data, response);
        if (completion) completion(reply.code, reply);
      });
}

void SignalManager::handleOutgoingReply(quint64 attempt, qint64 code, const SignalInviteResponse& reply) {
  // If call 4 was hung up and call 5 placed, the reply to call 4 finds 5 here and cannot start an
  // engine in the new call's window.
  if (attempt != outgoingAttempt_) {
    // The user hung up before the reply: nothing starts, and a room the service opened is
    // closed again.
    DLogInfo("%@ - %s - reply after the call was hung up (code %d)", texts::kCallTag, __func__, code);
    if (code == kReplySuccess && !reply.msg.isEmpty()) {
      api::CallSignalCalls::instance().call_callHangupAPIWithUserId(outgoingCaller_, LoginManager::instance().token(),
                                                                    reply.msg, kCharacterCaller, {});
    }
    return;
  }
  // The reply has been used, so a later hang-up no longer counts as one made while waiting.
  outgoingAttempt_ = 0;
  if (code == kReplySuccess) {
    DNMRRTCClient* engine = createRTCClientFromSignalResponse(reply, kDirectionOutgoing);
    // The window may have closed in the meantime. This method still owns the engine then and must
    // delete it; after setupRTCClient() it no longer does.
    if (!callViewOpen_ || !host_) {
      DLogInfo("%@ - %s - no call view for the engine", texts::kCallTag, __func__);
      delete engine;
      return;
    }
    host_->setupRTCClient(engine);
    // Comes after the handover, so the window already has its engine when connecting begins.
    engine->startConnect();
    return;
  }
  postAlert(alertTextFor(reply));
  // The window was opened before the invitation was sent, so a failed one has to close it again.
  handUp();
}

void SignalManager::showOutgoingRTCCallViewController(const QString& callee, int /*callType*/) {
  DLogInfo("%@ - %s", texts::kCallTag, __func__);
  if (haveAnotherCall()) return;
  if (!host_) {
    DLogInfo("%@ - %s - no call window available", texts::kCallTag, __func__);
    return;
  }
  // Set before the host is called: if the host reports the window closed while showing it,
  // didCloseWindow() clears the flag, and the caller's test of it stops the call.
  callViewOpen_ = true;
  host_->showOutgoing(callee);
}

// --- incoming ---

void SignalManager::getIncomingCallWithUserId(const QString& account, const QString& token,
                                              IncomingCallCompletion completion) {
  DLogInfo("%@ - %s", texts::kCallTag, __func__);
  // The completion is not called here, unlike with missing arguments below, so a caller must not
  // wait for it.
  if (haveAnotherCall()) {
    DLogInfo("haveAnotherCall skip");
    return;
  }
  if (account.isEmpty() || token.isEmpty()) {
    DLogInfo("%@ - %s - getIncomingCallWithUserId fail 輸入參數nil", texts::kCallTag, __func__);
    if (completion) {
      const SignalInviteResponse reply(std::nullopt, kMissingArgumentsStatus);
      completion(reply.code, reply.msg, QVariant::fromValue(reply));
    }
    return;
  }
  api::CallSignalCalls::instance().call_getIncomingCallWithUserName(
      account, token, LoginManager::instance().loginUUID(), 0,
      [completion](const api::ReplyData& data, const api::HttpResponse& response,
                   const std::optional<platform::Error>& error) {
        // A failed request that still brought a JSON object is read like any other, so the
        // service's own code and text reach the caller. Nothing of the manager is captured, so no
        // weak pointer is needed.
        const SignalInviteResponse reply = error && !data.isObject()
                                               ? SignalInviteResponse(std::nullopt, response.statusCode)
                                               : replyFrom(data, response);
        if (completion) completion(reply.code, reply.msg, QVariant::fromValue(reply));
      });
}

void SignalManager::handleSingnalInviteResponse(const QVariant& reply) {
  // A variant holding anything else is ignored without a log line.
  if (!reply.canConvert<SignalInviteResponse>()) return;
  handleSingnalInviteResponse(reply.value<SignalInviteResponse>(), LoginManager::instance().loginAccountName());
}

void SignalManager::handleSingnalInviteResponse(const SignalInviteResponse& reply, const QString& accountName) {
  DLogInfo("%@ - %s", texts::kCallTag, __func__);
  // Only looks the key up. It is recorded after the next test, so a call turned away because
  // another is open is not marked and can be offered again.
  if (checkSignalDataIsExpired(reply)) {
    DLogInfo("%@ - %s - 此通話已處理過", texts::kCallTag, __func__);
    return;
  }
  if (haveAnotherCall()) {
    DLogInfo("%@ - %s - 現在通話中...", texts::kCallTag, __func__);
    return;
  }
  // Recorded before the account and contact are looked at, so a blocked caller, an unsupported
  // type or a missing database also counts as handled and is not tried again.
  recordHandled(reply.signalDataKey);
  if (accountName.isEmpty()) return;
  // The account's database may be gone (signed out, unreadable): then there is nobody to ring.
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) {
    DLogWarn("%@ - %s - no database for the call's account", texts::kCallTag, __func__);
    return;
  }
  ContactPtr contact;
  // The block writes to `contact` by reference and the code below reads it, so it has to finish
  // before inDatabase() returns.
  queue->inDatabase([&](database::Connection& db) {
    Contact::autoAddContact(reply.caller, std::nullopt, db);
    contact = Contact::readByAccountName(reply.caller, db);
  });
  // Tested before friendship, so a friend who is blocked does not ring. A null contact passes both
  // tests and ends in the message at the bottom.
  if (contact && contact->isBlock) {
    DLogInfo("receive Block user Call. %@", contact->accountName);
    return;
  }
  if (contact && contact->isFriend) {
    if (!checkCallTypeIsSupport(reply.callType)) {
      DLogInfo("%@ - %s - receive not suuport calltype %@", texts::kCallTag, __func__, reply.callType);
      return;
    }
    // Engines live on the main thread: it is made, shown and started there.
    std::weak_ptr<SignalManager> weak = weak_from_this();
    onMain([weak, reply] {
      const auto self = weak.lock();
      if (!self) return;
      DNMRRTCClient* engine = self->createRTCClientFromSignalResponse(reply, kDirectionIncoming);
      self->showRTCCallViewController(engine);
      // showRTCCallViewController() may decline the engine, for instance when another call opened
      // before this task ran. The host having this very engine shows that it was taken; otherwise
      // it is deleted here.
      if (self->host_ && self->host_->webrtcClient() == engine) {
        engine->startConnect();
      } else {
        delete engine;
      }
    });
    return;
  }
  // Stays an invalid QDateTime when the reply gives no call time.
  QDateTime sendTime;
  if (reply.callTime) sendTime = QDateTime::fromMSecsSinceEpoch(qint64(*reply.callTime * 1000));
  // Reached when the caller is not a friend: the account gets a message and no call window opens.
  sendSomeNotYourFriendContactCallYouMessage(contact, sendTime, accountName);
}

void SignalManager::showRTCCallViewController(DNMRRTCClient* engine) {
  DLogInfo("%@ - %s", texts::kCallTag, __func__);
  // Returns without taking the engine and without telling the caller, who has to ask the host and
  // delete an engine left over.
  if (haveAnotherCall() || !engine) return;
  if (!host_) {
    DLogInfo("%@ - %s - no call window available", texts::kCallTag, __func__);
    return;
  }
  callViewOpen_ = true;
  host_->showIncoming(engine);
}

// --- engine ---

DNMRRTCClient* SignalManager::createRTCClientFromSignalResponse(const SignalInviteResponse& reply,
                                                                int callDirect) const {
  LoginManager& login = LoginManager::instance();
  // Returns a plain pointer that the caller must hand to the host or delete. The peer is the
  // callee of an outgoing call and the caller of an incoming one. A call type other than "video"
  // becomes 0, and missing backup servers become an empty list.
  auto* engine = new DNMRRTCClient(signalServerHost(), reply.iceServers, reply.msg, login.loginAccountName(),
                                   login.token(), callDirect == kDirectionOutgoing ? reply.callee : reply.caller,
                                   reply.callType == kVideo ? 1 : 0, callDirect,
                                   reply.iceServers2.value_or(QList<SignalICEServer>()));
  // Both values are set after construction, so they must be in place before the caller runs
  // startConnect().
  engine->signalDataKey = reply.signalDataKey;
  if (reply.callTime) engine->startCallTime = QDateTime::fromMSecsSinceEpoch(qint64(*reply.callTime * 1000));
  return engine;
}

void SignalManager::answer() {
  if (!callViewOpen_ || !host_) return;
  // The engine keeps an answer given before its side can send it and sends it once it can.
  if (DNMRRTCClient* engine = host_->webrtcClient()) engine->answerCall();
}

// --- queries ---

bool SignalManager::haveAnotherCall() const {
  // Covers the windows of both call generations, while handUp() closes only the one behind
  // `callViewOpen_`.
  return callViewOpen_ || bvCallViewOpen_;
}

// Besides answering, this clears up: if the engine has already ended its call but the window is
// still open, closing it is queued. The answer is still true then and turns false once that task
// has run.
bool SignalManager::haveRTCCall() {
  if (!callViewOpen_) return false;
  const DNMRRTCClient* engine = host_ ? host_->webrtcClient() : nullptr;
  // Relies on the order of the states: those after `DNMRRTCClientStateInCall` count as hung up.
  if (engine && engine->callState > DNMRRTCClientStateInCall) {
    DLogInfo("%@ - %s - 異常 已經掛電話了 沒release掉", texts::kCallTag, __func__);
    std::weak_ptr<SignalManager> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak] {
      if (const auto self = weak.lock()) self->handUp();
    });
  }
  return true;
}

// Asks haveRTCCall() first, so it can queue the same clean-up. Without an engine, as while an
// invitation waits for its reply, the answer is false.
bool SignalManager::haveRTCVideoCall() {
  if (!haveRTCCall()) return false;
  const DNMRRTCClient* engine = host_ ? host_->webrtcClient() : nullptr;
  return engine && engine->callType == 1;
}

bool SignalManager::checkCallTypeIsSupport(const QString& callType) {
  return callType == kVideo || callType == kAudio;
}

bool SignalManager::checkSignalDataIsExpired(const SignalInviteResponse& reply) {
  std::lock_guard lock(recordLock_);
  return handleSignalDataRecord_.contains(reply.signalDataKey);
}

// Unlike the overload above, this one also records the key. Test and insert share one lock, so of
// two threads asking about the same call only one gets false.
bool SignalManager::checkSignalDataIsExpired(const QString& key, const QString& accountName) {
  // Key "a-b-1700000000500" and account "ben" give "a-b-1700000000500_ben". The account keeps two
  // logins on one device apart, and the entry differs from the plain key written by
  // recordHandled().
  const QString recordKey = key + QLatin1Char('_') + accountName;
  std::lock_guard lock(recordLock_);
  if (handleSignalDataRecord_.contains(recordKey)) return true;
  handleSignalDataRecord_.insert(recordKey, 1);
  return false;
}

void SignalManager::recordHandled(const QString& key) {
  std::lock_guard lock(recordLock_);
  handleSignalDataRecord_.insert(key, QDateTime::currentDateTime());
}

QString SignalManager::signalServerHost() {
  // The deployment's port is part of the address when it is not the default one.
  return api::url::httpsUrl(api::DomainConfig::instance().signalingServerDomain(), QStringLiteral("/"));
}

// --- window control ---

void SignalManager::handUp() {
  // exchange() lets only the first of several calls close the window. The flag is already false
  // when the host is called, so a didCloseWindow() coming back from it does no harm.
  const bool wasOpen = callViewOpen_.exchange(false);
  if (wasOpen && host_) host_->closeWindow();
}

void SignalManager::onHandUpWithoutEngine() {
  DLogInfo("%@ - %s", texts::kCallTag, __func__);
  // A reply that comes later belongs to no call any more.
  outgoingAttempt_ = 0;
  handUp();
}

// For a window that closed by itself: the flags are reset without calling closeWindow(). A reply
// still under way then no longer matches and starts nothing.
void SignalManager::didCloseWindow() {
  if (outgoingAttempt_ != 0) outgoingAttempt_ = 0;
  callViewOpen_ = false;
}

void SignalManager::cancelAllRtcCallByUserLogout() {
  // Closes the window behind `callViewOpen_` only; `bvCallViewOpen_` is left as it is.
  if (callViewOpen_) handUp();
}

}  // namespace calls
