#pragma once
// The main window's feature windows: the notification list its bell opens (its picks open the
// chat at the message, or the post) and the windows every subsystem registers for it.

namespace app {

void registerFeatureWindows();

}  // namespace app
