// The texts of BVCallWindowTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/calls/BVCallWindowTexts.h"

namespace bvcallwindow {

// Priority 101 makes these strings ready before namespace-scope objects of the same binary that
// have no priority, whichever source file those stand in, so such an object may copy a text while
// it is being built. Between two files that both use 101 the order depends on linking, so nothing
// at that priority elsewhere may rely on them.
[[gnu::init_priority(101)]] const QString kCameraTitle = QStringLiteral("btn_camera");
[[gnu::init_priority(101)]] const QString kMuteTitle = QStringLiteral("btn_mute");
[[gnu::init_priority(101)]] const QString kHangUpTitle = QStringLiteral("hang_up");
[[gnu::init_priority(101)]] const QString kAnswerTitle = QStringLiteral("answer");
[[gnu::init_priority(101)]] const QString kUnstableConnection = QStringLiteral("msg_call_unstable_connection");
[[gnu::init_priority(101)]] const QString kTurnOnCameraQuestion = QStringLiteral("Do you want to turn on the camera?");
[[gnu::init_priority(101)]] const QString kTurnOn = QStringLiteral("btn_turn_on");
[[gnu::init_priority(101)]] const QString kClose = QStringLiteral("Close");
// QString::arg() fills numbered marks such as %1 and leaves %@ as it is, so the code that puts in
// the name has to replace this mark itself.
[[gnu::init_priority(101)]] const QString kAnotherCallFormat =
    QStringLiteral("%@ called, you can go to listen after the call ends.");
[[gnu::init_priority(101)]] const QString kUnknownName = QStringLiteral("Unknow");
[[gnu::init_priority(101)]] const QString kVoiceBackgroundImage = QStringLiteral("bv_call_voice_bg");
[[gnu::init_priority(101)]] const QString kCameraVideo = QStringLiteral("icon_call_webcam-video_default");
// The _active suffix belongs to the switched-off look here, as it does for kMicMuted below.
[[gnu::init_priority(101)]] const QString kCameraVideoOff = QStringLiteral("icon_call_webcam-video_active");
[[gnu::init_priority(101)]] const QString kCameraPhone = QStringLiteral("icon_call_webcam-phone_default");
[[gnu::init_priority(101)]] const QString kCameraPhoneDisabled = QStringLiteral("icon_call_webcam-phone_disable");
[[gnu::init_priority(101)]] const QString kMic = QStringLiteral("icon_call_mic_default");
[[gnu::init_priority(101)]] const QString kMicMuted = QStringLiteral("icon_call_mic_active");
[[gnu::init_priority(101)]] const QString kHangUp = QStringLiteral("icon_call_hang-off");
[[gnu::init_priority(101)]] const QString kAnswer = QStringLiteral("icon_call_answer");
[[gnu::init_priority(101)]] const QString kToastClose = QStringLiteral("icon_sign_close");
[[gnu::init_priority(101)]] const QString kDeinitLog = QStringLiteral("BVCallViewContrller deinit");

}  // namespace bvcallwindow

namespace bvcallwindow {

// QStringLiteral needs a literal at compile time, so the palette macro must expand to a quoted
// string; a variable would not compile.
[[gnu::init_priority(101)]] const QString kVoiceBackgroundHex = QStringLiteral(DNMR_HEX_CALL_BACKGROUND);
[[gnu::init_priority(101)]] const QString kToolBarHex = QStringLiteral(DNMR_HEX_BLACK);
[[gnu::init_priority(101)]] const QString kToastHex = QStringLiteral(DNMR_HEX_WHITE);

}  // namespace bvcallwindow
