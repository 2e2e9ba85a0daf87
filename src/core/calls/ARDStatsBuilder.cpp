#include "core/calls/ARDStatsBuilder.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "core/api/calls/CallSignalCalls.h"
#include "platform/Format.h"

namespace calls {

namespace {

// A value text read as a whole number the way the reports' texts are read everywhere.
qint64 integerOf(const QString& value) {
  return api::CallSignalCalls::longLongValue(QVariant(value));
}

QString rateTextOf(const QString& value) {
  return ARDBitrateTracker::bitrateStringForBitrate(value.trimmed().toDouble());
}

double secondsOf(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return -1;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

ARDStatsBuilder::ARDStatsBuilder(MediaClock clock)
    : audioRecvBitrateTracker(clock),
      audioSendBitrateTracker(clock),
      connRecvBitrateTracker(clock),
      connSendBitrateTracker(clock),
      videoRecvBitrateTracker(clock),
      videoSendBitrateTracker(clock),
      lastCpuSeconds_(secondsOf(CLOCK_PROCESS_CPUTIME_ID)),
      lastWallSeconds_(secondsOf(CLOCK_MONOTONIC)) {}

void ARDStatsBuilder::parseStatsReport(const rtc::StatsReport& report) {
  if (report.type == QLatin1String("ssrc") && report.reportId.contains(QLatin1String("ssrc"))) {
    if (report.reportId.contains(QLatin1String("send"))) parseSendSsrcStatsReport(report);
    if (report.reportId.contains(QLatin1String("recv"))) parseRecvSsrcStatsReport(report);
  } else if (report.type == QLatin1String("VideoBwe")) {
    parseBweStatsReport(report);
  } else if (report.type == QLatin1String("googCandidatePair")) {
    if (report.values.value(QStringLiteral("googActiveConnection")) == QLatin1String("true"))
      parseConnectionStatsReport(report);
  }
}

void ARDStatsBuilder::parseBweStatsReport(const rtc::StatsReport& report) {
  for (auto it = report.values.cbegin(); it != report.values.cend(); ++it) updateBweStatOfKey(it.key(), it.value());
}

void ARDStatsBuilder::parseConnectionStatsReport(const rtc::StatsReport& report) {
  for (auto it = report.values.cbegin(); it != report.values.cend(); ++it)
    updateConnectionStatOfKey(it.key(), it.value());
}

void ARDStatsBuilder::parseSendSsrcStatsReport(const rtc::StatsReport& report) {
  const bool video = report.values.contains(QStringLiteral("googFrameRateSent"));
  if (!video && !report.values.contains(QStringLiteral("audioInputLevel"))) return;
  for (auto it = report.values.cbegin(); it != report.values.cend(); ++it) {
    if (video)
      updateVideoSendStatOfKey(it.key(), it.value());
    else
      updateAudioSendStatOfKey(it.key(), it.value());
  }
}

void ARDStatsBuilder::parseRecvSsrcStatsReport(const rtc::StatsReport& report) {
  const bool video = report.values.contains(QStringLiteral("googFrameWidthReceived"));
  if (!video && !report.values.contains(QStringLiteral("audioOutputLevel"))) return;
  for (auto it = report.values.cbegin(); it != report.values.cend(); ++it) {
    if (video)
      updateVideoRecvStatOfKey(it.key(), it.value());
    else
      updateAudioRecvStatOfKey(it.key(), it.value());
  }
}

void ARDStatsBuilder::updateBweStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googAvailableSendBandwidth"))
    availableSendBw = rateTextOf(value);
  else if (key == QLatin1String("googAvailableReceiveBandwidth"))
    availableRecvBw = rateTextOf(value);
  else if (key == QLatin1String("googActualEncBitrate"))
    actualEncBitrate = rateTextOf(value);
  else if (key == QLatin1String("googTargetEncBitrate"))
    targetEncBitrate = rateTextOf(value);
}

void ARDStatsBuilder::updateConnectionStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googRtt")) {
    connRtt = value;
  } else if (key == QLatin1String("googLocalCandidateType")) {
    localCandType = value;
  } else if (key == QLatin1String("googRemoteCandidateType")) {
    remoteCandType = value;
  } else if (key == QLatin1String("googTransportType")) {
    transportType = value;
  } else if (key == QLatin1String("bytesReceived")) {
    connRecvBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    connRecvBitrate = connRecvBitrateTracker.bitrateString();
  } else if (key == QLatin1String("bytesSent")) {
    connSendBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    connSendBitrate = connSendBitrateTracker.bitrateString();
  } else if (key == QLatin1String("googRemoteAddress")) {
    remoteAddress = value;
  } else if (key == QLatin1String("googLocalAddress")) {
    localAddress = value;
  }
}

