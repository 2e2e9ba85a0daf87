#pragma once
// The kanban and card windows meet their secondary windows built beside them: the archived cards
// and card copy windows of the kanban window, the cover picker of the card window. Registered once
// at start on the GUI thread.
namespace app {

void installKanbanSecondaryWindows();

}  // namespace app
