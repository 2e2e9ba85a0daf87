#pragma once
// Forwarding meets the chat views: the chat base's forwarding model and its forwarding (the message
// menu's forward and multi-copy entries are every chat view's). Registered once at start on the
// GUI thread.
namespace app {

void installForwardServices();

}  // namespace app
