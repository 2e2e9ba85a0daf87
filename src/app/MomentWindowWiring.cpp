#include "app/MomentWindowWiring.h"

#include "ui/posts/BVPostViewController.h"

namespace app {

void momentWindowContent(MainViewController::FeatureWindows& features) {
  features.momentContent = [](MainViewController*, QWidget* current,
                              const mainview::FeatureRequest& request) -> QWidget* {
    auto* feed = qobject_cast<BVPostViewController*>(current);
    if (!feed) feed = new BVPostViewController;
    const bool changed = feed->targetID != request.targetID;
    feed->targetID = request.targetID;
    // Already shown: a new person's list (or back to the feed) shows at once, not at the next opening.
    if (changed && feed->isVisible()) {
      if (request.targetID) {
        feed->viewDidDisappear();
        feed->viewWillAppear();
      } else {
        feed->backAction();
      }
    }
    return feed;
  };
}

}  // namespace app
