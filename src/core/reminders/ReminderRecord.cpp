// The texts of ReminderRecord.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/reminders/ReminderRecord.h"

namespace reminderrecord {

// Priority 101 is the earliest that GCC leaves to applications. These strings are therefore built
// before statics of default priority in the same binary, which may already copy them during
// start-up.
[[gnu::init_priority(101)]] const QString kUUID = QStringLiteral("UUID");
[[gnu::init_priority(101)]] const QString kMessageID = QStringLiteral("MessageID");
[[gnu::init_priority(101)]] const QString kChatRoom = QStringLiteral("ChatRoom");
[[gnu::init_priority(101)]] const QString kDisplayName = QStringLiteral("DisplayName");
[[gnu::init_priority(101)]] const QString kPhotoKey = QStringLiteral("PhotoKey");
[[gnu::init_priority(101)]] const QString kIsGroup = QStringLiteral("IsGroup");
[[gnu::init_priority(101)]] const QString kText = QStringLiteral("Text");
[[gnu::init_priority(101)]] const QString kImageKey = QStringLiteral("ImageKey");
// Starts with a small letter, unlike its neighbours. QJsonObject compares keys by case, so readers
// need this exact spelling.
[[gnu::init_priority(101)]] const QString kIsDelete = QStringLiteral("isDelete");
[[gnu::init_priority(101)]] const QString kRemindSelf = QStringLiteral("RemindSelf");
// A format, not a record key: MM is the month, mm the minutes and HH the 24-hour clock, as in
// "2024/03/05 17:08".
[[gnu::init_priority(101)]] const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm");

}  // namespace reminderrecord

namespace reminderrecord {

[[gnu::init_priority(101)]] const QString kCreateTime = QStringLiteral("CreateTime");
[[gnu::init_priority(101)]] const QString kCreateTimeNumber = QStringLiteral("CreateTimeNumber");
[[gnu::init_priority(101)]] const QString kEndTime = QStringLiteral("EndTime");
[[gnu::init_priority(101)]] const QString kDuration = QStringLiteral("Duration");

}  // namespace reminderrecord
