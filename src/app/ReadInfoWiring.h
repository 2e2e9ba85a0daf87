#pragma once
// The read-info panel meets the one-to-one chat view: its message menu, clicks on a message's
// reaction summary and the reactions of an album photo open the panel over the view, for the
// messages that offer it. Registered once at start on the GUI thread.

namespace app {

void installReadInfoServices();

}  // namespace app
