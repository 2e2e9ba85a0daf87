// SignalManager: the newer generation's entry points. An outgoing call gets its window and view
// first, then the TURN list, then its engine; an incoming push is checked, the pending call is
// fetched (with retries) and opened; a push during a newer call becomes a banner and a waiting
// room of the view model; the window's close ends the engine and its dismissal forgets the view.
//
// Every step that belongs to one window carries that window's serial: a reply or report about a
// window that is no longer the manager's does nothing.
#include <QJsonDocument>

#include "core/api/AccountSysAPI.h"
#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/calls/TurnServerModel.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/calls/newer/BVCallViewModel.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace calls {

namespace {

// Counts retries after the first request. incomingCallWithRetry starts at 0 and gives up when a
// request fails with the count at 10, so a call that keeps failing costs eleven requests and ten
// pauses.
constexpr int kPendingCallRetries = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(1000);
// Wait between the dismissal of one call and the lookup of a call that was waiting behind it.
constexpr auto kWaitingCallPause = std::chrono::milliseconds(1000);
const QString kVideo = QStringLiteral("video");
const QString kUnstableNetwork = QStringLiteral("Unstable network connection. Please try again.");
const QString kIsCalling = QStringLiteral("%@ is calling");
const QString kCalledListenLater = QStringLiteral("%@ called, you can go to listen after the call ends.");

void debug(const QString& line) {
  DLogDebug("%@", line);
}

// The reply object as JSON text; empty when there is no object.
QString replyText(const api::ReplyData& reply) {
  // Callers read an empty text as no usable reply: startCall then leaves its TURN list unset, and
  // admitFetchedCall stops.
  if (!reply.isObject()) return QString();
  return QString::fromUtf8(QJsonDocument(reply.object()).toJson(QJsonDocument::Compact));
}

// The connectivity failures that the user can fix by trying again.
bool isUnstableNetwork(const std::optional<platform::Error>& error) {
  // A missing error is not a network problem. A TURN reply that arrived without an object
  // therefore gets the unknown-error text, not the advice to try again.
  if (!error || error->domain != platform::urlerror::kDomain) return false;
  switch (error->code) {
    case platform::urlerror::kTimedOut:
    case platform::urlerror::kCannotFindHost:
    case platform::urlerror::kCannotConnectToHost:
    case platform::urlerror::kNotConnectedToInternet:
    case -1020:  // data not allowed
      return true;
    default:
      return false;
  }
}

// The contact of `name` in the account's database, added when unknown (the older flow's rule);
// none when the account has no database (signed out, unreadable).
ContactPtr readContact(const QString& accountName, const QString& name, bool autoAdd) {
  ContactPtr contact;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) return contact;
  // The block fills the local contact by reference, so this function relies on inDatabase having
  // run it before it returns. That is also why callers come here from a background queue.
  queue->inDatabase([&](database::Connection& db) {
    // The insert comes before the read, on the same connection, so a caller added just now is
    // found by the next line.
    if (autoAdd) Contact::autoAddContact(name, std::nullopt, db);
    contact = Contact::readByAccountName(name, db);
  });
  return contact;
}

}  // namespace

void SignalManager::setBVCallViewHost(BVCallViewHost* host) {
  bvHost_ = host;
}

void SignalManager::setBVCallView(std::shared_ptr<BVCallView> view) {
  // The pointer belongs to the main thread, while the atomic flag is its copy for readers on other
  // threads. Change the view through this method, or haveAnotherCall may answer from a stale flag.
  bvCallViewController_ = std::move(view);
  bvCallViewOpen_ = bvCallViewController_ != nullptr;
}

// --- outgoing ---

