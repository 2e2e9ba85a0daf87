// The texts of ExportKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/export/ExportKeys.h"

namespace exportkeys {

[[gnu::init_priority(101)]] const QString kRoomIDKey = QStringLiteral("RoomID");
[[gnu::init_priority(101)]] const QString kGroupKey = QStringLiteral("Group");
[[gnu::init_priority(101)]] const QString kChatListKey = QStringLiteral("ChatList");
[[gnu::init_priority(101)]] const QString kChatRoomNameKey = QStringLiteral("ChatRoomName");
[[gnu::init_priority(101)]] const QString kFileURLKey = QStringLiteral("FileURL");
[[gnu::init_priority(101)]] const QString kWindowTitleTextKey = QStringLiteral("Export Chat History");
[[gnu::init_priority(101)]] const QString kTitleFormatTextKey = QStringLiteral("%@ %@'s Chat History");
[[gnu::init_priority(101)]] const QString kAllTextKey = QStringLiteral("All");
[[gnu::init_priority(101)]] const QString kPeriodTextKey = QStringLiteral("Period");
[[gnu::init_priority(101)]] const QString kNoPeriodTextKey = QStringLiteral("Start Date - End Date");
[[gnu::init_priority(101)]] const QString kExportTextKey = QStringLiteral("Export");
[[gnu::init_priority(101)]] const QString kLoadingTextKey = QStringLiteral("msg_loading");
[[gnu::init_priority(101)]] const QString kWriteFailedTextKey = QStringLiteral("Could not write the file: %@");
[[gnu::init_priority(101)]] const QString kExportedTextKey = QStringLiteral("Chat history exported: %@");
[[gnu::init_priority(101)]] const QString kRadioOnImage = QStringLiteral("icon_sign_radiobutton_on");
[[gnu::init_priority(101)]] const QString kRadioOffImage = QStringLiteral("icon_sign_radiobutton_off");
[[gnu::init_priority(101)]] const QString kCalendarImage = QStringLiteral("icon_me_kanban_calendar");

}  // namespace exportkeys
