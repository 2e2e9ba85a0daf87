#pragma once
#include "core/foundation/TextKeys.h"
// Fixed texts of the safe box: the media-info keys of an item, the userInfo keys of its
// notifications, the keys of the key-backup reply, the interface-text keys and the log lines.
// The notification names and the sync notification's account key live in
// core/foundation/NotificationNames.h.
#include <QString>

namespace safeboxtexts {

// Media-info keys.
inline const QString kMsg = QStringLiteral("msg");
inline const QString kImagePath = QStringLiteral("image_path");
inline const QString kThumbPath = QStringLiteral("thumb_path");
inline const QString kVideoPath = QStringLiteral("video_path");
inline const QString kFilePath = QStringLiteral("file_path");
inline const QString kVoicePath = QStringLiteral("voice_path");
inline const QString kImageKey = QStringLiteral("image_key");
inline const QString kThumbKey = QStringLiteral("thumb_key");
inline const QString kVideoKey = QStringLiteral("video_key");
inline const QString kFileKey = QStringLiteral("file_key");
inline const QString kVoiceKey = QStringLiteral("voice_key");
inline const QString kGifKey = QStringLiteral("gif_key");
inline const QString kFileName = QStringLiteral("file_name");
inline const QString kFileSize = QStringLiteral("file_size");
inline const QString kVideoSize = QStringLiteral("video_size");
inline const QString kVideoDuration = QStringLiteral("video_duration");
inline const QString kZipPassword = QStringLiteral("zip_password");

// userInfo keys of the safe-box notifications.
inline const QString kUserInfoMsg = QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_MSG");
inline const QString kUserInfoSyncEnable = QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE");

// The key-backup reply.
inline const QString kStatus = QStringLiteral("status");
inline const QString kHashId = QStringLiteral("hash_id");
inline const QString kEncryptedKey = QStringLiteral("encrypted_key");
inline const QString kPasswordHash = QStringLiteral("password_hash");
inline const QString kLastCreateTime = QStringLiteral("last_create_time");
inline constexpr int kBackupPresent = 1;
inline constexpr int kBackupNone = 800;

// Interface-text keys.
inline const QString kEnterPasswordTitleKey = QStringLiteral("Please enter sync password for Safe Box");
inline const QString kPasswordPlaceholderKey = QStringLiteral("input_passwd");
inline const QString kNamePlaceholderKey = QStringLiteral("Enter name");
inline const QString& kDoneKey = foundation::textkey::kDone;
// The wrong-password text with the check's error code set into the sentence.
inline const QString kIncorrectPasswordKey = QStringLiteral("incorrect_password_with_code");

// Log lines.
inline constexpr char kDeleteFileErrorLog[] = "%s -- error:%@";
inline constexpr char kCopyToKeepFailedLog[] = "copy file to keep folder failed%@";
inline constexpr char kRowUpdateLog[] = "update SafeBoxMessage id:%@ - %@";
inline constexpr char kDecodeFailLog[] = "%s -- decode fail";
inline constexpr char kHashNotMatchLog[] = "%s -- passwordHash not match";
inline constexpr char kKeepDecodeFailLog[] = "createSafeBoxMessageWithApiKeepObj decode fail";
inline constexpr char kNewKeyLog[] = "getKeepList found new key: hash_id:%@, safeboxKey.hashId:%@";
inline constexpr char kNoHashIdLog[] = "getKeepList success but no hashID in response";
inline constexpr char kNoBackupLog[] = "getKeepBackupKey no key";
inline constexpr char kNoServicerLog[] = "%s: no safe-box servicer for the account; the file is not fetched";

}  // namespace safeboxtexts
