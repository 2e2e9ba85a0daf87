// The running life of one call: answer, hang-up, the end with its call record, the watchdog
// timers, the once-a-second status and streaming ticks, and the switch between the main and the
// sub peer. Every timer is a QTimer on the engine's thread with the engine as its context, so
// nothing fires once the engine is gone.
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/BVRTCUtil.h"
#include "core/calls/PhoneRecord.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"

#include <QThread>
#include <QTimer>

namespace calls {

namespace {

std::mutex& writerLock() {
  static std::mutex lock;
  return lock;
}

DNMRRTCClient::CallHistoryWriter& historyWriter() {
  static DNMRRTCClient::CallHistoryWriter writer;
  return writer;
}

// Runs `work` on the engine's thread: at once when already there, else queued behind what waits.
void onEngineThread(DNMRRTCClient* engine, std::function<void()> work) {
  if (QThread::currentThread() == engine->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(engine, std::move(work), Qt::QueuedConnection);
  }
}

QTimer* repeatingTimer(DNMRRTCClient* engine, int intervalMs, std::function<void()> tick) {
  auto* timer = new QTimer(engine);
  timer->setInterval(intervalMs);
  QObject::connect(timer, &QTimer::timeout, engine, std::move(tick));
  timer->start();
  return timer;
}

void closeTimer(QTimer*& timer) {
  if (!timer) return;
  timer->stop();
  timer->deleteLater();
  timer = nullptr;
}

int iceStateNumber(const rtc::PeerConnectionPtr& peer) {
  return peer ? static_cast<int>(peer->iceConnectionState()) : static_cast<int>(rtc::IceConnectionState::New);
}

bool peerConnected(const rtc::PeerConnectionPtr& peer) {
  return peer && peer->iceConnectionState() == rtc::IceConnectionState::Connected;
}

}  // namespace

void DNMRRTCClient::setCallHistoryWriter(CallHistoryWriter writer) {
  std::lock_guard<std::mutex> guard(writerLock());
  historyWriter() = std::move(writer);
}

int DNMRRTCClient::callHistoryStatus(int endType, int callDirect, qint64 stateAtEnd, bool ringingTimedOut) {
  const bool streamed = stateAtEnd >= DNMRRTCClientStateInCall;
  const bool outgoing = callDirect != 0;
  switch (endType) {
    case 0:
    case 1:
    case 2:
    case 3:
      return streamed ? 4 : (outgoing ? 3 : 2);
    case 4:
      if (streamed) return 4;
      if (outgoing) return ringingTimedOut ? 3 : 0;
      return 1;
    default:
      return 0;
  }
}

void DNMRRTCClient::answerCall() {
  DLogInfo("%s", __func__);
  if (callDirect != 0) return;
  openLocalMedia();
  if (sdpState == 1) {
    if (callState <= DNMRRTCClientStateConnecting) {
      setCallState(DNMRRTCClientStateInCall);
      setCallMicrophoneOpen(true);
      if (peer1Ok) {
        switchPeer(1);
      } else if (peer2Ok) {
        switchPeer(2);
      }
      if (callType == 1) {
        setVideoEnable(true);
        setSpeakerEnable(true);
      }
    }
  } else {
    setCallState(DNMRRTCClientStateConnecting);
    setCallMicrophoneOpen(false);
    setVideoEnable(false);
    offerSDPByNetworkChangeOrSocketConnect();
  }
  if (socketConnected() && isCallerJoinRoom) {
    emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), QStringLiteral("calleeAcceptCall")},
                                    {QStringLiteral("msg"), QStringLiteral("")},
                                    {QStringLiteral("uuid"), uuid},
                                    {QStringLiteral("hasAgora"), 0}},
                        QStringLiteral("msg"), false, 1);
    return;
  }
  needResendAnswer = true;
}

void DNMRRTCClient::hangupCall() {
  DLogInfo("%s", __func__);
  if (callState > DNMRRTCClientStateInCall) return;
  if (!userHanguped) startUserHangupTimer();
  userHanguped = true;
  if (socketConnected()) {
    emit_emitToSockerIO(QJsonObject(), QStringLiteral("hangup"), false, 1);
  } else {
    DLogInfo("hangup but socket not connected");
  }
  sendHangupRequest();
}

