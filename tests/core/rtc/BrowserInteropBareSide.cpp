/*
 * Adapts BareWebrtcPeer to the LocalSide face, so the browser test can drive it like any other
 * side. Calls go straight down to the peer and its signals come straight back up, with only
 * argument order and candidate shape changed on the way.
 */
#include "BareWebrtcPeer.h"
#include "BrowserInteropSides.h"

namespace browserinterop {
namespace {

class BareSide : public LocalSide {
 public:
  BareSide() {
    connect(&peer_, &browserpeer::BareWebrtcPeer::localDescription, this, &LocalSide::localDescription);
    // The peer reports no mid, so an empty one goes out and the index alone places the candidate.
    connect(&peer_, &browserpeer::BareWebrtcPeer::iceCandidate, this,
            [this](int index, const QString& candidate) { Q_EMIT iceCandidate(candidate, QString(), index); });
    connect(&peer_, &browserpeer::BareWebrtcPeer::failed, this, &LocalSide::failed);
  }
  bool start(QString* error) override { return peer_.start(error); }
  void createOffer() override { peer_.createOffer(); }
  void setRemoteDescription(const QString& type, const QString& sdp) override { peer_.setRemoteDescription(type, sdp); }
  // The mid is dropped here: the peer places a candidate by its index.
  void addIceCandidate(const QString& candidate, const QString&, int sdpMLineIndex) override {
    peer_.addIceCandidate(sdpMLineIndex, candidate);
  }
  Received received() const override {
    const browserpeer::ReceivedTotals totals = peer_.received();
    return {totals.audioBytes, totals.videoBytes, totals.videoFrames};
  }

 private:
  browserpeer::BareWebrtcPeer peer_;
};

}  // namespace

std::unique_ptr<LocalSide> makeBareSide() {
  return std::make_unique<BareSide>();
}

}  // namespace browserinterop
