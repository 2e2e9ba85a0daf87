#pragma once
// The group chat view's schedule mode: the shared mode (chatschedule::ChatScheduleMode) with this
// kind's parts: the group record, its name in the confirmation, the speaking limit before the
// picker, and self-destruct mode and the quote or edit bar closed when the mode goes on. GUI thread.
#include "ui/chat/ChatScheduleMode.h"

class GroupIMViewController;

namespace groupschedule {

// Made on first use; it connects the view's clock button.
chatschedule::ChatScheduleMode& of(GroupIMViewController& view);

}  // namespace groupschedule
