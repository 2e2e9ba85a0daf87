#include "ui/im/IMViewSchedule.h"

#include "core/rooms/Contact.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace imschedule {

chatschedule::ChatScheduleMode& of(IMViewController& view) {
  return chatschedule::ChatScheduleMode::of(view, [&view] {
    QPointer<IMViewController> weak(&view);
    chatschedule::Parts parts;
    parts.room = [weak] { return chatschedule::Room{weak ? weak->roomInfo : nullptr, nullptr}; };
    parts.roomName = [weak] {
      const std::shared_ptr<Contact> peer = weak ? weak->peerContact() : nullptr;
      return peer ? peer->searchKey() : QString();
    };
    parts.hidesCount = [weak] {
      const std::shared_ptr<Contact> peer = weak ? weak->peerContact() : nullptr;
      return peer && (peer->isBotAccount() || peer->isSBAccount());
    };
    parts.modeChanged = [weak](bool on) {
      if (weak) weak->scheduleMode = on;
    };
    parts.enteringMode = [weak] {
      if (!weak) return;
      if (const auto& setBurnMode = IMViewController::later().setBurnMode)
        setBurnMode(*weak, false);
      else
        weak->burnMode = false;
      weak->quoteEdit().selectMessageViewOnCloseButton();
    };
    return chatschedule::withFrame(view, std::move(parts));
  });
}

}  // namespace imschedule
