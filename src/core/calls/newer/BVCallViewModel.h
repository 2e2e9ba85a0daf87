#pragma once
// Between the newer call window and its engine: makes and holds the call's engine, relays every
// engine output to the window through outputs of the same names (so the window never binds to the
// engine), and, while the call lasts, asks the service once a second about the first room of the
// other incoming calls that rang meanwhile, dropping it once the service reports that call over.
//
// Threads: the view model lives on the main thread; the engine's setup, the polling ticks and
// every change of the waiting list run there. Relayed outputs run on the engine's calling thread.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/calls/BVCallModels.h"
#include "core/calls/newer/BVCallClient.h"

namespace calls {

class BVCallViewModel : public QObject {
 public:
  BVCallViewModel();
  // Stops the polling; an engine still held is let go with deleteLater.
  ~BVCallViewModel() override;

  // --- Relayed outputs (looked up when the engine calls, so they may be set at any time) ---
  std::function<void(const rtc::CameraVideoCapturerPtr&)> receiveLocalVideoCapturer;
  std::function<void(const rtc::VideoTrackPtr&)> receiveRemoteVideoTrack;
  std::function<void(const rtc::VideoTrackPtr&)> receiveLocalVideoTrack;
  std::function<void()> callDidHangup;
  std::function<void()> callStateChanged;
  std::function<void()> callTypeChangedToVideo;
  std::function<void(const QString&)> receiveCallStatsString;
  std::function<void(bool)> streamingLostUpdated;
  std::function<void(bool)> speakerEnabledChanged;
  std::function<void(bool)> micEnabledChanged;
  // A waiting room was found over and removed (main thread).
  std::function<void()> hasAnotherCallChanged;

  // Rooms of other incoming calls still waiting, oldest first; duplicates are kept. The call
  // manager appends and reads (main thread only).
  QStringList checkAnotherCallRoomIds;

  // The engine of the call, or null.
  BVCallClient* callClient() const { return callClient_; }
  // Lets the engine go (deleteLater); the window does so once the engine reports its hang-up.
  void releaseCallClient();

  // Makes the call's engine with the arguments unchanged, replacing (and letting go) any earlier
  // one without ending its call, and binds its outputs.
  void setupCallClient(const std::optional<QString>& selfAccountName, const std::optional<QString>& jwt,
                       const std::optional<QString>& remoteAccountName, bool isVideoMode, bool isOutgoingCall,
                       const QList<TurnServerModel>& turnServers,
                       const std::optional<rtc::SessionDescription>& callerSDP,
                       const std::optional<BVCallRoomInfo>& roomInfo,
                       const std::optional<BVCallAgoraInfo>& agoraRoomInfo);
  void setupCallClientHandler();

  // Starts the 1 s polling of the waiting rooms unless it runs; any thread.
  void startPollingAnotherCall();
  // One polling step (the timer's action).
  void getConnectionInfo();

  // The polling timer, or null while none runs (read by tests).
  QTimer* pollingAnotherCallTimer() const { return pollingAnotherCallTimer_.get(); }

 private:
  void connectionInfoReplied(const QString& roomId, const api::ReplyData& reply,
                             const std::optional<platform::Error>& error);

  QPointer<BVCallClient> callClient_;
  std::unique_ptr<QTimer> pollingAnotherCallTimer_;
};

}  // namespace calls
