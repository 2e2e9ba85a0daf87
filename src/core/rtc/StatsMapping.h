#pragma once
// webrtcbin's standard statistics (one structure of W3C-typed entries) mapped onto the legacy
// report form the call engines read. Values the pipeline does not know are left out.
#include "core/rtc/RtcTypes.h"

#include <gst/gst.h>

namespace rtc {

// The layer's own readings of one local or remote stream.
struct StreamReadings {
  QString codecName;      // "opus", "VP8", "VP9"; empty when unknown
  int level = -1;         // audio level 0..32767, -1 unknown
  qint64 frames = -1;     // encoded (sending) or shown (receiving) video frames
  double frameRate = -1;  // frames per second since the previous reading
  int width = 0;          // sent or received frame size, 0 unknown
  int height = 0;
  qint64 latencyMs = -1;       // receiving audio: the output chain's latency
  int targetBitrate = 0;       // sending: the encoder's target, bit/s
  double encodedBitrate = -1;  // sending video: bit/s out of the encoder since the previous reading
};

struct StatsReadings {
  StreamReadings audioSend, videoSend, audioReceive, videoReceive;
  // "address:port" of the candidates this side gathered, to tell local from remote entries.
  QStringList localCandidateAddresses;
  qint64 transportBytesSent = -1;
  qint64 transportBytesReceived = -1;
};

QList<StatsReport> legacyReports(const GstStructure* stats, const StatsReadings& readings);

// "address:port" of a candidate line ("candidate:... <address> <port> typ ..."); empty when unreadable.
QString candidateAddress(const QString& candidateLine);

}  // namespace rtc
