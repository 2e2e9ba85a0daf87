/*
 * Declares the texts as shared objects that are defined in one source file, so every includer
 * refers to the same strings, and gives four general error texts a local name.
 */
#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys, sound names and log tags of the older call manager and its window.
#include <QString>

namespace calls::texts {

extern const QString kCallTag;

extern const QString kCallReasonBusy;
extern const QString kHaveAnotherCall;
// These four are references to the foundation's strings, not copies: a changed key there applies
// here too.
inline const QString& kTimeout = foundation::textkey::kTimeout;
inline const QString& kServerUnavailable = foundation::textkey::kServerUnavailable;
inline const QString& kNoNetwork = foundation::textkey::kNoNetwork;
inline const QString& kUnknownError = foundation::textkey::kUnknownError;
extern const QString kNotFriendCalled;
extern const QString kWindowTitle;

extern const QString kStatusVideoCalling;
extern const QString kStatusCalling;
extern const QString kStatusVideoIncoming;
extern const QString kStatusIncoming;
extern const QString kStatusRinging;
extern const QString kStatusEncrypt;

extern const QString kRingSound;
extern const QString kEndSound;

}  // namespace calls::texts
