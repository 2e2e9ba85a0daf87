#pragma once
// Interface-text keys and picture names of the post feed's card and window.

namespace postfeed::texts {

inline constexpr const char* kMoreKey = "More";
inline constexpr const char* kPublishedAtKey = "Published at";
inline constexpr const char* kLikeKey = "btn_like";
inline constexpr const char* kCommentKey = "Comment";
inline constexpr const char* kShareKey = "btn_share";
inline constexpr const char* kLikesKey = "Likes";
inline constexpr const char* kCommentsKey = "Comments";
inline constexpr const char* kFileListKey = "File List";
inline constexpr const char* kFirstPostKey = "Start publishing your first post!";
inline constexpr const char* kFirstMomentKey = "Start publishing your first moment!";
inline constexpr const char* kNoMomentsKey = "No moments.";
inline constexpr const char* kWhatsOnYourMindKey = "What's on your mind?";
inline constexpr const char* kMyPostsKey = "My Posts";
inline constexpr const char* kBackKey = "Back";

// The key of the post in the single-post window's request.
inline constexpr const char* kPostUserInfoKey = "Post";

inline constexpr const char* kLikeIcon = "icon_momentbutton_like";
inline constexpr const char* kLikeOnIcon = "icon_momentbutton_like_on";
inline constexpr const char* kCommentIcon = "icon_momentbutton_comment";
inline constexpr const char* kShareIcon = "icon_momentbutton_share";
inline constexpr const char* kVideoMark = "icon_schedule_video_play";
inline constexpr const char* kEmptyImage = "image_moment_light";

}  // namespace postfeed::texts
