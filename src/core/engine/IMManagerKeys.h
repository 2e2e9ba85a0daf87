#pragma once
// Names of the message notification hub, exactly as the rest of the system writes them:
// the userInfo keys of its notifications, room keys, queue labels, log texts, the keys of
// the reaction dictionaries, the public-key cache and the wire media info.
#include <QString>

namespace engine::hub {

// --- Notification userInfo keys (the names are in core/foundation/NotificationNames.h) ---
inline const QString kRoomKey = QStringLiteral("room");
inline const QString kChatsKey = QStringLiteral("chats");
inline const QString kChatKey = QStringLiteral("chat");
inline const QString kTypeKey = QStringLiteral("type");
inline const QString kGroupIDKey = QStringLiteral("groupID");
inline const QString kFeedbackChatroomIdKey = QStringLiteral("NOTIFICATION_FEEDBACK_KEY_CHATROOMID");
inline const QString kFeedbackMsgKey = QStringLiteral("NOTIFICATION_FEEDBACK_KEY_MSG");
inline const QString kFeedbackNewRecordKey = QStringLiteral("NOTIFICATION_FEEDBACK_NEW_RECORD");

// MSG_UPDATE_TYPE: 0 new, 1 changed, 2 hidden or deleted, 3 read state, 4 room.
constexpr int kUpdateTypeReadState = 3;
constexpr unsigned kUpdateTypeMax = 4;

// --- Room keys ---
inline const QString kBroadcastRoomPrefix = QStringLiteral("broadcast#");
inline const QString kGroupRoomPrefix = QStringLiteral("chatroom#");
inline const QString kBroadcastRoomFormat = QStringLiteral("broadcast#%d");
inline const QString kGroupRoomFormat = QStringLiteral("chatroom#%d");
inline const QString kPersonRoomFormat = QStringLiteral("%d");

// --- Queues and log texts ---
inline const QString kMessageNotifyQueueLabel = QStringLiteral("DNMR.Manager.IMManager.MessageNotify");
inline const QString kKeyProcessQueueLabel = QStringLiteral("DNMR.Manager.UserKeyExchange");
inline const QString kMessageDeleteQueueLabel = QStringLiteral("DNMR.Manager.IMManager.delete.Queue");
inline const QString kInternalQueueLabel = QStringLiteral("DNMR.Manager.IMManager");
inline const QString kResetLog = QStringLiteral("IMManager Reset");

// --- Reaction dictionaries ---
inline const QString kFeedbackGlobalId = QStringLiteral("feedback_global_id");
inline const QString kFeedbackMsgOwner = QStringLiteral("feedback_msg_owner");
inline const QString kFeedbackType = QStringLiteral("feedback_type");
inline const QString kFeedbackValue = QStringLiteral("feedback_value");
inline const QString kFeedbackComment = QStringLiteral("feedback_comment");
// The value that withdraws a reaction; it is never counted in a summary.
constexpr int kFeedbackWithdrawValue = 4;
inline const QString kFeedbackWithdrawKey = QStringLiteral("4");

// --- Default public keys ---
inline const QString kPublicKeyKey = QStringLiteral("key");
inline const QString kPublicKeyLastUpdateTime = QStringLiteral("lastupdate_time");
inline const QString kReplyStatus = QStringLiteral("status");
inline const QString kReplyData = QStringLiteral("data");
inline const QString kReplyDefaultKey = QStringLiteral("defaultKey");

// --- Wire media info ---
inline const QString kThumbKey = QStringLiteral("thumb_key");
inline const QString kImageKey = QStringLiteral("image_key");
inline const QString kPreviewImageUrl = QStringLiteral("preview_image_url");
inline const QString kOriginalImageUrl = QStringLiteral("original_image_url");
inline const QString kVideoKey = QStringLiteral("video_key");
inline const QString kVideoSize = QStringLiteral("video_size");
inline const QString kVideoDuration = QStringLiteral("video_duration");
inline const QString kVideoUrl = QStringLiteral("video_url");
inline const QString kVoiceKey = QStringLiteral("voice_key");
inline const QString kVoiceDuration = QStringLiteral("voice_duration");
inline const QString kVoiceUrl = QStringLiteral("voice_url");
inline const QString kFileName = QStringLiteral("file_name");
inline const QString kFileKey = QStringLiteral("file_key");
inline const QString kFileSize = QStringLiteral("file_size");
inline const QString kFileUrl = QStringLiteral("file_url");
inline const QString kGifKey = QStringLiteral("gif_key");
inline const QString kForwardFrom = QStringLiteral("forward_from");
inline const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
inline const QString kImageWidth = QStringLiteral("image_width");
inline const QString kImageHeight = QStringLiteral("image_height");
inline const QString kMsg = QStringLiteral("msg");
inline const QString kZipPassword = QStringLiteral("zip_password");
inline const QString kUserName = QStringLiteral("user_name");
inline const QString kDisplayName = QStringLiteral("display_name");
inline const QString kUserId = QStringLiteral("user_id");
inline const QString kPhotoKey = QStringLiteral("photo_key");

}  // namespace engine::hub
