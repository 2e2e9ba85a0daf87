#pragma once
#include "core/foundation/TextKeys.h"
// The export sheets' interface-text keys and the userInfo keys of their two notifications.
#include <QString>

namespace exportkeys {

// userInfo of the request to export a room: the room id (number) and "true"/"false".
inline const QString kRoomIDKey = QStringLiteral("RoomID");
inline const QString kGroupKey = QStringLiteral("Group");
// userInfo of the request to write the file: the kept messages, the room name, the file's path.
inline const QString kChatListKey = QStringLiteral("ChatList");
inline const QString kChatRoomNameKey = QStringLiteral("ChatRoomName");
inline const QString kFileURLKey = QStringLiteral("FileURL");

inline const QString kWindowTitleTextKey = QStringLiteral("Export Chat History");
inline const QString kTitleFormatTextKey = QStringLiteral("%@ %@'s Chat History");
inline const QString kAllTextKey = QStringLiteral("All");
inline const QString kPeriodTextKey = QStringLiteral("Period");
inline const QString kNoPeriodTextKey = QStringLiteral("Start Date - End Date");
inline const QString kExportTextKey = QStringLiteral("Export");
inline const QString& kCancelTextKey = foundation::textkey::kCancel;
inline const QString kLoadingTextKey = QStringLiteral("msg_loading");
inline const QString kWriteFailedTextKey = QStringLiteral("Could not write the file: %@");
inline const QString kExportedTextKey = QStringLiteral("Chat history exported: %@");

inline const QString kRadioOnImage = QStringLiteral("icon_sign_radiobutton_on");
inline const QString kRadioOffImage = QStringLiteral("icon_sign_radiobutton_off");
inline const QString kCalendarImage = QStringLiteral("icon_me_kanban_calendar");

}  // namespace exportkeys
