#pragma once
// The bot actions of the one-to-one chat view meet the message cells that report them: a tap on
// a bot's full-display picture carrying a tap action. Registered once at start on the GUI thread.
namespace app {

void installLinksServices();

}  // namespace app
