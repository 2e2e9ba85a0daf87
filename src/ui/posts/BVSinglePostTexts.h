/*
 * Holds compile-time C strings in two groups: keys for the interface-text lookup, and names for
 * the picture loader.
 */
#pragma once
// Interface-text keys and picture names of the single post window and its comment rows.

namespace singlepost::texts {

inline constexpr const char* kReplyKey = "btn_reply";
inline constexpr const char* kCopyKey = "item_msg_copy";
inline constexpr const char* kDeleteKey = "item_msg_delete";
inline constexpr const char* kEditKey = "btn_edit";
inline constexpr const char* kMoreCommentsKey = "View more comments";
inline constexpr const char* kMoreRepliesKey = "View more replies";
inline constexpr const char* kFirstCommentKey = "Be the first to comment!";
// Ends in an ellipsis outside Latin-1, so it is read with QString::fromUtf8. QLatin1String would
// turn it into other characters and the lookup would miss the key.
inline constexpr const char* kWriteCommentKey = "Write a comment…";
inline constexpr const char* kNoPermissionKey = "No permission";
inline constexpr const char* kWordLimitKey = "The word limit has been reached";
inline constexpr const char* kReplyingToMyselfKey = "Replying to myself";
// The %@ is replaced by the commenter's display name after localisation, so a translation has to
// keep it.
inline constexpr const char* kReplyingToKey = "Replying to %@";
inline constexpr const char* kFileListKey = "File List";
// Asked when the post has no room id or the room id "0"; the key after it serves posts of other
// rooms.
inline constexpr const char* kDeleteMomentKey =
    "Deleting a moment will also delete the comments. Do you want to continue?";
inline constexpr const char* kDeletePostKey =
    "When deleting a post will also delete the comments. Do you want to continue it?";
inline constexpr const char* kShareKey = "btn_share";

inline constexpr const char* kMoreArrowImage = "icon_sign_view";
inline constexpr const char* kPlaceholderImage = "image_moment_light";
inline constexpr const char* kSendImage = "chatbar-send";
// Shown while the send button is held down; releasing it brings kSendImage back.
inline constexpr const char* kSendImageAlternate = "chatbar-send_2";
// The disabled send button is the send picture in grey (no picture of its own ships).
inline constexpr const char* kCloseImage = "icon_sign_close";
inline constexpr const char* kMoreImage = "icon_chatlist_more";
inline constexpr const char* kShareImage = "icon_momentbutton_share";

}  // namespace singlepost::texts
