#include "app/LinksWiring.h"

#include "ui/im/IMViewBotActions.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"

namespace app {

void installLinksServices() {
  // Only the bot action is ours; the other cell services stay as they were registered.
  imcellclicks::Services services = IMViewCellClicks::services();
  services.onBotAction = [](IMViewController& vc, const QJsonObject& action) { vc.botActions().onBotAction(action); };
  IMViewCellClicks::setServices(std::move(services));
}

}  // namespace app
