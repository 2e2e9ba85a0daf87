#pragma once
// The sticker picker page meets the chat views: the one-to-one, group and broadcast views each get
// their picker page from here, and a sticker chosen on it is sent in that chat. Registered once at
// start on the GUI thread.

namespace app {

void installStickerPicker();

}  // namespace app
