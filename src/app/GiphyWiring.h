#pragma once
// The GIF service meets the chat views: a GIF message's rows look their GIF up by id through the
// GIF client. Registered once at start on the GUI thread, after the message items.
namespace app {

void installGiphyLookUp();

}  // namespace app
