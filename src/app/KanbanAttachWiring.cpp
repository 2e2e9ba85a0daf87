#include "app/KanbanAttachWiring.h"

#include "core/kanban/CardItems.h"
#include "ui/posts/PostAttachCollectionViewItem.h"

namespace app {

void installKanbanAttachTiles() {
  postattach::hooks().cardFileInfo =
      [](const std::shared_ptr<void>& cardFileData) -> std::optional<postattach::CardFileInfo> {
    // Only the card views put records there, and only CardFileData ones.
    const auto file = std::static_pointer_cast<CardFileData>(cardFileData);
    if (!file) return std::nullopt;
    return postattach::CardFileInfo{file->fileName, file->size, file->isImageFile(), file->objectID, file->creatorId};
  };
}

}  // namespace app
