#pragma once
#include "core/foundation/TextKeys.h"
// Fixed texts of the safe box: the media-info keys of an item, the userInfo keys of its
// notifications, the keys of the key-backup reply, the interface-text keys and the log lines.
// The notification names and the sync notification's account key live in
// core/foundation/NotificationNames.h.
#include <QString>

namespace safeboxtexts {

// Media-info keys.
extern const QString kMsg;
extern const QString kImagePath;
extern const QString kThumbPath;
extern const QString kVideoPath;
extern const QString kFilePath;
extern const QString kVoicePath;
extern const QString kImageKey;
extern const QString kThumbKey;
extern const QString kVideoKey;
extern const QString kFileKey;
extern const QString kVoiceKey;
extern const QString kGifKey;
extern const QString kFileName;
extern const QString kFileSize;
extern const QString kVideoSize;
extern const QString kVideoDuration;
extern const QString kZipPassword;

// userInfo keys of the safe-box notifications.
extern const QString kUserInfoMsg;
extern const QString kUserInfoSyncEnable;

// The key-backup reply.
extern const QString kStatus;
extern const QString kHashId;
extern const QString kEncryptedKey;
extern const QString kPasswordHash;
extern const QString kLastCreateTime;
inline constexpr int kBackupPresent = 1;
inline constexpr int kBackupNone = 800;

// Interface-text keys.
extern const QString kEnterPasswordTitleKey;
extern const QString kPasswordPlaceholderKey;
extern const QString kNamePlaceholderKey;
inline const QString& kDoneKey = foundation::textkey::kDone;
// The wrong-password text with the check's error code set into the sentence.
extern const QString kIncorrectPasswordKey;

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
