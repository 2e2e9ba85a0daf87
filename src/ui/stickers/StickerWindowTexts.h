#pragma once

#include "ui/foundation/Palette.h"
// The named images and colours both pages of the sticker window show in their tops and grids.

namespace stickerwindow {

inline constexpr const char* kStickerSegmentImage = "icon_stickersgif_sticker_on";
inline constexpr const char* kCustomSegmentImage = "icon_chat_menu_custom_sticker_default";
inline constexpr const char* kGIFSegmentImage = "icon_stickersgif_gif_off";
inline constexpr const char* kHistoryTabImage = "icon_stickersgif_history";
inline constexpr const char* kNotFoundImage = "image_stickersgif_notfound";
inline constexpr const char* kSearchImage = "icon_chatlist_search";
inline constexpr const char* kClearImage = "icon_sign_clear_light";

inline constexpr const char* kIconTint = DNMR_HEX_MAIN_TEXT;
inline constexpr const char* kSelectedSegmentColor = DNMR_HEX_STICKER_SELECTED_SEGMENT;
inline constexpr const char* kSwitchBackground = DNMR_HEX_SELECTED_BACKGROUND;
inline constexpr const char* kShadowColor = DNMR_HEX_INK_SHADOW;

}  // namespace stickerwindow
