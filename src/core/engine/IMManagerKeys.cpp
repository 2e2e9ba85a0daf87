// The texts of IMManagerKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/engine/IMManagerKeys.h"

namespace engine::hub {

[[gnu::init_priority(101)]] const QString kRoomKey = QStringLiteral("room");
[[gnu::init_priority(101)]] const QString kChatsKey = QStringLiteral("chats");
[[gnu::init_priority(101)]] const QString kChatKey = QStringLiteral("chat");
[[gnu::init_priority(101)]] const QString kTypeKey = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kGroupIDKey = QStringLiteral("groupID");
[[gnu::init_priority(101)]] const QString kFeedbackChatroomIdKey =
    QStringLiteral("NOTIFICATION_FEEDBACK_KEY_CHATROOMID");
[[gnu::init_priority(101)]] const QString kFeedbackMsgKey = QStringLiteral("NOTIFICATION_FEEDBACK_KEY_MSG");
[[gnu::init_priority(101)]] const QString kFeedbackNewRecordKey = QStringLiteral("NOTIFICATION_FEEDBACK_NEW_RECORD");
[[gnu::init_priority(101)]] const QString kBroadcastRoomPrefix = QStringLiteral("broadcast#");
[[gnu::init_priority(101)]] const QString kGroupRoomPrefix = QStringLiteral("chatroom#");
[[gnu::init_priority(101)]] const QString kBroadcastRoomFormat = QStringLiteral("broadcast#%d");
[[gnu::init_priority(101)]] const QString kGroupRoomFormat = QStringLiteral("chatroom#%d");
[[gnu::init_priority(101)]] const QString kPersonRoomFormat = QStringLiteral("%d");
[[gnu::init_priority(101)]] const QString kMessageNotifyQueueLabel =
    QStringLiteral("DNMR.Manager.IMManager.MessageNotify");
[[gnu::init_priority(101)]] const QString kKeyProcessQueueLabel = QStringLiteral("DNMR.Manager.UserKeyExchange");
[[gnu::init_priority(101)]] const QString kMessageDeleteQueueLabel =
    QStringLiteral("DNMR.Manager.IMManager.delete.Queue");
[[gnu::init_priority(101)]] const QString kInternalQueueLabel = QStringLiteral("DNMR.Manager.IMManager");
[[gnu::init_priority(101)]] const QString kResetLog = QStringLiteral("IMManager Reset");
[[gnu::init_priority(101)]] const QString kFeedbackGlobalId = QStringLiteral("feedback_global_id");
[[gnu::init_priority(101)]] const QString kFeedbackMsgOwner = QStringLiteral("feedback_msg_owner");
[[gnu::init_priority(101)]] const QString kFeedbackType = QStringLiteral("feedback_type");
[[gnu::init_priority(101)]] const QString kFeedbackValue = QStringLiteral("feedback_value");
[[gnu::init_priority(101)]] const QString kFeedbackComment = QStringLiteral("feedback_comment");
[[gnu::init_priority(101)]] const QString kFeedbackWithdrawKey = QStringLiteral("4");
[[gnu::init_priority(101)]] const QString kPublicKeyKey = QStringLiteral("key");
[[gnu::init_priority(101)]] const QString kPublicKeyLastUpdateTime = QStringLiteral("lastupdate_time");
[[gnu::init_priority(101)]] const QString kReplyStatus = QStringLiteral("status");
[[gnu::init_priority(101)]] const QString kReplyData = QStringLiteral("data");
[[gnu::init_priority(101)]] const QString kReplyDefaultKey = QStringLiteral("defaultKey");
[[gnu::init_priority(101)]] const QString kThumbKey = QStringLiteral("thumb_key");
[[gnu::init_priority(101)]] const QString kImageKey = QStringLiteral("image_key");
[[gnu::init_priority(101)]] const QString kPreviewImageUrl = QStringLiteral("preview_image_url");
[[gnu::init_priority(101)]] const QString kOriginalImageUrl = QStringLiteral("original_image_url");
[[gnu::init_priority(101)]] const QString kVideoKey = QStringLiteral("video_key");
[[gnu::init_priority(101)]] const QString kVideoSize = QStringLiteral("video_size");
[[gnu::init_priority(101)]] const QString kVideoDuration = QStringLiteral("video_duration");
[[gnu::init_priority(101)]] const QString kVideoUrl = QStringLiteral("video_url");
[[gnu::init_priority(101)]] const QString kVoiceKey = QStringLiteral("voice_key");
[[gnu::init_priority(101)]] const QString kVoiceDuration = QStringLiteral("voice_duration");
[[gnu::init_priority(101)]] const QString kVoiceUrl = QStringLiteral("voice_url");
[[gnu::init_priority(101)]] const QString kFileName = QStringLiteral("file_name");
[[gnu::init_priority(101)]] const QString kFileKey = QStringLiteral("file_key");
[[gnu::init_priority(101)]] const QString kFileSize = QStringLiteral("file_size");
[[gnu::init_priority(101)]] const QString kFileUrl = QStringLiteral("file_url");
[[gnu::init_priority(101)]] const QString kGifKey = QStringLiteral("gif_key");
[[gnu::init_priority(101)]] const QString kForwardFrom = QStringLiteral("forward_from");
[[gnu::init_priority(101)]] const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
[[gnu::init_priority(101)]] const QString kImageWidth = QStringLiteral("image_width");
[[gnu::init_priority(101)]] const QString kImageHeight = QStringLiteral("image_height");
[[gnu::init_priority(101)]] const QString kMsg = QStringLiteral("msg");
[[gnu::init_priority(101)]] const QString kZipPassword = QStringLiteral("zip_password");
[[gnu::init_priority(101)]] const QString kUserName = QStringLiteral("user_name");
[[gnu::init_priority(101)]] const QString kDisplayName = QStringLiteral("display_name");
[[gnu::init_priority(101)]] const QString kUserId = QStringLiteral("user_id");
[[gnu::init_priority(101)]] const QString kPhotoKey = QStringLiteral("photo_key");

}  // namespace engine::hub
