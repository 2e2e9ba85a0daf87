#pragma once
// The picker page's fixed texts (keys of the language tables), named images and colours.
#include "ui/foundation/Palette.h"
#include "ui/stickers/StickerWindowTexts.h"

namespace stickerpage {

using namespace stickerwindow;

inline constexpr const char* kNoRecordText = "You havn’t sent any sticker yet.";
inline constexpr const char* kNotFoundText = "Sticker not found";
inline constexpr const char* kSearchPlaceholder = "Keyword Search";

inline constexpr const char* kAddImage = "icon_stickersgif_add";
inline constexpr const char* kLeftArrowImage = "icon_stickersgif_arrowleft";
inline constexpr const char* kRightArrowImage = "icon_stickersgif_arrowright";

inline constexpr const char* kNoRecordColor = DNMR_HEX_SECONDARY_TEXT;
inline constexpr const char* kRedDotColor = DNMR_HEX_DANGER;

// The log line of a failed write of a fetched still picture.
inline constexpr const char* kWriteFailLog = "write sticker image to file fail";

}  // namespace stickerpage
