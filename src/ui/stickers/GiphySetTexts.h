#pragma once
// The GIF page's fixed texts (keys of the language tables), named images and colours.

namespace giphypage {

inline constexpr const char* kSearchPlaceholder = "Search Giphy";
inline constexpr const char* kNotFoundText = "Gif not found.";
inline constexpr const char* kNoHistoryText = "You haven’t sent any Gif yet.";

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
inline constexpr const char* kSearchBackground = "fafafa";
inline constexpr const char* kShadowColor = "33000000";
inline constexpr const char* kHintColor = "8D92A6";

// The console line of a result without a usable fixed-height address.
inline constexpr const char* kDroppedResultLog = "setGiphyResults Fail, GIF缺少必要資訊 ";

}  // namespace giphypage