void SignalManager::startCall(const QString& callee, bool isVideoMode) {
  debug(QStringLiteral("startCall(callee:isVideoMode:)"));
  // A missing account or token ends the attempt with a log line only. A call already open is the
  // one refusal here that the user sees as an alert.
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) {
    debug(QStringLiteral("startCall(callee:isVideoMode:) accountName is nil"));
    return;
  }
  const QString jwt = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
  if (jwt.isEmpty()) {
    debug(QStringLiteral("startCall(callee:isVideoMode:) no jwt token"));
    return;
  }
  if (haveAnotherCall()) {
    postAlert(foundation::localized(texts::kHaveAnotherCall));
    return;
  }
  // The window shows the peer's contact, read from the database off the main thread.
  std::weak_ptr<SignalManager> weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak, account, jwt, callee, isVideoMode] {
    const ContactPtr contact = readContact(account, callee, false);
    platform::DispatchQueue::main()->async([weak, account, jwt, callee, isVideoMode, contact] {
      const auto self = weak.lock();
      if (!self) return;
      // Another call may have opened while the contact was read.
      if (self->haveAnotherCall()) {
        self->postAlert(foundation::localized(texts::kHaveAnotherCall));
        return;
      }
      // This can return without making a view, for example when no host is set. The check that
      // follows then keeps the TURN request from being sent.
      self->setupCallWindow(true, account, jwt, callee, isVideoMode, contact);
      if (!self->bvCallViewController_) return;
      // Read after setupCallWindow, which advances the number. If this window has serial 4 and a
      // later one gets 5, the reply still carries 4 and turnListReplied drops it.
      const quint64 serial = self->bvCallSerial_;
      api::AccountSysAPI::instance().getTurnServerList(
          account, jwt,
          [weak, serial](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
            // Stays unset on an error and also when the reply is not an object. Both cases lead to
            // the failure path, the second one without an error to describe.
            std::optional<QList<TurnServerModel>> list;
            if (error) {
              debug(QStringLiteral("getTurnServerList error:") + error->description());
            } else if (const QString text = replyText(data); !text.isEmpty()) {
              list = ResponseDataModel::fromJSONString(text).turnServerList;
            }
            // The serial, the view and the window flag are main-thread state, so the reply is
            // judged there and not on the queue where it arrived.
            platform::DispatchQueue::main()->async([weak, serial, list, error] {
              if (const auto self = weak.lock()) self->turnListReplied(serial, list, error);
            });
          });
    });
  });
}

void SignalManager::turnListReplied(quint64 serial, const std::optional<QList<TurnServerModel>>& list,
                                    const std::optional<platform::Error>& error) {
  // The window of this request was dismissed or replaced: nothing of it is left to set up.
  if (serial != bvCallSerial_ || !bvCallViewController_) return;
  // Tests whether a list was received, not whether it has entries: a list that is present but
  // empty still goes on to the engine setup.
  if (list) {
    handleGetTurnServerListCompleted(*list);
  } else {
    handleGetTurnServerListFailed(error);
  }
}

void SignalManager::setupCallWindow(bool isOutgoingCall, const QString& accountName, const QString& token,
                                    const QString& remoteAccountName, bool isVideoMode, const ContactPtr& currentUser) {
  if (callViewOpen_) return;
  if (!bvHost_) {
    debug(QStringLiteral("setupCallWindow: no call window available"));
    return;
  }
  // Advanced before the host is asked, because the two callbacks below capture the number and must
  // already carry the one that belongs to this window.
  const quint64 serial = ++bvCallSerial_;
  BVCallViewSetup setup;
  setup.selfAccountName = accountName;
  setup.jwt = token;
  setup.remoteAccountName = remoteAccountName;
  setup.currentUser = currentUser;
  setup.isOutgoingCall = isOutgoingCall;
  setup.isVideoMode = isVideoMode;
  std::weak_ptr<SignalManager> weak = weak_from_this();
  // The callbacks hold the manager weakly, so a view that outlives it calls nothing. Their serial
  // lets a late report from an earlier window be told apart from one about the current window.
  setup.callDidDismiss = [weak, serial] {
    if (const auto self = weak.lock()) self->bvCallViewDidDismiss(serial);
  };
  setup.windowDidClose = [weak, serial] {
    if (const auto self = weak.lock()) self->bvCallWindowDidClose(serial);
  };
  std::shared_ptr<BVCallView> view = bvHost_->createCallWindow(setup);
  if (!view) return;
  // Window and view end at different times: the flag falls when the window closes, the view is let
  // go at its dismissal. In between there is a view without an open window, and the code below
  // tests the two separately.
  bvCallWindowOpen_ = true;
  setBVCallView(std::move(view));
}

