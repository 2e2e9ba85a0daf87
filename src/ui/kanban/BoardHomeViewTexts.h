#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys, image names and drag types of the kanban board view.
#include <QString>

namespace kanbanboard {

inline const QString kSearchTip = QStringLiteral("btn_search");  // the chat list's table
inline const QString kArchivedCards = QStringLiteral("Archived Cards");
inline const QString kKanbanBackground = QStringLiteral("Kanban Background");
inline const QString kShareKanban = QStringLiteral("Share Kanban");
inline const QString kLeaveKanban = QStringLiteral("Leave Kanban");
inline const QString kActivity = QStringLiteral("Activity");
inline const QString& kAddToFavorite = foundation::textkey::kAddToFavorite;            // the chat list menu's table
inline const QString& kRemoveFromFavorite = foundation::textkey::kRemoveFromFavorite;  // the chat list menu's table
inline const QString kWordLimit = QStringLiteral("The word limit has been reached");   // the remark editor's table

inline const QString kSearchIcon = QStringLiteral("icon_me_kanban_search");
inline const QString kSearchHoverIcon = QStringLiteral("icon_chat_search_hover");
inline const QString kArchiveIcon = QStringLiteral("icon_kanban_archive");
inline const QString kBackgroundIcon = QStringLiteral("icon_kanban_changebg");
inline const QString kShareIcon = QStringLiteral("icon_chat_invite");
inline const QString kLeaveIcon = QStringLiteral("icon_kanban_leave");
inline const QString kActivityIcon = QStringLiteral("icon_me_kanban_activity");
inline const QString kFavoriteStartIcon = QStringLiteral("icon_me_favorite_on");
inline const QString kFavoriteIcon = QStringLiteral("icon_kanban_favorite");
inline const QString kFavoriteFilledIcon = QStringLiteral("icon_kanban_favorite_filled");
inline const QString kBannerSearchIcon = QStringLiteral("icon_chatlist_search");
inline const QString kCancelSearchIcon = QStringLiteral("icon_screenshot_cancel");
inline const QString kDefaultWallpaper = QStringLiteral("wallpaper_default");

// The drag type of a list; card drags use the list column's "BoardCellData".
inline const QString kBoardDragType = QStringLiteral("TestData");

// Keys of the drag payloads (a JSON object).
inline const QString kPayloadKanbanId = QStringLiteral("kanbanId");
inline const QString kPayloadBoardId = QStringLiteral("boardId");
inline const QString kPayloadCardId = QStringLiteral("cardId");
inline const QString kPayloadIndex = QStringLiteral("index");

}  // namespace kanbanboard
