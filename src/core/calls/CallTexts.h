#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys, sound names and log tags of the older call manager and its window.
#include <QString>

namespace calls::texts {

inline const QString kCallTag = QStringLiteral("#Call");

inline const QString kCallReasonBusy = QStringLiteral("call_reason_busy");
inline const QString kHaveAnotherCall = QStringLiteral("msg_have_another_call");
inline const QString& kTimeout = foundation::textkey::kTimeout;
inline const QString& kServerUnavailable = foundation::textkey::kServerUnavailable;
inline const QString& kNoNetwork = foundation::textkey::kNoNetwork;
inline const QString& kUnknownError = foundation::textkey::kUnknownError;
inline const QString kNotFriendCalled = QStringLiteral("msg_contact_alert_user_incoming_call");
inline const QString kWindowTitle = QStringLiteral("Call");

inline const QString kStatusVideoCalling = QStringLiteral("msg_status_video_calling");
inline const QString kStatusCalling = QStringLiteral("msg_status_calling");
inline const QString kStatusVideoIncoming = QStringLiteral("msg_status_video_incoming");
inline const QString kStatusIncoming = QStringLiteral("msg_status_incoming");
inline const QString kStatusRinging = QStringLiteral("msg_status_ringing");
inline const QString kStatusEncrypt = QStringLiteral("msg_call_encrypt");

inline const QString kRingSound = QStringLiteral("r_ring");
inline const QString kEndSound = QStringLiteral("r_end_call");

}  // namespace calls::texts