void SignalManager::handleGetTurnServerListCompleted(const QList<TurnServerModel>& turnServers) {
  debug(QStringLiteral("handleGetTurnServerListCompleted"));
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view) return;
  // Closed before the list came: no engine, so no camera, no microphone and no invitation.
  if (!bvCallWindowOpen_) return;
  // An outgoing call has no caller's offer, room or Agora data at this point, so all three are
  // unset. An incoming call passes them through setupCallVCClient instead.
  view->setupCallClient(turnServers, std::nullopt, std::nullopt, std::nullopt);
  std::weak_ptr<SignalManager> weak = weak_from_this();
  // Showing waits for a later turn of the main queue. The view is captured strongly, so it still
  // exists then even if the manager has let it go.
  platform::DispatchQueue::main()->async([weak, view] {
    if (const auto self = weak.lock()) self->showCallWindow(view);
  });
}

void SignalManager::showCallWindow(const std::shared_ptr<BVCallView>& view) {
  // The window may have closed between the scheduling of this step and its run. The flag is then
  // already false and nothing is shown.
  if (!bvCallWindowOpen_ || !bvHost_ || !view) return;
  bvHost_->showCallWindow(view);
}

void SignalManager::handleGetTurnServerListFailed(const std::optional<platform::Error>& error) {
  if (const std::shared_ptr<BVCallView> view = bvCallViewController_) {
    // The engine can be null here, since this path normally runs before one is made. If there is
    // one, it is ended before its view is closed.
    if (BVCallClient* engine = view->bvCallViewModel().callClient()) engine->setCallState(BVCallState::end);
    view->closeView();
  }
  setBVCallView(nullptr);
  if (bvCallWindowOpen_) {
    // Cleared before the host closes the window: a close report that arrives during
    // closeCallWindow then finds the flag down, and bvCallWindowDidClose ignores it.
    bvCallWindowOpen_ = false;
    if (bvHost_) bvHost_->closeCallWindow();
  }
  postAlert(foundation::localized(isUnstableNetwork(error) ? kUnstableNetwork : texts::kUnknownError));
}

// --- incoming ---

void SignalManager::bvCallIncomingCallFromPushWithDict(const QJsonObject& event) {
  std::weak_ptr<SignalManager> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, event] {
    if (const auto self = weak.lock()) self->bvCallIncomingCallFromPush(event);
  });
}

void SignalManager::bvCallIncomingCallFromPush(const QJsonObject& event) {
  const QJsonValue payloadValue = event.value(QStringLiteral("payload"));
  if (!payloadValue.isObject()) return;
  const QJsonObject payload = payloadValue.toObject();
  const QJsonValue msg = payload.value(QStringLiteral("msg"));
  const QJsonValue callType = payload.value(QStringLiteral("callType"));
  // All three fields must have the expected JSON type or the push is dropped without a log line.
  // The start time is checked for its type alone; its value is not used here.
  if (!msg.isString() || !callType.isString() || !payload.value(QStringLiteral("startTime")).isDouble()) return;
  const QString roomId = msg.toString();
  // The room id carries both names, split at the hyphens: "alice-bob-17" gives caller alice and
  // callee bob, and the further parts are ignored. An id without a hyphen gives one part and is
  // dropped.
  const QStringList parts = roomId.split(QLatin1Char('-'));
  if (parts.size() < 2) return;
  const QString caller = parts[0];
  const QString callee = parts[1];
  const QString account = LoginManager::instance().loginAccountName();
  // The empty test matters by itself: a room id such as "alice-" gives an empty callee, which
  // would equal an empty account name while nobody is signed in.
  if (account.isEmpty() || callee != account) return;
  const QString jwt = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(callee);
  if (jwt.isEmpty()) {
    debug(QStringLiteral("bvCallIncomingCallFromPush jwt nil"));
    return;
  }
  // Tests the view, not the window, so a call that has closed but is not yet dismissed still
  // counts. The new call then waits in that view's model and is looked up after the dismissal.
  if (bvCallViewController_) {
    incomingCallIsAnotherCall(caller, callee, roomId);
    return;
  }
  if (shouldHandleIncoming(callee, roomId))
    bvCallIncomingCallWithAccountName(callee, jwt, caller, callType.toString() == kVideo);
}

