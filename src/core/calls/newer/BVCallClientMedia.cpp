// The newer engine's switches (speaker, microphone, video), the outgoing ring tone, the
// statistics text and the one-time report of the connection's start.
#include <QDateTime>
#include <QStringList>
#include <cmath>

#include "core/api/AccountSysAPI.h"
#include "core/calls/DNMRAudioSessionManager.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/foundation/Log.h"

namespace calls {

void BVCallClient::setSpeakerEnable(bool enable) {
  // There is no early return for an unchanged value, unlike the microphone: the audio session
  // manager is a shared instance, and each call sets it again.
  speakerEnable_ = enable;
  DNMRAudioSessionManager::instance().setSpeakerEnabled(enable);
  if (speakerEnabledChanged) speakerEnabledChanged(enable);
}

void BVCallClient::setMicEnable(bool enable) {
  // Keeps micEnabledChanged to real changes. A value set while there is no controller is kept in
  // micEnable_ and applied when ICE connects.
  if (enable == micEnable_) return;
  micEnable_ = enable;
  if (peerController) peerController->setPeerAudioSenderEnable(enable);
  if (micEnabledChanged) micEnabledChanged(enable);
}

// Switching video off stops the capture and leaves the speaker alone; switching it on also turns
// the speaker on. Without a controller, off just stores the flag, while on still switches the
// speaker.
void BVCallClient::setIsVideoMode(bool video) {
  isVideoMode_ = video;
  if (peerController) {
    peerController->isVideoEnable = video;
    if (!video) {
      peerController->isVideoCapturing = false;
      if (peerController->videoCapturer) peerController->videoCapturer->stopCapture();
      return;
    }
  } else if (!video) {
    return;
  }
  setSpeakerEnable(true);
  if (peerController) peerController->startCapture();
}

void BVCallClient::changeToVideoCall() {
  // This only tells the service. The engine's own flag stays as it is, and the empty completion
  // means the reply is not looked at.
  if (!selfAccountName || !jwt || !roomId) return;
  api::AccountSysAPI::instance().changeToVideoCall(*selfAccountName, *jwt, *roomId, character(), {});
}

void BVCallClient::playOutgoingRingTone() {
  const BVCallRingToneMaker maker = bvCallRingToneMaker();
  if (!maker) return;
  QString error;
  std::unique_ptr<BVCallRingTone> player = maker(QStringLiteral("r_ring"), QStringLiteral("wav"), &error);
  if (!player) {
    if (!error.isEmpty()) DLogDebug("audioPlayer error: %@", error);
    return;
  }
  audioPlayer = std::move(player);
  // The tone starts only while the call still rings: a state change in the first half second
  // would otherwise leave it playing.
  later(timings().ringStartDelayMs, [](BVCallClient& engine) {
    if (!engine.audioPlayer || engine.callState_ != BVCallState::ringing) return;
    engine.audioPlayer->setNumberOfLoops(-1);
    if (engine.audioPlayer->prepareToPlay())
      engine.audioPlayer->play();
    else
      DLogDebug("audioPlayer prepareToPlay failed");
  });
}

void BVCallClient::stopOutgoingRingTone() {
  // A tone still waiting for its delayed start is not playing yet, so nothing happens here; the
  // state test in that delayed step keeps it silent.
  if (audioPlayer && audioPlayer->isPlaying()) audioPlayer->stop();
}

QString BVCallClient::getStatsString() {
  QString text;
  // Before switchPeer has chosen the normal peer the text stays empty, and the empty string is
  // what the output receives.
  if (currentPeer == BVCallPeer::normal) {
    const ARDStatsBuilder* stats = peerController ? &peerController->statsBuilder : nullptr;
    // stats is null exactly when the controller is, and the controller is tested first, so the
    // pointer is not followed when null.
    const bool audio = peerController && peerController->peerReady() && stats->receiveAudioBitrate() > 0;
    QString audioPart, localPart, remotePart, delayPart, rttPart;
    if (stats) {
      // A value the builder has not seen yet is empty, and so is its part.
      const auto joined = [](std::initializer_list<QString> parts, const QString& separator) {
        // One missing value blanks the whole part: "12" and "" give "" rather than "12 / ".
        for (const QString& part : parts)
          if (part.isEmpty()) return QString();
        return QStringList(parts).join(separator);
      };
      audioPart = joined({stats->audioReceiveKBPS(), stats->audioSendKBPS()}, QStringLiteral(" / "));
      localPart =
          joined({stats->localAddress, stats->localCandidateType(), stats->localAudioCodec()}, QStringLiteral(" - "));
      remotePart = joined({stats->remoteAddress, stats->remoteCandidateType(), stats->remoteAudioCodec()},
                          QStringLiteral(" - "));
      if (!stats->delaySecArray.isEmpty()) delayPart = QString::number(stats->delaySecArray.last());
      rttPart = stats->connRtt;
    }
    // No outside vendor is named: its field never carried news.
    text = QStringLiteral("Current Peer: RTC\n RTC: ") + (audio ? QStringLiteral("H") : QStringLiteral("E")) +
           QStringLiteral("\n Audio R/S: ") + audioPart + QStringLiteral("\n Local: ") + localPart +
           QStringLiteral("\n Remote: ") + remotePart + QStringLiteral("\n Delay: ") + delayPart +
           QStringLiteral("\n rtt:") + rttPart;
  }
  printLog({QStringLiteral("getStatsString()"), text});
  return text;
}

void BVCallClient::recordStartTimeToServer() {
  // A stamp of 0 means the start has been reported. A stamp that is absent is a different case: it
  // passes this test and is reported with 0 elapsed seconds.
  if (connectedTimeStamp && *connectedTimeStamp == 0) return;
  if (isRecordingStartTime) return;
  printLog({QStringLiteral("recordStartTimeToServer ") +
            (connectedTimeStamp ? QString::number(*connectedTimeStamp, 'f', 3) : QStringLiteral("nil"))});
  // Returning before isRecordingStartTime is set lets the next tick try again once the room info
  // is there.
  if (!selfAccountName || !jwt || !roomInfo || !roomInfo->roomId) return;
  // Whole seconds since the connection, cut rather than rounded: connected at 1000.2 and reported
  // at 1003.9 gives 3.
  const qint64 elapsed =
      connectedTimeStamp
          ? static_cast<qint64>(std::trunc(QDateTime::currentMSecsSinceEpoch() / 1000.0 - *connectedTimeStamp))
          : 0;
  // Set before sending, because the check timer calls again on its next tick and a reply may take
  // longer than that; otherwise the same start would be sent twice.
  isRecordingStartTime = true;
  api::AccountSysAPI::instance().recordPhoneStartTime(
      *selfAccountName, *jwt, *roomInfo->roomId, elapsed,
      onEngine([](BVCallClient& engine, const api::ReplyData& reply, const api::HttpResponse&,
                  const std::optional<platform::Error>& error) {
        if (error || !reply.isObject()) return;
        const QJsonValue status = reply.object().value(QStringLiteral("status"));
        // Only a numeric status of 1 counts as recorded. The 0 written then stops later calls at
        // the first test above.
        if (status.isDouble() && status.toDouble() == 1) {
          engine.connectedTimeStamp = 0.0;
          engine.isRecordingStartTime = false;
        }
      }));
}

}  // namespace calls
