#pragma once
// Interface-text keys, image names and log texts of the newer call window. The status keys it
// shares with the older window are in core/calls/CallTexts.h.
#include <QString>

#include "ui/foundation/Palette.h"

namespace bvcallwindow {

inline const QString kCameraTitle = QStringLiteral("btn_camera");
inline const QString kMuteTitle = QStringLiteral("btn_mute");
inline const QString kHangUpTitle = QStringLiteral("hang_up");
inline const QString kAnswerTitle = QStringLiteral("answer");
inline const QString kUnstableConnection = QStringLiteral("msg_call_unstable_connection");
inline const QString kTurnOnCameraQuestion = QStringLiteral("Do you want to turn on the camera?");
inline const QString kTurnOn = QStringLiteral("btn_turn_on");
inline const QString kClose = QStringLiteral("Close");
inline const QString kAnotherCallFormat = QStringLiteral("%@ called, you can go to listen after the call ends.");
// The name shown without a contact.
inline const QString kUnknownName = QStringLiteral("Unknow");

inline const QString kVoiceBackgroundHex = QStringLiteral(DNMR_HEX_CALL_BACKGROUND);
inline const QString kToolBarHex = QStringLiteral(DNMR_HEX_BLACK);
inline constexpr double kToolBarAlpha = 0.14;
inline const QString kToastHex = QStringLiteral(DNMR_HEX_WHITE);
inline constexpr double kToastAlpha = 0.95;

inline const QString kVoiceBackgroundImage = QStringLiteral("bv_call_voice_bg");
inline const QString kCameraVideo = QStringLiteral("icon_call_webcam-video_default");
inline const QString kCameraVideoOff = QStringLiteral("icon_call_webcam-video_active");
inline const QString kCameraPhone = QStringLiteral("icon_call_webcam-phone_default");
inline const QString kCameraPhoneDisabled = QStringLiteral("icon_call_webcam-phone_disable");
inline const QString kMic = QStringLiteral("icon_call_mic_default");
inline const QString kMicMuted = QStringLiteral("icon_call_mic_active");
inline const QString kHangUp = QStringLiteral("icon_call_hang-off");
inline const QString kAnswer = QStringLiteral("icon_call_answer");
inline const QString kToastClose = QStringLiteral("icon_sign_close");

inline const QString kDeinitLog = QStringLiteral("BVCallViewContrller deinit");

}  // namespace bvcallwindow
