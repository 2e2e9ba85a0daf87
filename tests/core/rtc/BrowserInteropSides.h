#pragma once
// Our end of a call with the browser, behind one face: the plain webrtcbin pipeline (which
// proves the harness by itself) or the peer-connection layer. Both send the test picture and
// tone and count what arrives.
#include <QObject>
#include <QString>

#include <memory>

namespace browserinterop {

struct Received {
  qint64 audioBytes = 0;
  qint64 videoBytes = 0;
  qint64 videoFrames = 0;  // frames shown to our video sink
};

class LocalSide : public QObject {
  Q_OBJECT
 public:
  ~LocalSide() override = default;
  virtual bool start(QString* error) = 0;
  virtual void createOffer() = 0;
  // An offer is answered at once.
  virtual void setRemoteDescription(const QString& type, const QString& sdp) = 0;
  virtual void addIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex) = 0;
  // The newest totals (the layer's from its last statistics).
  virtual Received received() const = 0;

 Q_SIGNALS:
  void localDescription(const QString& type, const QString& sdp);
  void iceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex);
  void failed(const QString& reason);
};

std::unique_ptr<LocalSide> makeBareSide();
std::unique_ptr<LocalSide> makeLayerSide();

}  // namespace browserinterop
