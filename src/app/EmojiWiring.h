#pragma once
// The animated-emoji catalogue meets the places that show or send its emoji: the reaction bar
// and picker of the chat cells, the one-to-one chat view's emoji window, the emoji picker's search
// and reaction sending, and the reaction GIFs of the notification list. Registered once at start
// on the GUI thread.
#include "core/emoji/EmojiResourceDataModel.h"
#include "ui/cells/IMFeedbackEmoji.h"

namespace app {

// The catalogue's records as the reaction views take them, and back.
cells::CatalogueEmojiList toCatalogue(const EmojiResourceList& list);
EmojiResourceList fromCatalogue(const cells::CatalogueEmojiList& list);

void installEmojiServices();
// Off the GUI thread: the day's first ask of the catalogue, which starts its refresh, so that the
// first reaction bars of the day find it.
void warmEmojiCatalogue();

}  // namespace app
