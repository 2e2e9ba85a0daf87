#pragma once
// The picker page's fixed texts (keys of the language tables), named images and colours.

namespace stickerpage {

inline constexpr const char* kNoRecordText = "You havn’t sent any sticker yet.";
inline constexpr const char* kNotFoundText = "Sticker not found";
inline constexpr const char* kSearchPlaceholder = "Keyword Search";

inline constexpr const char* kStickerSegmentImage = "icon_stickersgif_sticker_on";
inline constexpr const char* kCustomSegmentImage = "icon_chat_menu_custom_sticker_default";
inline constexpr const char* kGIFSegmentImage = "icon_stickersgif_gif_off";
inline constexpr const char* kHistoryTabImage = "icon_stickersgif_history";
inline constexpr const char* kNotFoundImage = "image_stickersgif_notfound";
inline constexpr const char* kAddImage = "icon_stickersgif_add";
inline constexpr const char* kSearchImage = "icon_chatlist_search";
inline constexpr const char* kClearImage = "icon_sign_clear_light";
inline constexpr const char* kLeftArrowImage = "icon_stickersgif_arrowleft";
inline constexpr const char* kRightArrowImage = "icon_stickersgif_arrowright";

inline constexpr const char* kNoRecordColor = "8D92A6";
inline constexpr const char* kIconTint = "03071A";
inline constexpr const char* kSelectedSegmentColor = "98DD9E";
inline constexpr const char* kSwitchBackground = "e6e9f2";
inline constexpr const char* kShadowColor = "33000000";
inline constexpr const char* kRedDotColor = "ff0000";

// The log line of a failed write of a fetched still picture.
inline constexpr const char* kWriteFailLog = "write sticker image to file fail";

}  // namespace stickerpage
