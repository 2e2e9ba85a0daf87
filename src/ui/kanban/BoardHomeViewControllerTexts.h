#pragma once
#include "core/foundation/TextKeys.h"
// The kanban window's interface-text keys and the keys of the requests it posts.
#include <QString>

namespace kanbanwindow {

// Texts.
extern const QString kKanbanKey;
extern const QString kShareKanbanKey;
extern const QString kShareWithKey;
extern const QString kArchivedCardsKey;
extern const QString kChatWallpaperKey;
extern const QString kCopyCardKey;
inline const QString& kAddKey = foundation::textkey::kAdd;
extern const QString kShareKey;
extern const QString kArchiveAllKey;
extern const QString kArchiveCardKey;
extern const QString kArchiveExpiryKey;
extern const QString kLeaveKey;
// The main window's "%@ is not available" text for a window whose content is not built.
extern const QString kNotAvailableKey;

// Title forms, keys of texts: a label and the kanban's title (and a card's), worded per language
// (full-width brackets where the script uses them, a colon in the others).
extern const QString kTitleFormatKey;
extern const QString kCardTitleFormatKey;
inline constexpr char kArchiveMessageFormat[] = "%@\n%@";

// The card window request ("D_NOTIFICATION_KEEP_NAME_SHOW_CARD") and the reload notifications.
extern const QString kRoomIdKey;
extern const QString kCardIdKey;
extern const QString kBoardIdKey;
extern const QString kKanbanIdKey;
extern const QString kPreTextKey;
extern const QString kCreateNewKey;
extern const QString kIsFavoriteKey;
// The alert request's message.
extern const QString kAlertMessageKey;

}  // namespace kanbanwindow
