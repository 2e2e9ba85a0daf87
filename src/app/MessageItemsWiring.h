#pragma once
// The bubble items of the message list meet the chat views that make them: the one-to-one
// view's media rows (voice, contact card, sticker, photo, video, call record), the chat base's
// special rows (album, post share, album notice, kanban card, card share, due date), and what the
// view's clicks, forwarding and quote bar read of an item. Registered once at start on the GUI
// thread, before any chat view is made.
namespace app {

void installMessageItems();

}  // namespace app
