#pragma once
// The named images and colours both pages of the sticker window show in their tops and grids.

namespace stickerwindow {

inline constexpr const char* kStickerSegmentImage = "icon_stickersgif_sticker_on";
inline constexpr const char* kCustomSegmentImage = "icon_chat_menu_custom_sticker_default";
inline constexpr const char* kGIFSegmentImage = "icon_stickersgif_gif_off";
inline constexpr const char* kHistoryTabImage = "icon_stickersgif_history";
inline constexpr const char* kNotFoundImage = "image_stickersgif_notfound";
inline constexpr const char* kSearchImage = "icon_chatlist_search";
inline constexpr const char* kClearImage = "icon_sign_clear_light";

inline constexpr const char* kIconTint = "03071A";
inline constexpr const char* kSelectedSegmentColor = "98DD9E";
inline constexpr const char* kSwitchBackground = "e6e9f2";
inline constexpr const char* kShadowColor = "33000000";

}  // namespace stickerwindow