void DNMRRTCClient::sendHangupRequest() {
  // Its outcome is not looked at: the call ends by the room's answer or the hang-up timer.
  api::CallSignalCalls::instance().call_callHangupAPIWithUserId(callerName, token, roomID, callDirect == 0 ? 1 : 0,
                                                                nullptr);
}

void DNMRRTCClient::hangupBeforeWatchdogEnd() {
  if (socketConnected()) emit_emitToSockerIO(QJsonObject(), QStringLiteral("hangup"), false, 1);
  sendHangupRequest();
}

void DNMRRTCClient::endCallByType(int type) {
  DLogInfo("LOG_DNMRRTCClient: %s type:%d", __func__, type);
  const qint64 stateAtEnd = callState;
  // Only the first end is the call's end: the Socket.IO check keeps running until the owner
  // lets the engine go, and a second end would write the record again from an ended state.
  if (stateAtEnd >= DNMRRTCClientStateEndedAbnormally) return;
  if (peerConnection) {
    peerConnection->close();
    peerConnection.reset();
  }
  socketIODisconnect();
  closeStreamingLostTimer();
  closeUserHangupTimer();

  const bool timeOut = type == 1 || type == 2 || type == 3;
  const qint64 newState = timeOut ? DNMRRTCClientStateEndedAbnormally : DNMRRTCClientStateEnded;
  const int status = callHistoryStatus(type, callDirect, stateAtEnd, type == 4 && remoteRingingTimedOut);
  CallHistoryWriter writer;
  {
    std::lock_guard<std::mutex> guard(writerLock());
    writer = historyWriter();
  }
  if (writer) {
    writer(status, remoteUserId, callDirect == 0, startCallTime, signalDataKey, timeDuration, callType, callerName);
  } else {
    DLogWarn("%s no call manager: no call record was written (status %d)", __func__, status);
  }

  QPointer<DNMRRTCClient> self(this);
  if (DNMRRTCClientDelegate* d = delegate()) {
    DLogInfo("AppClient Close CallState %ld isEndTimeout %d", callState, timeOut);
    d->appClientDidClose(this, timeOut && callState >= DNMRRTCClientStateConnecting);
    // The owner lets the engine go later (deleteLater); one that deleted it here ends the steps.
    if (!self) return;
  }
  setCallState(newState);
  DLogInfo("Time Zone:%@", timezoneText(systemSecondsFromGMT()));
  DLogInfo("End RP:%@ RPL:%@ SP:%@ SPL:%@", statsBuilder.receivePackets, statsBuilder.receivePacketsLost,
           statsBuilder.sendPackets, statsBuilder.sendPacketsLost);
  savePhoneRecordToServer(stateAtEnd);
}

void DNMRRTCClient::setEnableStatusCheck(bool enable) {
  enableStatusCheck = enable;
  QPointer<DNMRRTCClient> self(this);
  onEngineThread(this, [self, enable] {
    if (!self) return;
    if (enable && !self->bitRateCheckTimer) {
      DNMRRTCClient* engine = self;
      self->bitRateCheckTimer = repeatingTimer(engine, timings().tickMs, [engine] { engine->checkStatus(); });
    } else if (!enable) {
      closeTimer(self->bitRateCheckTimer);
    }
  });
}

void DNMRRTCClient::closeBitRateCheckTimer() {
  closeTimer(bitRateCheckTimer);
}

