#pragma once
// Names of the message notification hub, exactly as the rest of the system writes them:
// the userInfo keys of its notifications, room keys, queue labels, log texts, the keys of
// the reaction dictionaries, the public-key cache and the wire media info.
#include <QString>

namespace engine::hub {

// --- Notification userInfo keys (the names are in core/foundation/NotificationNames.h) ---
extern const QString kRoomKey;
extern const QString kChatsKey;
extern const QString kChatKey;
extern const QString kTypeKey;
extern const QString kGroupIDKey;
extern const QString kFeedbackChatroomIdKey;
extern const QString kFeedbackMsgKey;
extern const QString kFeedbackNewRecordKey;

// MSG_UPDATE_TYPE: 0 new, 1 changed, 2 hidden or deleted, 3 read state, 4 room.
constexpr int kUpdateTypeReadState = 3;
constexpr unsigned kUpdateTypeMax = 4;

// --- Room keys ---
extern const QString kBroadcastRoomPrefix;
extern const QString kGroupRoomPrefix;
extern const QString kBroadcastRoomFormat;
extern const QString kGroupRoomFormat;
extern const QString kPersonRoomFormat;

// --- Queues and log texts ---
extern const QString kMessageNotifyQueueLabel;
extern const QString kKeyProcessQueueLabel;
extern const QString kMessageDeleteQueueLabel;
extern const QString kInternalQueueLabel;
extern const QString kResetLog;

// --- Reaction dictionaries ---
extern const QString kFeedbackGlobalId;
extern const QString kFeedbackMsgOwner;
extern const QString kFeedbackType;
extern const QString kFeedbackValue;
extern const QString kFeedbackComment;
// The value that withdraws a reaction; it is never counted in a summary.
constexpr int kFeedbackWithdrawValue = 4;
extern const QString kFeedbackWithdrawKey;

// --- Default public keys ---
extern const QString kPublicKeyKey;
extern const QString kPublicKeyLastUpdateTime;
extern const QString kReplyStatus;
extern const QString kReplyData;
extern const QString kReplyDefaultKey;

// --- Wire media info ---
extern const QString kThumbKey;
extern const QString kImageKey;
extern const QString kPreviewImageUrl;
extern const QString kOriginalImageUrl;
extern const QString kVideoKey;
extern const QString kVideoSize;
extern const QString kVideoDuration;
extern const QString kVideoUrl;
extern const QString kVoiceKey;
extern const QString kVoiceDuration;
extern const QString kVoiceUrl;
extern const QString kFileName;
extern const QString kFileKey;
extern const QString kFileSize;
extern const QString kFileUrl;
extern const QString kGifKey;
extern const QString kForwardFrom;
extern const QString kForwardFromDisplayName;
extern const QString kImageWidth;
extern const QString kImageHeight;
extern const QString kMsg;
extern const QString kZipPassword;
extern const QString kUserName;
extern const QString kDisplayName;
extern const QString kUserId;
extern const QString kPhotoKey;

}  // namespace engine::hub
