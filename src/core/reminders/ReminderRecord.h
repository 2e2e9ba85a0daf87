#pragma once
// The keys of a reminder record (ReminderModel::Record) and the interface texts the model uses.
#include <QString>
#include "core/foundation/TextKeys.h"

namespace reminderrecord {

extern const QString kUUID;
extern const QString kMessageID;
// The conversation: the peer's account name, or the group id as decimal text; "" when unknown.
extern const QString kChatRoom;
extern const QString kDisplayName;
extern const QString kPhotoKey;
extern const QString kIsGroup;
extern const QString kText;
// The thumbnail path; absent on records of removed messages.
extern const QString kImageKey;
// true when the message is no longer stored; absent otherwise.
extern const QString kIsDelete;
extern const QString kCreateTime;        // "yyyy/MM/dd HH:mm"
extern const QString kCreateTimeNumber;  // milliseconds
extern const QString kEndTime;           // "yyyy/MM/dd HH:mm"
extern const QString kRemindSelf;
extern const QString kDuration;  // whole minutes

extern const QString kDateFormat;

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
