#pragma once
// The account's kanban list (BoardMeModel) and what waits for it: the retained-message servicer
// makes it for the signed-in account and refreshes it, kanban notices reload it, the chat views'
// kanban dots and the notification list's kanban titles answer from it. Registered once at start
// on the GUI thread, after the retained-message servicer's later areas.
#include <QString>
#include <memory>

class BoardMeModel;

namespace app {

void installKanbanList();

// The model of the account's running retained-message servicer; null when there is none.
std::shared_ptr<BoardMeModel> boardMeModelOf(const QString& accountName);

}  // namespace app
