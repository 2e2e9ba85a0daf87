/*
 * Supplies the shared schedule mode with callbacks that ask the group view for its state at the
 * moment they run, so a room or limit that changes later is still seen. The list behind the header
 * button is a separate path: it goes through a registered hook and does not touch the mode.
 */
#include "ui/group/GroupViewSchedule.h"

#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSpeakLimits.h"

namespace groupschedule {

chatschedule::ChatScheduleMode& of(GroupIMViewController& view) {
  return chatschedule::ChatScheduleMode::of(view, [&view] {
    // Each part holds this weak pointer, so one called after the view is gone answers with no
    // room, an empty name or a refusal.
    QPointer<GroupIMViewController> weak(&view);
    chatschedule::Parts parts;
    parts.room = [weak] { return chatschedule::Room{nullptr, weak ? weak->roomInfo() : nullptr}; };
    parts.roomName = [weak] {
      const GroupInfoPtr group = weak ? weak->roomInfo() : nullptr;
      return group ? group->searchKey() : QString();
    };
    parts.mayOpenPicker = [weak] {
      if (!weak) return false;
      if (weak->speakLimits().canSpeak()) return true;
      weak->speakLimits().showlimitSpeakingToast();
      return false;
    };
    parts.enteringMode = [weak] {
      if (!weak) return;
      weak->setBurnMode(false);
      weak->selectMessageViewOnCloseButton();
    };
    return chatschedule::withFrame(view, std::move(parts));
  });
}

}  // namespace groupschedule

void GroupIMViewController::onHeadViewScheduleButton() {
  if (!later().showScheduleListVC) {
    DLogInfo("%s the scheduled-message list is not available", "onHeadViewScheduleButton");
    return;
  }
  later().showScheduleListVC(*this);
}
