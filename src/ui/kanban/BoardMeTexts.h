#pragma once
#include "core/foundation/TextKeys.h"
// Interface-text keys and request keys of the my-kanbans page and the list chooser.
#include <QString>

namespace boardme {

extern const QString kNoKanbanKey;
extern const QString kNoKanbanDetailKey;
// The tile's menu (the chat list's table holds these keys).
inline const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
inline const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
// The chooser's buttons.
inline const QString& kCancelKey = foundation::textkey::kCancel;
inline const QString& kDoneKey = foundation::textkey::kDone;

// The request of "D_NOTIFICATION_SHOW_KANBAN" and the main window's alert.
inline constexpr char kShowKanbanRoomIdKey[] = "D_SHOW_KANBAN_ROOM_ID";
inline constexpr char kAlertMessageKey[] = "msg";

}  // namespace boardme
