#pragma once
// The newer call window as the call manager drives it. The interface side (ui/calls) implements
// both classes; the manager holds no widgets. Every operation runs on the main thread.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/calls/BVCallModels.h"
#include "core/calls/TurnServerModel.h"
#include "core/rtc/RtcTypes.h"

class Contact;

namespace calls {

class BVCallViewModel;

// The view of one newer call: made with its view model, which makes the engine.
class BVCallView {
 public:
  virtual ~BVCallView() = default;
  virtual std::optional<QString> selfAccountName() const = 0;
  virtual BVCallViewModel& bvCallViewModel() = 0;
  // Makes the engine through the view model; nothing happens while the account, the token or the
  // peer is empty.
  virtual void setupCallClient(const QList<TurnServerModel>& turnServers,
                               const std::optional<rtc::SessionDescription>& callerSDP,
                               const std::optional<BVCallRoomInfo>& roomInfo,
                               const std::optional<BVCallAgoraInfo>& agoraRoomInfo) = 0;
  // The banner of another caller.
  virtual void showAnotherCallToastViewWithContact(const std::shared_ptr<Contact>& contact) = 0;
  // On a later turn: reports callDidDismiss, then closes the window.
  virtual void closeView() = 0;
};

// What the manager fills in when it makes the window.
struct BVCallViewSetup {
  QString selfAccountName;
  QString jwt;
  QString remoteAccountName;
  std::shared_ptr<Contact> currentUser;  // the peer's contact, or null
  bool isOutgoingCall = false;
  bool isVideoMode = false;
  // The view closed (closeView, a hang-up, the engine's end).
  std::function<void()> callDidDismiss;
  // The window closed, by its close button or by the view; reported once.
  std::function<void()> windowDidClose;
};

class BVCallViewHost {
 public:
  virtual ~BVCallViewHost() = default;
  // Makes the window titled "Call" and its view, not shown yet. The window lives until it closes;
  // the view as long as someone holds it (the manager, until the view reports its dismissal).
  virtual std::shared_ptr<BVCallView> createCallWindow(const BVCallViewSetup& setup) = 0;
  // Shows `view` as the content of its window, when that window is still open; false otherwise.
  virtual bool showCallWindow(const std::shared_ptr<BVCallView>& view) = 0;
  // Closes the newer call's window when one is open (windowDidClose is reported).
  virtual void closeCallWindow() = 0;
};

}  // namespace calls
