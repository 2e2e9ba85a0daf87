#pragma once
// The figures of one peer connection, collected from its statistics reports in the legacy form:
// rates, codecs, candidate types, packet counts and the audio playout delay samples. Fed and read
// on the connection owner's thread (the layer delivers statistics there). A text figure no report
// has filled is a null QString.
#include <QList>
#include <QString>
#include <optional>

#include "core/calls/ARDBitrateTracker.h"
#include "core/rtc/RtcTypes.h"

namespace calls {

class ARDStatsBuilder {
 public:
  explicit ARDStatsBuilder(MediaClock clock = systemMediaClock());

  // The one entry for reports: hand it every report of a statistics answer, in order.
  void parseStatsReport(const rtc::StatsReport& report);

  // The multi-line statistics text, for the log only.
  QString statsString() const;

  // Average quantizer over the frames encoded since the previous "framesEncoded"; 0 without any.
  int calculateAvgQP() const;

  QString audioReceiveKBPS() const { return audioRecvBitrateTracker.bitrateString(); }
  QString audioSendKBPS() const { return audioSendBitrateTracker.bitrateString(); }
  QString localCandidateType() const { return localCandType; }
  QString remoteCandidateType() const { return remoteCandType; }
  QString localAudioCodec() const { return audioSendCodec; }
  QString remoteAudioCodec() const { return audioRecvCodec; }
  QString rtpType() const { return transportType; }
  double receiveAudioBitrate() const { return audioRecvBitrateTracker.bitrate(); }
  double sendAudioBitrate() const { return audioSendBitrateTracker.bitrate(); }

  // The delay figures of `delaySecArray`, computed on every read; 0 without samples.
  double avgDelay() const;  // the mean in single precision
  int maxDelay() const;
  int minDelay() const;
  double stdDelay() const;     // population standard deviation
  int overDelayCount() const;  // samples of 501 ms or more

  static std::optional<double> meanOf(const QList<qint64>& values);
  static std::optional<double> standardDeviationOf(const QList<qint64>& values);

  QString connRecvBitrate, connSendBitrate, localCandType, remoteCandType, transportType;
  QString actualEncBitrate, availableRecvBw, availableSendBw, targetEncBitrate;
  QString videoEncodeMs, videoInputFps, videoInputHeight, videoInputWidth, videoSendCodec, videoSendBitrate,
      videoSendFps, videoSendHeight, videoSendWidth;
  int videoQPSum = 0;
  int framesEncoded = 0;
  int oldVideoQPSum = 0;
  int oldFramesEncoded = 0;
  QString videoDecodeMs, videoDecodedFps, videoOutputFps, videoRecvBitrate, videoRecvFps, videoRecvHeight,
      videoRecvWidth;
  QString audioSendBitrate, audioSendCodec, audioCurrentDelay, audioExpandRate, audioRecvBitrate, audioRecvCodec;

  QString sendPackets, receivePackets, connRtt, sendPacketsLost, receivePacketsLost;
  QString localAddress, remoteAddress;
  std::optional<qint64> audioOutputLevel, sendJitter, receiveJitter;
  QList<qint64> delaySecArray;  // milliseconds, one per audio receiving report

  ARDBitrateTracker audioRecvBitrateTracker, audioSendBitrateTracker, connRecvBitrateTracker, connSendBitrateTracker,
      videoRecvBitrateTracker, videoSendBitrateTracker;

 private:
  void parseBweStatsReport(const rtc::StatsReport& report);
  void parseConnectionStatsReport(const rtc::StatsReport& report);
  void parseSendSsrcStatsReport(const rtc::StatsReport& report);
  void parseRecvSsrcStatsReport(const rtc::StatsReport& report);
  void updateBweStatOfKey(const QString& key, const QString& value);
  void updateConnectionStatOfKey(const QString& key, const QString& value);
  void updateAudioSendStatOfKey(const QString& key, const QString& value);
  void updateVideoSendStatOfKey(const QString& key, const QString& value);
  void updateAudioRecvStatOfKey(const QString& key, const QString& value);
  void updateVideoRecvStatOfKey(const QString& key, const QString& value);
  void updateDelaySec(const QString& value);

  // The process's CPU use in percent since the previous statistics text; −1 when unreadable.
  long cpuUsagePercent() const;
  mutable double lastCpuSeconds_ = -1;
  mutable double lastWallSeconds_ = -1;
};

}  // namespace calls
