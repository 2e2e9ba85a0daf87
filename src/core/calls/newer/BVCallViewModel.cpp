#include "core/calls/newer/BVCallViewModel.h"

#include <QJsonDocument>

#include "core/api/AccountSysAPI.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace calls {

namespace {

constexpr int kPollingIntervalMs = 1000;
constexpr int kBadRequest = 400;
constexpr int kCalleeCharacter = 1;
// The statuses with which the service reports a room's call over. 701 (no such room) is left
// out on purpose: the room stays waiting.
constexpr qint64 kRoomHungUp = 800;
constexpr qint64 kRoomRangOut = 850;

// A forwarder that reads the view model's output of the same name when the engine calls, so the
// window may set its outputs at any time, and does nothing once the view model is gone.
template <typename... Args>
std::function<void(Args...)> relay(BVCallViewModel* model, std::function<void(Args...)> BVCallViewModel::*output) {
  QPointer<BVCallViewModel> weak(model);
  return [weak, output](Args... args) {
    if (!weak) return;
    const std::function<void(Args...)> target = (weak.data()->*output);
    if (target) target(args...);
  };
}

}  // namespace

BVCallViewModel::BVCallViewModel() = default;

BVCallViewModel::~BVCallViewModel() {
  if (pollingAnotherCallTimer_) pollingAnotherCallTimer_->stop();
  pollingAnotherCallTimer_.reset();
  releaseCallClient();
  DLogDebug("BVCallViewModel deinit");
}

void BVCallViewModel::releaseCallClient() {
  if (callClient_) callClient_->deleteLater();
  callClient_ = nullptr;
}

void BVCallViewModel::setupCallClient(const std::optional<QString>& selfAccountName, const std::optional<QString>& jwt,
                                      const std::optional<QString>& remoteAccountName, bool isVideoMode,
                                      bool isOutgoingCall, const QList<TurnServerModel>& turnServers,
                                      const std::optional<rtc::SessionDescription>& callerSDP,
                                      const std::optional<BVCallRoomInfo>& roomInfo,
                                      const std::optional<BVCallAgoraInfo>& agoraRoomInfo) {
  DLogDebug("setupCallClient");
  auto* engine = new BVCallClient(selfAccountName, jwt, remoteAccountName, isVideoMode, isOutgoingCall, turnServers,
                                  callerSDP, roomInfo, agoraRoomInfo);
  // The engine it replaces keeps its call; it is only let go.
  releaseCallClient();
  callClient_ = engine;
  setupCallClientHandler();
}

void BVCallViewModel::setupCallClientHandler() {
  BVCallClient* engine = callClient_;
  if (!engine) return;
  engine->receiveRemoteVideoTrack = relay(this, &BVCallViewModel::receiveRemoteVideoTrack);
  engine->receiveLocalVideoCapturer = relay(this, &BVCallViewModel::receiveLocalVideoCapturer);
  engine->receiveLocalVideoTrack = relay(this, &BVCallViewModel::receiveLocalVideoTrack);
  engine->callDidHangup = relay(this, &BVCallViewModel::callDidHangup);
  engine->callStateChanged = relay(this, &BVCallViewModel::callStateChanged);
  engine->callTypeChangedToVideo = relay(this, &BVCallViewModel::callTypeChangedToVideo);
  engine->receiveCallStatsString = relay(this, &BVCallViewModel::receiveCallStatsString);
  engine->streamingLostUpdated = relay(this, &BVCallViewModel::streamingLostUpdated);
  engine->speakerEnabledChanged = relay(this, &BVCallViewModel::speakerEnabledChanged);
  engine->micEnabledChanged = relay(this, &BVCallViewModel::micEnabledChanged);
}

void BVCallViewModel::startPollingAnotherCall() {
  QPointer<BVCallViewModel> weak(this);
  platform::DispatchQueue::main()->async([weak] {
    if (!weak || weak->pollingAnotherCallTimer_) return;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(kPollingIntervalMs);
    // The timer holds the view model weakly: it is the view model's child in all but name.
    QObject::connect(timer.get(), &QTimer::timeout, weak.data(), [weak] {
      if (weak) weak->getConnectionInfo();
    });
    timer->start();
    weak->pollingAnotherCallTimer_ = std::move(timer);
  });
}

void BVCallViewModel::getConnectionInfo() {
  BVCallClient* engine = callClient_;
  if (!engine || !engine->selfAccountName || engine->selfAccountName->isEmpty()) return;
  const QString account = *engine->selfAccountName;
  const QString uuid = AccountPreferenceManager::instance().getUUIDByAccountName(account);
  if (!engine->jwt || engine->jwt->isEmpty()) return;
  if (checkAnotherCallRoomIds.isEmpty()) {
    // Stopped from inside its own tick: the timer goes on a later turn.
    if (pollingAnotherCallTimer_) {
      pollingAnotherCallTimer_->stop();
      pollingAnotherCallTimer_.release()->deleteLater();
    }
    return;
  }
  const QString roomId = checkAnotherCallRoomIds.first();
  QPointer<BVCallViewModel> weak(this);
  api::AccountSysAPI::instance().getConnectionInfo(
      account, *engine->jwt, roomId, true, 0, kCalleeCharacter, uuid,
      [weak, roomId](const api::ReplyData& data, const api::HttpResponse&,
                     const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([weak, roomId, data, error] {
          if (weak) weak->connectionInfoReplied(roomId, data, error);
        });
      });
}

void BVCallViewModel::connectionInfoReplied(const QString& roomId, const api::ReplyData& reply,
                                            const std::optional<platform::Error>& error) {
  if (!reply.isObject()) return;
  const GetConnectionInfoResponse response(reply.object());
  if (!error) return;  // the call of that room still goes on
  if (error->code != kBadRequest || !response.status) return;
  if (*response.status != kRoomHungUp && *response.status != kRoomRangOut) return;
  const qsizetype index = checkAnotherCallRoomIds.indexOf(roomId);
  if (index < 0) return;  // an earlier reply removed it
  checkAnotherCallRoomIds.removeAt(index);
  if (!checkAnotherCallRoomIds.isEmpty()) startPollingAnotherCall();
  if (hasAnotherCallChanged) hasAnotherCallChanged();
}

}  // namespace calls