void DNMRRTCClient::checkStatus() {
  QPointer<DNMRRTCClient> self(this);
  // Statistics answers are applied on the engine's thread, whichever thread they come on.
  if (peerConnection) {
    peerConnection->getStats([self](const QList<rtc::StatsReport>& reports) {
      if (!self) return;
      DNMRRTCClient* engine = self;
      onEngineThread(engine, [self, reports] {
        if (!self) return;
        for (const rtc::StatsReport& report : reports) self->statsBuilder.parseStatsReport(report);
        if (self->statsBuilder.audioOutputLevel.value_or(-1) == 0) self->audioOouputLevelZeroCount += 1;
        DLogDebug("TRACE StatusBuilder %@ \n%@\nLocalAddress:%@\nRemoteAddress:%@",
                  self->currentPeerNum == 2 ? QString() : QStringLiteral("inUse 1"), self->statsBuilder.statsString(),
                  self->statsBuilder.localAddress, self->statsBuilder.remoteAddress);
      });
    });
  }
  if (subPeerConnection) {
    subPeerConnection->getStats([self](const QList<rtc::StatsReport>& reports) {
      if (!self) return;
      DNMRRTCClient* engine = self;
      onEngineThread(engine, [self, reports] {
        if (!self) return;
        for (const rtc::StatsReport& report : reports) self->subStatsBuilder.parseStatsReport(report);
        DLogDebug("TRACE SubStatusBuilder %@ \n%@\nLocalAddress:%@\nRemoteAddress:%@",
                  self->currentPeerNum == 1 ? QString() : QStringLiteral("inUse 2"),
                  self->subStatsBuilder.statsString(), self->subStatsBuilder.localAddress,
                  self->subStatsBuilder.remoteAddress);
      });
    });
  }
  const ARDStatsBuilder& current = currentPeerNum == 1 ? statsBuilder : subStatsBuilder;
  DNMRRTCClientDelegate* d = delegate();
  if (!d || !d->answersStatsString()) return;
  const QString lastDelay =
      current.delaySecArray.isEmpty() ? QString() : QString::number(current.delaySecArray.constLast());
  d->appClientDidGetStatsString(
      this, platform::stringWithFormat(
                "P1 %@ \n P2 %@\n Audio R/S:%@/%@\nLocal:%@/\n%@\nRemote:%@/\n%@\nDelay %@ ms SelectPeer: %d",
                BVRTCUtil::getRTCIceConnectionStateString(iceStateNumber(peerConnection)),
                BVRTCUtil::getRTCIceConnectionStateString(iceStateNumber(subPeerConnection)),
                current.audioReceiveKBPS(), current.audioSendKBPS(), current.localAddress, current.localCandidateType(),
                current.remoteAddress, current.remoteCandidateType(), lastDelay, currentPeerNum));
}

void DNMRRTCClient::streamingTick() {
  const ARDStatsBuilder& current = currentPeerNum == 1 ? statsBuilder : subStatsBuilder;
  if (current.connRtt.toInt() >= 501) {
    rttOver300MsCount += 1;
  } else {
    rttOver300MsCount = 0;
  }
  if (current.receiveAudioBitrate() < 500) {
    streaminglostSecCount += 1;
    currentPeerLostCount += 1;
    silentTicksSinceAudio += 1;
  } else {
    streaminglostSecCount = 0;
    silentTicksSinceAudio = 0;
  }
  if (peer2Ok && subStatsBuilder.receiveAudioBitrate() < 500) peer2LostCount += 1;
  if (peer1Ok && statsBuilder.receiveAudioBitrate() < 500) peer1LostCount += 1;

  QPointer<DNMRRTCClient> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        if (DNMRRTCClientDelegate* d = self->delegate()) {
          d->appClientDidStreamRuningCheckState(self, self->streaminglostSecCount >= 3);
        }
      },
      Qt::QueuedConnection);

  if ((streaminglostSecCount >= 2 || rttOver300MsCount >= 2) && checkSwitchPeer()) {
    streaminglostSecCount = 0;
    rttOver300MsCount = 0;
  }
  if (streaminglostSecCount >= 16 || silentTicksSinceAudio >= 16) {
    DLogWarn("%s Lost Check >15", __func__);
    hangupBeforeWatchdogEnd();
    endCallByType(3);
  }
}

void DNMRRTCClient::startRemoteRingingTimeoutCheck() {
  QTimer::singleShot(timings().remoteRingingTimeoutMs, this, [this] {
    if (callState > DNMRRTCClientStateRemoteRinging) return;
    DLogWarn("%s RemoteRinging > 60", "startRemoteRingingTimeoutCheck");
    hangupBeforeWatchdogEnd();
    remoteRingingTimedOut = true;
    endCallByType(4);
  });
}

