#pragma once
// One two-peer loopback call of the call benchmark, behind one face: the peer-connection layer's
// pair or the plain webrtcbin pair. Both send the same test picture and tone with the same
// encoders, caps and bit rates, and count the video frames each side receives.
#include <QString>

#include <functional>
#include <memory>

namespace callbench {

struct Rates {
  int videoBitrate = 1000000;  // bit/s
  int audioBitrate = 32000;    // bit/s
};

class BenchCall {
 public:
  virtual ~BenchCall() = default;
  // Builds both peers with their sources and tracks (untimed).
  virtual bool start(const Rates& rates, QString* error) = 0;
  // The caller makes its offer; answer and candidates follow on their own.
  virtual void offer() = 0;
  virtual bool iceConnected() const = 0;    // both sides
  virtual qint64 callerFrames() const = 0;  // received video frames, decoded and delivered
  virtual qint64 calleeFrames() const = 0;
  // Received audio bytes of (caller, callee), as each side's own counters tell.
  virtual void audioBytes(std::function<void(qint64, qint64)> done) = 0;
  virtual QString failure() const = 0;
  // Ends both peers and frees their pipelines.
  virtual void close() = 0;
};

std::unique_ptr<BenchCall> makeLayerCall();
std::unique_ptr<BenchCall> makeBareCall();

}  // namespace callbench
