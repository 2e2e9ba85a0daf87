// The texts of SafeBoxTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/safebox/SafeBoxTexts.h"

namespace safeboxtexts {

// Defines the string keys and interface-text keys that the safe-box code shares, so the code that
// writes a JSON object or a notification and the code that reads it use the same spelling. The
// attribute matters because these are objects with constructors: priority 101 builds them before
// namespace-scope objects of default priority in other source files, whose own initialisers may
// then use them. The values are data formats: changing one makes already stored items unreadable
// under that key.
[[gnu::init_priority(101)]] const QString kMsg = QStringLiteral("msg");
// The add code stores bare file names under the path keys, not full paths;
// getKeepFilePathByFileName() finds the folder again.
[[gnu::init_priority(101)]] const QString kImagePath = QStringLiteral("image_path");
[[gnu::init_priority(101)]] const QString kThumbPath = QStringLiteral("thumb_path");
[[gnu::init_priority(101)]] const QString kVideoPath = QStringLiteral("video_path");
[[gnu::init_priority(101)]] const QString kFilePath = QStringLiteral("file_path");
[[gnu::init_priority(101)]] const QString kVoicePath = QStringLiteral("voice_path");
[[gnu::init_priority(101)]] const QString kImageKey = QStringLiteral("image_key");
[[gnu::init_priority(101)]] const QString kThumbKey = QStringLiteral("thumb_key");
[[gnu::init_priority(101)]] const QString kVideoKey = QStringLiteral("video_key");
[[gnu::init_priority(101)]] const QString kFileKey = QStringLiteral("file_key");
[[gnu::init_priority(101)]] const QString kVoiceKey = QStringLiteral("voice_key");
[[gnu::init_priority(101)]] const QString kGifKey = QStringLiteral("gif_key");
[[gnu::init_priority(101)]] const QString kFileName = QStringLiteral("file_name");
[[gnu::init_priority(101)]] const QString kFileSize = QStringLiteral("file_size");
[[gnu::init_priority(101)]] const QString kVideoSize = QStringLiteral("video_size");
[[gnu::init_priority(101)]] const QString kVideoDuration = QStringLiteral("video_duration");
[[gnu::init_priority(101)]] const QString kZipPassword = QStringLiteral("zip_password");
[[gnu::init_priority(101)]] const QString kUserInfoMsg = QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_MSG");
[[gnu::init_priority(101)]] const QString kUserInfoSyncEnable =
    QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE");
[[gnu::init_priority(101)]] const QString kStatus = QStringLiteral("status");
// Also written into outgoing keep objects by createApiKeepObj(), not only read from a reply.
[[gnu::init_priority(101)]] const QString kHashId = QStringLiteral("hash_id");
[[gnu::init_priority(101)]] const QString kEncryptedKey = QStringLiteral("encrypted_key");
[[gnu::init_priority(101)]] const QString kPasswordHash = QStringLiteral("password_hash");
[[gnu::init_priority(101)]] const QString kLastCreateTime = QStringLiteral("last_create_time");
[[gnu::init_priority(101)]] const QString kEnterPasswordTitleKey =
    QStringLiteral("Please enter sync password for Safe Box");
[[gnu::init_priority(101)]] const QString kPasswordPlaceholderKey = QStringLiteral("input_passwd");
[[gnu::init_priority(101)]] const QString kNamePlaceholderKey = QStringLiteral("Enter name");
[[gnu::init_priority(101)]] const QString kIncorrectPasswordKey = QStringLiteral("incorrect_password_with_code");

}  // namespace safeboxtexts
