#pragma once
// The read-info panel meets the chat views: the chat base's message information (from the message
// menu, a click on a message's reaction summary, an album photo's reactions) binds the view's one
// panel to the message and lays it over the view. Registered once at start on the GUI thread,
// after the base's own services (app/PreviewWiring.h).

namespace app {

void installReadInfoServices();

}  // namespace app
