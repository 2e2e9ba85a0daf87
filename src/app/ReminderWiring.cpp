/*
 * Connects the message menu's two reminder entries and the group view's close hook to methods the
 * views already have; no state is kept here.
 */
#include "app/ReminderWiring.h"

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/group/GroupIMViewController.h"

namespace app {

void installReminderServices() {
  ChatMessageMenu::hook(&chatmenu::Hooks::remindMe) = [](BaseMessageViewController& vc,
                                                         const ChatMessageSubject& subject) { vc.remindMe(subject); };
  ChatMessageMenu::hook(&chatmenu::Hooks::remindOthers) =
      [](BaseMessageViewController& vc, const ChatMessageSubject& subject) { vc.remindOthers(subject); };
  // One hook covers two windows, so both the reminder and its custom variant are closed together.
  GroupIMViewController::hook(&grouplater::Later::closeReminderVC) = [](GroupIMViewController& vc) {
    vc.closeReminderVC();
    vc.closeReminderMeCustomVC();
  };
}

}  // namespace app
