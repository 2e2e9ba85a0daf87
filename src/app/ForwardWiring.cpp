#include "app/ForwardWiring.h"

#include <memory>

#include "core/forward/ForwardModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewForward.h"
#include "ui/im/IMViewMessageMenu.h"

namespace app {

void installForwardServices() {
  BaseMessageViewController::setForwardModelFactory([] { return std::make_shared<ForwardModel>(); });
  immenu::Services menu = IMViewMessageMenu::services();
  menu.forwardMessage = [](IMViewController& vc, const immenu::MenuModel& model) {
    vc.forward().forwardMessageByObject(model);
  };
  menu.multiCopyMessage = [](IMViewController& vc, const immenu::MenuModel& model) {
    vc.forward().multiCopyMessageByObject(model);
  };
  IMViewMessageMenu::setServices(menu);
}

}  // namespace app
