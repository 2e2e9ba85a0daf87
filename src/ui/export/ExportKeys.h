#pragma once
#include "core/foundation/TextKeys.h"
// The export sheets' interface-text keys and the userInfo keys of their two notifications.
#include <QString>

namespace exportkeys {

// userInfo of the request to export a room: the room id (number) and "true"/"false".
extern const QString kRoomIDKey;
extern const QString kGroupKey;
// userInfo of the request to write the file: the kept messages, the room name, the file's path.
extern const QString kChatListKey;
extern const QString kChatRoomNameKey;
extern const QString kFileURLKey;

extern const QString kWindowTitleTextKey;
extern const QString kTitleFormatTextKey;
extern const QString kAllTextKey;
extern const QString kPeriodTextKey;
extern const QString kNoPeriodTextKey;
extern const QString kExportTextKey;
inline const QString& kCancelTextKey = foundation::textkey::kCancel;
extern const QString kLoadingTextKey;
extern const QString kWriteFailedTextKey;
extern const QString kExportedTextKey;

extern const QString kRadioOnImage;
extern const QString kRadioOffImage;
extern const QString kCalendarImage;

}  // namespace exportkeys
