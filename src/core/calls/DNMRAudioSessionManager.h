#pragma once
// The audio-route state. Audio goes to the system's current devices; the state only records
// the speaker switch the call engines set. Bluetooth is never enabled.
#include <atomic>

namespace calls {

class DNMRAudioSessionManager {
 public:
  static DNMRAudioSessionManager& instance();

  // Logs the switch and stores it.
  void setSpeakerEnabled(bool enabled);
  bool speakerEnabled() const { return speakerEnabled_.load(); }
  bool allowSpeaker() const { return true; }
  bool canRecord() const { return true; }
  void setBluetoothEnabled(bool) {}
  bool bluetoothEnabled() const { return false; }
  void setBluetoothAvailable(bool available) { bluetoothAvailable_.store(available); }
  bool bluetoothAvailable() const { return bluetoothAvailable_.load(); }
  void audioRouteChangeListenerCallback() {}

 private:
  DNMRAudioSessionManager() = default;
  // Set by either engine from its own thread.
  std::atomic<bool> speakerEnabled_{false};
  std::atomic<bool> bluetoothAvailable_{false};
};

}  // namespace calls
