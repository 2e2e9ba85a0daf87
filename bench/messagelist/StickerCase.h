#pragma once
// The sticker screens of the media case: the sticker room (StickerConversation.h), every screen of
// it animated stickers, opened in a real one-to-one chat view, held still for some frames while
// its stickers play, then scrolled to its oldest message by small steps at the frame clock's rate
// (MediaScroll.h); the bare side renders, decodes and paints the same pictures at the same sizes
// over the same frames (BareMediaList.h). On the way it counts the frames the newest message's
// sticker rendered while its row was on screen and after it left, and at the end the clock's
// ticks and the oldest sticker's frames once the view is hidden. Prints the figures; false, with
// `problem`, when a side failed, the stickers did not play, or a row off screen went on playing.
#include <QString>
#include <vector>

#include "MediaCase.h"
#include "MediaConversation.h"

namespace bench {

bool runStickerCase(const MediaCaseSettings& settings, int holdFrames, const MediaConversation& stickers,
                    const std::vector<MediaAsset>& assets, QString& problem);

}  // namespace bench
