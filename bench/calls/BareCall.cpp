// Two plain webrtcbin pipelines wired to each other in one process.
#include <QMetaObject>

#include "BareWebrtcPeer.h"
#include "BenchCall.h"

namespace callbench {
namespace {

// Each peer's signals drive the other's methods directly, with no signalling channel between them;
// offer() sets off the exchange and the wiring carries it on. The pointers are empty before
// start() and after close(), and the readers dereference them unchecked, so they may be called
// only in between.
class BareCall : public BenchCall {
 public:
  bool start(const Rates& rates, QString* error) override {
    browserpeer::MediaSettings settings;
    settings.videoBitrate = rates.videoBitrate;
    settings.audioBitrate = rates.audioBitrate;
    caller_ = std::make_unique<browserpeer::BareWebrtcPeer>(settings);
    callee_ = std::make_unique<browserpeer::BareWebrtcPeer>(settings);
    // Wired before either peer starts, so a signal raised during start() already has its receiver.
    wire(*caller_, *callee_);
    wire(*callee_, *caller_);
    return caller_->start(error) && callee_->start(error);
  }
  void offer() override { caller_->createOffer(); }
  bool iceConnected() const override { return connected(*caller_) && connected(*callee_); }
  qint64 callerFrames() const override { return caller_->received().videoFrames; }
  qint64 calleeFrames() const override { return callee_->received().videoFrames; }
  void audioBytes(std::function<void(qint64, qint64)> done) override {
    done(caller_->received().audioBytes, callee_->received().audioBytes);
  }
  QString failure() const override { return failure_; }
  void close() override {
    // The checks let close() follow an earlier close() or a call that never started.
    if (caller_) caller_->stop();
    if (callee_) callee_->stop();
    caller_.reset();
    callee_.reset();
  }

 private:
  static bool connected(const browserpeer::BareWebrtcPeer& peer) {
    const int state = peer.iceConnectionState();
    return state == 2 || state == 3;  // connected, completed
  }
  // Joins one direction only, hence the two calls in start(). With `to` as the context object, Qt
  // drops the connection once that peer is destroyed, so the captured reference is not used after
  // it.
  void wire(browserpeer::BareWebrtcPeer& from, browserpeer::BareWebrtcPeer& to) {
    QObject::connect(&from, &browserpeer::BareWebrtcPeer::localDescription, &to,
                     [&to](const QString& type, const QString& sdp) { to.setRemoteDescription(type, sdp); });
    QObject::connect(&from, &browserpeer::BareWebrtcPeer::iceCandidate, &to,
                     [&to](int index, const QString& candidate) { to.addIceCandidate(index, candidate); });
    QObject::connect(&from, &browserpeer::BareWebrtcPeer::failed, &from,
                     [this](const QString& reason) { failure_ = reason; });
  }

  std::unique_ptr<browserpeer::BareWebrtcPeer> caller_;
  std::unique_ptr<browserpeer::BareWebrtcPeer> callee_;
  QString failure_;
};

}  // namespace

std::unique_ptr<BenchCall> makeBareCall() {
  return std::make_unique<BareCall>();
}

}  // namespace callbench
