#pragma once
// The texts of kanban event messages meet the views that show them: the chat list's line and
// desktop notifications in the activity wording (naming the card), the chat notice rows and the
// kanban bubbles in the chat wording (their row shows the card). Registered once at start.
namespace app {

void installKanbanTexts();

}  // namespace app