bool SignalManager::shouldHandleIncoming(const QString& accountName, const QString& roomID) {
  if (!LoginManager::instance().checkAccountNameIsInAppAccounts(accountName)) {
    debug(QStringLiteral("shouldHandleIncoming: callee不是登入中的賬號"));
    return false;
  }
  // While the older window is open, a newer-generation push ends here with a log line; it gets no
  // banner and no waiting room.
  if (callViewOpen_) {
    debug(QStringLiteral("shouldHandleIncoming: 舊版通話中"));
    return false;
  }
  // Made last, so a push refused for its account or for an open older call never reaches the
  // record of handled invitations.
  if (checkSignalDataIsExpired(roomID, accountName)) {
    debug(QStringLiteral("shouldHandleIncoming 此通話已處理過"));
    return false;
  }
  return true;
}

void SignalManager::incomingCallIsAnotherCall(const QString& callerName, const QString& calleeName,
                                              const QString& roomId) {
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view) return;
  // The banner belongs to the account that is in the call. A push for a different account is
  // logged and dropped.
  const std::optional<QString> self = view->selfAccountName();
  if (!self || *self != calleeName) {
    debug(QStringLiteral("bvCallIncomingCall already in call connected, callee is different account, skip"));
    return;
  }
  debug(QStringLiteral("bvCallIncomingCall already in call connected, show another call view"));
  std::weak_ptr<SignalManager> weak = weak_from_this();
  // The contact is read on another queue, and the call may end or be replaced meanwhile. The
  // comparison after the read keeps the banner and the room id from landing on a different call's
  // view.
  const quint64 serial = bvCallSerial_;
  platform::DispatchQueue::global()->async([weak, serial, callerName, calleeName, roomId] {
    const ContactPtr contact = readContact(calleeName, callerName, false);
    // The caller is not added to the database on this path. When no contact is read, there is
    // neither a banner nor a waiting room for the call.
    if (!contact) return;
    platform::DispatchQueue::main()->async([weak, serial, calleeName, roomId, contact] {
      const auto self = weak.lock();
      if (!self || serial != self->bvCallSerial_ || !self->bvCallViewController_) return;
      const std::shared_ptr<BVCallView> view = self->bvCallViewController_;
      const QString name = contact->displayName.isEmpty() ? contact->accountName : contact->displayName;
      view->showAnotherCallToastViewWithContact(contact);
      platform::NotificationCenter::defaultCenter().post(
          foundation::kShowInAppNoteViewNotification, {},
          {{foundation::kNotifyAccountNameKey, calleeName},
           {foundation::kNotifyTitleKey, platform::stringWithFormat(foundation::localized(kIsCalling), name)},
           {foundation::kNotifyMessageKey,
            platform::stringWithFormat(foundation::localized(kCalledListenLater), name)}});
      // This list has a second use: handleCallWindowDismissed looks for a waiting call only when
      // it is not empty, so the room must be stored for the caller to be found after this call.
      view->bvCallViewModel().checkAnotherCallRoomIds.append(roomId);
      view->bvCallViewModel().startPollingAnotherCall();
    });
  });
}

void SignalManager::bvCallIncomingCallWithAccountName(const QString& accountName, const QString& jwt,
                                                      const QString& remoteAccountName, bool isVideoMode) {
  std::weak_ptr<SignalManager> weak = weak_from_this();
  incomingCallWithRetry(accountName, jwt, 0, kPendingCallRetries,
                        [weak, accountName, jwt, remoteAccountName, isVideoMode](
                            const api::ReplyData& reply, const std::optional<platform::Error>& error) {
                          const auto self = weak.lock();
                          // An error arrives here only after the retries are used up. The incoming
                          // call is then given up without telling the user.
                          if (!self || error) return;
                          self->admitFetchedCall(reply, accountName, jwt, remoteAccountName, isVideoMode, false);
                        });
}

void SignalManager::incomingCallWithRetry(const QString& accountName, const QString& token, int retryCount,
                                          int maxRetries, ReplyCompletion completion) {
  std::weak_ptr<SignalManager> weak = weak_from_this();
  api::AccountSysAPI::instance().incomingCall(
      accountName, token,
      [weak, accountName, token, retryCount, maxRetries, completion](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (!error) {
          // Only failures are retried. A successful reply that is not an object ends the chain
          // without calling the completion, so a caller must not depend on being called back.
          if (data.isObject() && completion) completion(data, std::nullopt);
          return;
        }
        debug(QStringLiteral("incomingCall Error occurred: ") + error->description());
        // With counts running from 0, the failures at 0 to 9 each schedule another request and the
        // failure at 10 reports the error to the completion.
        if (retryCount >= kPendingCallRetries) {
          debug(QStringLiteral("incomingCall Max retries reached. Giving up."));
          if (completion) completion(data, error);
          return;
        }
        debug(QStringLiteral("incomingCall Retrying in 1 second... (%1/%2)").arg(retryCount + 1).arg(maxRetries));
        // The pending retry holds the manager weakly, so the chain stops by itself, without a
        // completion, once the manager is gone.
        platform::DispatchQueue::global()->after(kRetryPause, [=] {
          if (const auto self = weak.lock())
            self->incomingCallWithRetry(accountName, token, retryCount + 1, maxRetries, completion);
        });
      });
}

