#pragma once
// The one-to-one chat view's schedule mode: the shared mode (chatschedule::ChatScheduleMode) with
// this kind's parts: the peer's room, its search key in the confirmation, no count for a bot,
// and burn mode and the quote or edit bar closed when the mode goes on; and burn mode itself.
// GUI thread.
#include "ui/chat/ChatScheduleMode.h"

class IMViewController;

namespace imschedule {

// Made on first use; it connects the view's clock button.
chatschedule::ChatScheduleMode& of(IMViewController& view);

// Burn mode, the other input mode: on switches schedule mode off; either way the time chosen in
// the burn-time menu (none: 0) becomes the peer's read-to-delete time when it differs, stored
// with its notice row, and the burn button and placeholder follow.
void setBurnMode(IMViewController& view, bool on);

}  // namespace imschedule
