#pragma once
// The sticker bubbles' checked places of a sticker: the sticker records' own builder, so a bubble
// and a record of the same ids always name the same file and addresses.
#include "core/stickers/StickerLocation.h"

namespace cells {

using StickerLocation = stickers::StickerLocation;

}  // namespace cells
