#include "app/BoardMeWindowWiring.h"

#include "app/KanbanListWiring.h"
#include "core/session/LoginManager.h"
#include "ui/kanban/BoardMeViewController.h"

namespace app {

void boardMeWindowContent(MainViewController::FeatureWindows& features) {
  features.boardMeContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    if (auto* page = qobject_cast<BoardMeViewController*>(current)) return page;
    // The model is the signed-in account's, held by its retained-message servicer.
    return new BoardMeViewController([] { return boardMeModelOf(LoginManager::instance().loginAccountName()); });
  };
}

}  // namespace app
