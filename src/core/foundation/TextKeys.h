#pragma once
// Interface-text keys of the foundation utilities and the keys many windows share (buttons,
// message actions, error texts), looked up with foundation::localized(). An area that names one
// under its own name binds a reference to the entry here.
#include <QString>

namespace foundation::textkey {

// Time unit words, each with its plural forms: a number, a blank and the word.
extern const QString kTimeUnitSecond;
extern const QString kTimeUnitMinute;
extern const QString kTimeUnitHour;
extern const QString kTimeUnitDay;
extern const QString kTimeUnitWeek;
extern const QString kCustom;
extern const QString kDoNotDelete;

// Pieces of a long duration text.
extern const QString kItemDay;
extern const QString kItemHour;
extern const QString kItemMinute;
extern const QString kItemMinutes;
extern const QString kItemSecond;

// Error texts shown to the user.
extern const QString kNoNetwork;
extern const QString kTimeout;
extern const QString kServerUnavailable;
extern const QString kUnknownError;
extern const QString kLimitExceeded;

// Buttons and menu items many windows show.
extern const QString kCancel;
extern const QString kOk;
extern const QString kDone;
extern const QString kSend;
extern const QString kSelect;
extern const QString kSave;
extern const QString kAdd;
extern const QString kDelete;
extern const QString kCopy;
extern const QString kAddToFavorite;
extern const QString kRemoveFromFavorite;
extern const QString kNoPermission;
// What a message row shows in place of its content.
extern const QString kMessageRemoved;
extern const QString kMessageDecodeFailed;

}  // namespace foundation::textkey
