#include "app/MeWiring.h"

#include "core/reminders/ReminderModel.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/MeViewController.h"

namespace app {

void meWindowContent(MainViewController::FeatureWindows& features) {
  ReminderModel::setNamedImageLoader([](const QString& name) { return StyleUtil::getImageByName(name); });
  features.meContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    if (auto* me = qobject_cast<MeViewController*>(current)) return me;
    return new MeViewController;
  };
}

}  // namespace app
