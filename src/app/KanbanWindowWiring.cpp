/*
 * Makes the kanban content for a room or takes up the one already there. Only a new controller is
 * connected to the main window's table and loaded at once.
 */
#include "app/KanbanWindowWiring.h"

#include <QPointer>

#include "ui/kanban/BoardHomeViewController.h"
#include "ui/main/MainFeatureWindows.h"

namespace app {

void kanbanWindowContent(MainViewController::FeatureWindows& features) {
  features.kanbanContent = [](MainViewController* main, QWidget* current,
                              const mainview::FeatureRequest& request) -> QWidget* {
    if (auto* shown = qobject_cast<BoardHomeViewController*>(current)) {
      // The same room's window again: shown as it is; a closed one reloads as it shows.
      shown->setPerson(nullptr);
      shown->setGroup(nullptr);
      shown->setRoomId(request.roomId);
      return shown;
    }
    auto* controller = new BoardHomeViewController;
    // Turns null when the main window is deleted, so a close signal that arrives after that is
    // dropped instead of reaching a dead object.
    QPointer<MainViewController> owner(main);
    QObject::connect(controller, &BoardHomeViewController::kanbanDidClose, controller, [owner](const QString& roomId) {
      if (owner && owner->featureWindows()) owner->featureWindows()->kanbanDidClose(roomId);
    });
    // With person and group cleared, the room id alone says which kanban is meant.
    controller->setPerson(nullptr);
    controller->setGroup(nullptr);
    controller->setRoomId(request.roomId);
    controller->reload();
    return controller;
  };
}

}  // namespace app