void ARDStatsBuilder::updateAudioSendStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googCodecName")) {
    audioSendCodec = value;
  } else if (key == QLatin1String("bytesSent")) {
    audioSendBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    audioSendBitrate = audioSendBitrateTracker.bitrateString();
  } else if (key == QLatin1String("packetsLost")) {
    sendPacketsLost = value;
  } else if (key == QLatin1String("packetsSent")) {
    sendPackets = value;
  } else if (key == QLatin1String("googJitterReceived")) {
    sendJitter = integerOf(value);
  }
}

void ARDStatsBuilder::updateVideoSendStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googCodecName")) {
    videoSendCodec = value;
  } else if (key == QLatin1String("googFrameHeightInput")) {
    videoInputHeight = value;
  } else if (key == QLatin1String("googFrameWidthInput")) {
    videoInputWidth = value;
  } else if (key == QLatin1String("googFrameRateInput")) {
    videoInputFps = value;
  } else if (key == QLatin1String("googFrameHeightSent")) {
    videoSendHeight = value;
  } else if (key == QLatin1String("googFrameWidthSent")) {
    videoSendWidth = value;
  } else if (key == QLatin1String("googFrameRateSent")) {
    videoSendFps = value;
  } else if (key == QLatin1String("googAvgEncodeMs")) {
    videoEncodeMs = value;
  } else if (key == QLatin1String("bytesSent")) {
    videoSendBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    videoSendBitrate = videoSendBitrateTracker.bitrateString();
  } else if (key == QLatin1String("qpSum")) {
    oldVideoQPSum = videoQPSum;
    videoQPSum = static_cast<int>(integerOf(value));
  } else if (key == QLatin1String("framesEncoded")) {
    oldFramesEncoded = framesEncoded;
    framesEncoded = static_cast<int>(integerOf(value));
  }
}

void ARDStatsBuilder::updateAudioRecvStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googCodecName")) {
    audioRecvCodec = value;
  } else if (key == QLatin1String("bytesReceived")) {
    audioRecvBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    audioRecvBitrate = audioRecvBitrateTracker.bitrateString();
  } else if (key == QLatin1String("googSpeechExpandRate")) {
    audioExpandRate = value;
  } else if (key == QLatin1String("googCurrentDelayMs")) {
    audioCurrentDelay = value;
    updateDelaySec(value);
  } else if (key == QLatin1String("packetsLost")) {
    receivePacketsLost = value;
  } else if (key == QLatin1String("packetsReceived")) {
    receivePackets = value;
  } else if (key == QLatin1String("audioOutputLevel")) {
    audioOutputLevel = integerOf(value);
  } else if (key == QLatin1String("googJitterReceived")) {
    receiveJitter = integerOf(value);
  }
}

void ARDStatsBuilder::updateVideoRecvStatOfKey(const QString& key, const QString& value) {
  if (key == QLatin1String("googFrameHeightReceived")) {
    videoRecvHeight = value;
  } else if (key == QLatin1String("googFrameWidthReceived")) {
    videoRecvWidth = value;
  } else if (key == QLatin1String("googFrameRateReceived")) {
    videoRecvFps = value;
  } else if (key == QLatin1String("googFrameRateDecoded")) {
    videoDecodedFps = value;
  } else if (key == QLatin1String("googFrameRateOutput")) {
    videoOutputFps = value;
  } else if (key == QLatin1String("googDecodeMs")) {
    videoDecodeMs = value;
  } else if (key == QLatin1String("bytesReceived")) {
    videoRecvBitrateTracker.updateBitrateWithCurrentByteCount(integerOf(value));
    videoRecvBitrate = videoRecvBitrateTracker.bitrateString();
  }
}

void ARDStatsBuilder::updateDelaySec(const QString& value) {
  delaySecArray.append(integerOf(value));
}

