#pragma once
// The keys of a reminder record (ReminderModel::Record) and the interface texts the model uses.
#include <QString>
#include "core/foundation/TextKeys.h"

namespace reminderrecord {

inline const QString kUUID = QStringLiteral("UUID");
inline const QString kMessageID = QStringLiteral("MessageID");
// The conversation: the peer's account name, or the group id as decimal text; "" when unknown.
inline const QString kChatRoom = QStringLiteral("ChatRoom");
inline const QString kDisplayName = QStringLiteral("DisplayName");
inline const QString kPhotoKey = QStringLiteral("PhotoKey");
inline const QString kIsGroup = QStringLiteral("IsGroup");
inline const QString kText = QStringLiteral("Text");
// The thumbnail path; absent on records of removed messages.
inline const QString kImageKey = QStringLiteral("ImageKey");
// true when the message is no longer stored; absent otherwise.
inline const QString kIsDelete = QStringLiteral("isDelete");
inline const QString kCreateTime = QStringLiteral("CreateTime");              // "yyyy/MM/dd HH:mm"
inline const QString kCreateTimeNumber = QStringLiteral("CreateTimeNumber");  // milliseconds
inline const QString kEndTime = QStringLiteral("EndTime");                    // "yyyy/MM/dd HH:mm"
inline const QString kRemindSelf = QStringLiteral("RemindSelf");
inline const QString kDuration = QStringLiteral("Duration");  // whole minutes

inline const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm");

// Interface-text keys.
inline const QString& kMessageRemovedKey = foundation::textkey::kMessageRemoved;
inline constexpr char kVoiceKey[] = "msg_send_voice";
inline constexpr char kVideoKey[] = "msg_send_video";
inline constexpr char kFileKey[] = "msg_send_file";
inline constexpr char kContactCardKey[] = "msg_send_contact_info";
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// The personal hideout: its contact is "%@secretbase_%@" of "#" and the account, its avatar a
// named image.
inline constexpr char kSecretBaseContactFormat[] = "%@secretbase_%@";
inline constexpr char kSecretBaseImage[] = "icon_contacts_personal";

}  // namespace reminderrecord
