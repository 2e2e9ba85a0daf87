#pragma once
#include <QStringList>
#include <optional>

namespace calls {

// The audio-device lookup of a mobile build; here there is no route to pick, so every lookup
// answers none.
class AudioHelper {
 public:
  static std::optional<QStringList> bluetoothRoutes() { return std::nullopt; }
  static std::optional<QString> bluetoothAudioDevice() { return std::nullopt; }
  static std::optional<QString> builtinAudioDevice() { return std::nullopt; }
  static std::optional<QString> speakerAudioDevice() { return std::nullopt; }
  static std::optional<QString> audioDeviceFromTypes(const QStringList& /*types*/) { return std::nullopt; }
};

}  // namespace calls
