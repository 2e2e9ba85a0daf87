#pragma once
// A kanban card's attachment records meet the attachment tile (the tile's library cannot know
// the card records): its name, size, picture or not, object id and creator. Registered once at
// start.
namespace app {

void installKanbanAttachTiles();

}  // namespace app