void DNMRRTCClient::startSDPConnectingTimeoutCheck() {
  QTimer::singleShot(timings().sdpConnectingTimeoutMs, this, [this] {
    if (callState > DNMRRTCClientStateConnecting) return;
    DLogWarn("%s SDPConnecting > 15", "startSDPConnectingTimeoutCheck");
    hangupBeforeWatchdogEnd();
    endCallByType(3);
  });
}

void DNMRRTCClient::startStreamingLostTimer() {
  QPointer<DNMRRTCClient> self(this);
  onEngineThread(this, [self] {
    if (!self || self->streamingCheckTimer) return;
    DNMRRTCClient* engine = self;
    self->streamingCheckTimer = repeatingTimer(engine, timings().tickMs, [engine] { engine->streamingTick(); });
  });
}

void DNMRRTCClient::closeStreamingLostTimer() {
  closeTimer(streamingCheckTimer);
}

void DNMRRTCClient::startUserHangupTimer() {
  QPointer<DNMRRTCClient> self(this);
  onEngineThread(this, [self] {
    if (!self || self->userHangupTimer) return;
    DNMRRTCClient* engine = self;
    self->userHangupTimer = repeatingTimer(engine, timings().tickMs, [engine] {
      engine->userHangupCount += 1;
      DLogInfo("hangup timer call");
      if (engine->socketConnected()) engine->emit_emitToSockerIO(QJsonObject(), QStringLiteral("hangup"), false, 1);
      if (engine->userHangupCount >= 4) {
        DLogInfo("hanup Timeout try 3 times");
        engine->endCallByType(4);
      }
    });
  });
}

void DNMRRTCClient::closeUserHangupTimer() {
  closeTimer(userHangupTimer);
}

void DNMRRTCClient::startSocketIOCheckTimer() {
  QPointer<DNMRRTCClient> self(this);
  onEngineThread(this, [self] {
    if (!self || self->socketIOCheckTimer) return;
    DNMRRTCClient* engine = self;
    self->socketIOCheckTimer = repeatingTimer(engine, timings().tickMs, [engine] {
      if (engine->socketConnected()) {
        engine->socketIOLostCount = 0;
        return;
      }
      engine->socketIOLostCount += 1;
      // An ended call has let its connection go: the check only counts then.
      if (engine->callState >= DNMRRTCClientStateEndedAbnormally) return;
      if (engine->socketIOLostCount % 10 == 0) engine->socketIOReconnect();
      if (engine->socketIOLostCount >= 61) {
        DLogWarn("socket io lost 60 seconds");
        engine->endCallByType(4);
      }
    });
  });
}

void DNMRRTCClient::closeSocketIOCheckTimer() {
  closeTimer(socketIOCheckTimer);
}

bool DNMRRTCClient::checkSwitchPeer() {
  bool switched = false;
  if (currentPeerNum == 2 && peerConnected(peerConnection)) {
    switchPeerCount += 1;
    switchPeer(1);
    switched = true;
  } else if (currentPeerNum == 1 && peerConnected(subPeerConnection)) {
    switchPeerCount += 1;
    switchPeer(2);
    switched = true;
  }
  DLogInfo("TRACe switch %@", switched ? "ok" : "false");
  return switched;
}

void DNMRRTCClient::switchPeer(int peerNum) {
  currentPeerNum = peerNum;
  DLogInfo("SwitchPeer %d", peerNum);
  setPeerAudioReceiverEnable(peerNum == 1, peerConnection);
  setPeerAudioReceiverEnable(peerNum != 1, subPeerConnection);
}

bool DNMRRTCClient::isBadCallNeedShowRating() const {
  return streaminglostSecCount >= 5 || currentPeerLostCount >= 10 || switchPeerCount >= 1;
}

void DNMRRTCClient::sendChangeRoomCallTypeRequest(int callType) {
  DLogInfo("LOG_DNMRRTCClient: %s type:%@", __func__, callType == 0 ? "Audio" : "Video");
  emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), QStringLiteral("changeCallType")},
                                  {QStringLiteral("data"),
                                   QJsonObject{{QStringLiteral("callType"),
                                                callType == 0 ? QStringLiteral("audio") : QStringLiteral("video")}}}},
                      QStringLiteral("msg"), false, 1);
}

}  // namespace calls