void SignalManager::admitFetchedCall(const api::ReplyData& reply, const QString& accountName, const QString& token,
                                     const std::optional<QString>& remoteAccountName, bool isVideoMode,
                                     bool fromWaitingList) {
  // The checks run from cheap to costly: reply, caller, room, handled record, then the contact
  // from the database. Only a call that passes them all is handed to the main queue.
  const QString text = replyText(reply);
  if (text.isEmpty()) return;
  const IncomingCallResponseModel model = IncomingCallResponseModel::fromJSONString(text);
  if (!model.data) return;
  const IncomingCallDataModel& data = *model.data;
  // A waiting call names its caller and type only through its room.
  const QString remote = fromWaitingList ? data.remoteAccountName.value_or(QString()) : remoteAccountName.value_or("");
  if (remote.isEmpty()) return;
  const bool video = fromWaitingList ? (data.roomInfo && data.roomInfo->callType == kVideo) : isVideoMode;
  const QString roomId = data.roomInfo && data.roomInfo->roomId ? *data.roomInfo->roomId : QString();
  // Another caller's call opens nothing (showIncomingCall says so too); its caller is not judged.
  if (!roomId.isEmpty() && !roomId.contains(remote)) return;
  // Needed for waiting calls only: a pushed call has already passed this check in
  // shouldHandleIncoming before it was fetched.
  if (fromWaitingList && !roomId.isEmpty() && checkSignalDataIsExpired(roomId, accountName)) return;
  // The older generation's rules for who may ring here.
  const ContactPtr contact = readContact(accountName, remote, true);
  // Tested before friendship, so that a blocked caller who is not a friend leaves no notice in the
  // chat.
  if (contact && contact->isBlock) {
    debug(QStringLiteral("receive Block user Call. ") + contact->accountName);
    return;
  }
  if (!contact || !contact->isFriend) {
    // Milliseconds since the epoch. A missing room or a value of 0 yields an invalid QDateTime,
    // which makes the notice use the network time.
    const qint64 startMs = data.roomInfo ? data.roomInfo->callerStartTime : 0;
    sendSomeNotYourFriendContactCallYouMessage(
        contact, startMs > 0 ? QDateTime::fromMSecsSinceEpoch(startMs) : QDateTime(), accountName);
    return;
  }
  std::weak_ptr<SignalManager> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, data, accountName, token, remote, video, contact] {
    if (const auto self = weak.lock()) self->showIncomingCall(data, accountName, token, remote, video, contact);
  });
}

void SignalManager::showIncomingCall(const IncomingCallDataModel& data, const QString& accountName,
                                     const QString& token, const QString& remoteAccountName, bool isVideoMode,
                                     const ContactPtr& currentUser) {
  // Checked before the window is made, because the engine setup below needs the list; otherwise a
  // window would open with no call behind it.
  if (!data.turnServerList) return;
  // Repeats the check on the main thread, since another call may have opened during the fetch, its
  // retries and the contact read. This one is then dropped without an alert.
  if (haveAnotherCall()) return;
  if (data.roomInfo && data.roomInfo->roomId && !data.roomInfo->roomId->contains(remoteAccountName)) return;
  // The order matters: setupCallVCClient works on the view that this call stores. If no window can
  // be made and no view is stored, both following steps find none and stop.
  setupCallWindow(false, accountName, token, remoteAccountName, isVideoMode, currentUser);
  setupCallVCClient(*data.turnServerList, data.callerSDP, data.roomInfo, data.agoraInfo);
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view) return;
  std::weak_ptr<SignalManager> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, view] {
    if (const auto self = weak.lock()) self->showCallWindow(view);
  });
}

