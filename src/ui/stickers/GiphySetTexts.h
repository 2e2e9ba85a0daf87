#pragma once
// The GIF page's fixed texts (keys of the language tables), named images and colours.
#include "ui/foundation/Palette.h"
#include "ui/stickers/StickerWindowTexts.h"

namespace giphypage {

using namespace stickerwindow;

inline constexpr const char* kSearchPlaceholder = "Search Giphy";
inline constexpr const char* kNotFoundText = "Gif not found.";
inline constexpr const char* kNoHistoryText = "You haven’t sent any Gif yet.";

inline constexpr const char* kSearchBackground = DNMR_HEX_WINDOW_BACKGROUND;
inline constexpr const char* kHintColor = DNMR_HEX_SECONDARY_TEXT;

// The console line of a result without a usable fixed-height address.
inline constexpr const char* kDroppedResultLog = "setGiphyResults Fail, GIF缺少必要資訊 ";

}  // namespace giphypage
