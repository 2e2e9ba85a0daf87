#pragma once
// The conference room's texts: deployment settings, option keys and log lines.
#include <QString>
#include <QStringList>

namespace conference {

// Deployment settings: the key the conference server checks tokens with, and the picture a
// member without a photo shows in the room.
extern const QString kSigningKeySetting;
extern const QString kDefaultAvatarSetting;

// Option keys the room's client reads.
extern const QString kOptionKeyAudioOnly;
extern const QString kOptionKeySpeakerEnable;

// Log lines. The room address is logged without its token.
inline constexpr char kLogChromeFailed[] = "ConferenceCall chromeURL:%@, error:%@";
inline constexpr char kLogRoomURL[] = "ConferenceCall URL:%@";
inline constexpr char kLogJwtError[] = "JWT encode error:%@";
inline constexpr char kLogDefaultHandlerFailed[] = "ConferenceCall the default handler did not open %@";

// The Google Chrome application: its desktop entries (the package's, then the Flatpak's) and its
// programs on PATH.
inline const QStringList kChromeDesktopEntries = {QStringLiteral("google-chrome.desktop"),
                                                  QStringLiteral("com.google.Chrome.desktop")};
inline const QStringList kChromePrograms = {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome")};

}  // namespace conference
