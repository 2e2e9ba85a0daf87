#include "app/ReminderWiring.h"

#include "ui/chat/ChatMessageSubject.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"

namespace app {

void installReminderServices() {
  immenu::Services menu = IMViewMessageMenu::services();
  menu.remindMe = [](IMViewController& vc, const immenu::MenuModel& subject) { vc.remindMe(subject); };
  menu.remindOthers = [](IMViewController& vc, const immenu::MenuModel& subject) { vc.remindOthers(subject); };
  IMViewMessageMenu::setServices(menu);

  GroupIMViewController::Later later = GroupIMViewController::later();
  later.remindMe = [](GroupIMViewController& vc, const ChatMessageSubject& subject) { vc.remindMe(subject); };
  later.remindOthers = [](GroupIMViewController& vc, const ChatMessageSubject& subject) { vc.remindOthers(subject); };
  later.closeReminderVC = [](GroupIMViewController& vc) {
    vc.closeReminderVC();
    vc.closeReminderMeCustomVC();
  };
  GroupIMViewController::setLater(std::move(later));
}

}  // namespace app
