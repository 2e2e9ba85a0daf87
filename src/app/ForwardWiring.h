#pragma once
// Forwarding meets the chat views: the chat base's forwarding model, and the message menu's
// forward and multi-copy entries of the one-to-one view. Registered once at start on the GUI
// thread.
namespace app {

void installForwardServices();

}  // namespace app