void SignalManager::setupCallVCClient(const QList<TurnServerModel>& turnServers,
                                      const std::optional<QString>& callerSDPString,
                                      const std::optional<BVCallRoomInfo>& roomInfo,
                                      const std::optional<BVCallAgoraInfo>& agoraRoomInfo) {
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view) return;
  // Stays unset when the caller sent no description, when its text is not valid JSON, or when it
  // has no string under "sdp". The engine is set up in each of these cases, just without an offer.
  std::optional<rtc::SessionDescription> offer;
  if (callerSDPString) {
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(callerSDPString->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
      debug(QStringLiteral("incomingCall without callerSDP"));
    } else if (const QJsonValue sdp = json.object().value(QStringLiteral("sdp")); sdp.isString()) {
      // The description arrives wrapped in JSON: from {"sdp":"v=0"} the text v=0 is taken. The
      // type is fixed to Offer, as it comes from the calling side, and is not read from the JSON.
      offer = rtc::SessionDescription{rtc::SdpType::Offer, sdp.toString()};
    }
  }
  view->setupCallClient(turnServers, offer, roomInfo, agoraRoomInfo);
}

// --- close and dismissal ---

void SignalManager::bvCallViewDidDismiss(quint64 serial) {
  // A late dismissal of an earlier window must not clear the view of the call that followed it.
  if (serial != bvCallSerial_) return;
  handleCallWindowDismissed();
}

void SignalManager::handleCallWindowDismissed() {
  // The local copy keeps the view alive while its waiting rooms are read; they live in its model
  // and go with it.
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view || view->bvCallViewModel().checkAnotherCallRoomIds.isEmpty()) {
    setBVCallView(nullptr);
    return;
  }
  // Let go before the lookup is scheduled: while a view is set, haveAnotherCall would make
  // showIncomingCall refuse the very call that was waiting.
  setBVCallView(nullptr);
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return;
  const QString jwt = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
  std::weak_ptr<SignalManager> weak = weak_from_this();
  // The waiting room ids are not passed on. The lookup asks the service for the account's pending
  // call, and an empty token ends it at once in bvCallIncomingCallFromApiWithAccountName.
  platform::DispatchQueue::main()->after(kWaitingCallPause, [weak, account, jwt] {
    if (const auto self = weak.lock()) self->bvCallIncomingCallFromApiWithAccountName(account, jwt);
  });
}

void SignalManager::bvCallWindowDidClose(quint64 serial) {
  if (serial != bvCallSerial_ || !bvCallWindowOpen_) return;
  didCloseBVCallWindow();
}

void SignalManager::didCloseBVCallWindow() {
  if (!bvCallWindowOpen_) return;
  // Cleared before the engine is ended, so that a repeated close report does nothing and a
  // showCallWindow still queued does not bring the window up.
  bvCallWindowOpen_ = false;
  const std::shared_ptr<BVCallView> view = bvCallViewController_;
  if (!view) return;
  if (BVCallClient* engine = view->bvCallViewModel().callClient()) {
    // The engine tears the call down and tells the service; the view reports its dismissal.
    engine->setCallState(BVCallState::end);
    // The view stays set until it reports its dismissal, so until then a new push is treated as a
    // second caller.
    return;
  }
  // Closed before the call had an engine: nothing is left to report the dismissal, so the view
  // is let go here, on a later turn as the view itself would.
  const quint64 serial = bvCallSerial_;
  std::weak_ptr<SignalManager> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, serial] {
    if (const auto self = weak.lock()) self->bvCallViewDidDismiss(serial);
  });
}

void SignalManager::bvCallIncomingCallFromApiWithAccountName(const QString& accountName, const QString& jwt) {
  if (accountName.isEmpty() || jwt.isEmpty()) return;
  std::weak_ptr<SignalManager> weak = weak_from_this();
  incomingCallWithRetry(
      accountName, jwt, 0, kPendingCallRetries,
      [weak, accountName, jwt](const api::ReplyData& reply, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self || error) return;
        // The unset caller and the false video mode are not used as answers: the last argument
        // makes admitFetchedCall take both from the reply and check the room against the handled
        // record.
        self->admitFetchedCall(reply, accountName, jwt, std::nullopt, false, true);
      });
}

}  // namespace calls