std::optional<double> ARDStatsBuilder::meanOf(const QList<qint64>& values) {
  if (values.isEmpty()) return std::nullopt;
  double sum = 0;
  for (qint64 v : values) sum += static_cast<double>(v);
  return sum / static_cast<double>(values.size());
}

std::optional<double> ARDStatsBuilder::standardDeviationOf(const QList<qint64>& values) {
  const std::optional<double> mean = meanOf(values);
  if (!mean) return std::nullopt;
  double squares = 0;
  for (qint64 v : values) squares += (static_cast<double>(v) - *mean) * (static_cast<double>(v) - *mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

double ARDStatsBuilder::avgDelay() const {
  return static_cast<double>(static_cast<float>(meanOf(delaySecArray).value_or(0)));
}

int ARDStatsBuilder::maxDelay() const {
  return delaySecArray.isEmpty() ? 0
                                 : static_cast<int>(*std::max_element(delaySecArray.cbegin(), delaySecArray.cend()));
}

int ARDStatsBuilder::minDelay() const {
  return delaySecArray.isEmpty() ? 0
                                 : static_cast<int>(*std::min_element(delaySecArray.cbegin(), delaySecArray.cend()));
}

double ARDStatsBuilder::stdDelay() const {
  return standardDeviationOf(delaySecArray).value_or(0);
}

int ARDStatsBuilder::overDelayCount() const {
  return static_cast<int>(
      std::count_if(delaySecArray.cbegin(), delaySecArray.cend(), [](qint64 v) { return v >= 501; }));
}

int ARDStatsBuilder::calculateAvgQP() const {
  if (framesEncoded == oldFramesEncoded) return 0;
  return (videoQPSum - oldVideoQPSum) / (framesEncoded - oldFramesEncoded);
}

long ARDStatsBuilder::cpuUsagePercent() const {
  const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
  const double wall = secondsOf(CLOCK_MONOTONIC);
  if (cpu < 0 || wall < 0 || lastCpuSeconds_ < 0 || wall <= lastWallSeconds_) return -1;
  const long percent = std::lround((cpu - lastCpuSeconds_) / (wall - lastWallSeconds_) * 100.0);
  lastCpuSeconds_ = cpu;
  lastWallSeconds_ = wall;
  return percent;
}

QString ARDStatsBuilder::statsString() const {
  const auto optionalText = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : QString(); };
  QString text = platform::stringWithFormat("(cpu)%ld%%\n", cpuUsagePercent());
  text += platform::stringWithFormat("CN %@ms | %@->%@/%@ | (s)%@ | (r)%@\n", connRtt, localCandType, remoteCandType,
                                     transportType, connSendBitrate, connRecvBitrate);
  text += platform::stringWithFormat(
      "VS (input) %@x%@@%@fps | (sent) %@x%@@%@fps\nVS (enc) %@/%@ | (sent) %@/%@ | %@ms | %@\n"
      "AvgQP (past %d encoded frames) = %d\n ",
      videoInputWidth, videoInputHeight, videoInputFps, videoSendWidth, videoSendHeight, videoSendFps, actualEncBitrate,
      targetEncBitrate, videoSendBitrate, availableSendBw, videoEncodeMs, videoSendCodec,
      framesEncoded - oldFramesEncoded, calculateAvgQP());
  text += platform::stringWithFormat("VR (recv) %@x%@@%@fps | (decoded)%@ | (output)%@fps | %@/%@ | %@ms\n",
                                     videoRecvWidth, videoRecvHeight, videoRecvFps, videoDecodedFps, videoOutputFps,
                                     videoRecvBitrate, availableRecvBw, videoDecodeMs);
  text += platform::stringWithFormat("AS %@ | %@\n", audioSendBitrate, audioSendCodec);
  text += platform::stringWithFormat("AR %@ | %@ | %@ms | (expandrate)%@\n", audioRecvBitrate, audioRecvCodec,
                                     audioCurrentDelay, audioExpandRate);
  text += platform::stringWithFormat("RP:%@ RPL:%@ SP:%@ SPL:%@\n", receivePackets, receivePacketsLost, sendPackets,
                                     sendPacketsLost);
  text += platform::stringWithFormat("AudioOutputLevel:%@", optionalText(audioOutputLevel));
  return text;
}

}  // namespace calls
