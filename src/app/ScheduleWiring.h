#pragma once
// Scheduled messages meet the chat views: the one-to-one and group views' schedule mode (the
// clock button, the picker, every send kind routed to the scheduling model while it is on, the
// header's count) and the scheduling model each view makes. Registered once at start on the GUI
// thread, after the sticker work (a sticker picked in schedule mode is scheduled, not sent).

namespace app {

void installScheduleMode();

}  // namespace app
