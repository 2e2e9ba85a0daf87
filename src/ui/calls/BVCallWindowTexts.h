#pragma once
// Interface-text keys, image names and log texts of the newer call window. The status keys it
// shares with the older window are in core/calls/CallTexts.h.
#include <QString>

#include "ui/foundation/Palette.h"

namespace bvcallwindow {

extern const QString kCameraTitle;
extern const QString kMuteTitle;
extern const QString kHangUpTitle;
extern const QString kAnswerTitle;
extern const QString kUnstableConnection;
extern const QString kTurnOnCameraQuestion;
extern const QString kTurnOn;
extern const QString kClose;
extern const QString kAnotherCallFormat;
// The name shown without a contact.
extern const QString kUnknownName;

extern const QString kVoiceBackgroundHex;
extern const QString kToolBarHex;
inline constexpr double kToolBarAlpha = 0.14;
extern const QString kToastHex;
inline constexpr double kToastAlpha = 0.95;

extern const QString kVoiceBackgroundImage;
extern const QString kCameraVideo;
extern const QString kCameraVideoOff;
extern const QString kCameraPhone;
extern const QString kCameraPhoneDisabled;
extern const QString kMic;
extern const QString kMicMuted;
extern const QString kHangUp;
extern const QString kAnswer;
extern const QString kToastClose;

extern const QString kDeinitLog;

}  // namespace bvcallwindow
