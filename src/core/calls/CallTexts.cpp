// The texts of CallTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/calls/CallTexts.h"

namespace calls::texts {

// Priority 101 is the earliest that GCC and Clang leave open to programs, so these strings are
// constructed before objects of default priority in other source files, whose constructors may
// therefore read them. Without it the order between source files is unspecified. A text added here
// needs the same attribute to get the same guarantee.
[[gnu::init_priority(101)]] const QString kCallTag = QStringLiteral("#Call");
[[gnu::init_priority(101)]] const QString kCallReasonBusy = QStringLiteral("call_reason_busy");
[[gnu::init_priority(101)]] const QString kHaveAnotherCall = QStringLiteral("msg_have_another_call");
[[gnu::init_priority(101)]] const QString kNotFriendCalled = QStringLiteral("msg_contact_alert_user_incoming_call");
[[gnu::init_priority(101)]] const QString kWindowTitle = QStringLiteral("Call");
[[gnu::init_priority(101)]] const QString kStatusVideoCalling = QStringLiteral("msg_status_video_calling");
[[gnu::init_priority(101)]] const QString kStatusCalling = QStringLiteral("msg_status_calling");
[[gnu::init_priority(101)]] const QString kStatusVideoIncoming = QStringLiteral("msg_status_video_incoming");
[[gnu::init_priority(101)]] const QString kStatusIncoming = QStringLiteral("msg_status_incoming");
[[gnu::init_priority(101)]] const QString kStatusRinging = QStringLiteral("msg_status_ringing");
[[gnu::init_priority(101)]] const QString kStatusEncrypt = QStringLiteral("msg_call_encrypt");
// Bare sound names, with neither a folder nor a file extension.
[[gnu::init_priority(101)]] const QString kRingSound = QStringLiteral("r_ring");
[[gnu::init_priority(101)]] const QString kEndSound = QStringLiteral("r_end_call");

}  // namespace calls::texts
