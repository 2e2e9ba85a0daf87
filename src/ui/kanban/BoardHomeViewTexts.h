#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys, image names and drag types of the kanban board view.
#include <QString>

namespace kanbanboard {

extern const QString kSearchTip;  // the chat list's table
extern const QString kArchivedCards;
extern const QString kKanbanBackground;
extern const QString kShareKanban;
extern const QString kLeaveKanban;
extern const QString kActivity;
inline const QString& kAddToFavorite = foundation::textkey::kAddToFavorite;            // the chat list menu's table
inline const QString& kRemoveFromFavorite = foundation::textkey::kRemoveFromFavorite;  // the chat list menu's table
extern const QString kWordLimit;                                                       // the remark editor's table

extern const QString kSearchIcon;
extern const QString kSearchHoverIcon;
extern const QString kArchiveIcon;
extern const QString kBackgroundIcon;
extern const QString kShareIcon;
extern const QString kLeaveIcon;
extern const QString kActivityIcon;
extern const QString kFavoriteStartIcon;
extern const QString kFavoriteIcon;
extern const QString kFavoriteFilledIcon;
extern const QString kBannerSearchIcon;
extern const QString kCancelSearchIcon;
extern const QString kDefaultWallpaper;

// The drag type of a list; card drags use the list column's "BoardCellData".
extern const QString kBoardDragType;

// Keys of the drag payloads (a JSON object).
extern const QString kPayloadKanbanId;
extern const QString kPayloadBoardId;
extern const QString kPayloadCardId;
extern const QString kPayloadIndex;

}  // namespace kanbanboard
