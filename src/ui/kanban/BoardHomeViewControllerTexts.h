#pragma once
#include "core/foundation/TextKeys.h"
// The kanban window's interface-text keys and the keys of the requests it posts.
#include <QString>

namespace kanbanwindow {

// Texts.
inline const QString kKanbanKey = QStringLiteral("Kanban");
inline const QString kShareKanbanKey = QStringLiteral("Share Kanban");
inline const QString kShareWithKey = QStringLiteral("Share With");
inline const QString kArchivedCardsKey = QStringLiteral("Archived Cards");
inline const QString kChatWallpaperKey = QStringLiteral("Chat Wallpaper");
inline const QString kCopyCardKey = QStringLiteral("Copy Card");
inline const QString& kAddKey = foundation::textkey::kAdd;
inline const QString kShareKey = QStringLiteral("btn_share");
inline const QString kArchiveAllKey = QStringLiteral("Are you sure you want to archive all the cards in this list?");
inline const QString kArchiveCardKey = QStringLiteral("Are you sure you want to archive this card?");
inline const QString kArchiveExpiryKey = QStringLiteral("Archived cards will be automatically deleted after 45 days.");
inline const QString kLeaveKey =
    QStringLiteral("Are you sure you want to leave Kanban? You will no longer see content in this Kanban.");
// The main window's "%@ is not available" text for a window whose content is not built.
inline const QString kNotAvailableKey = QStringLiteral("feature_window_not_available");

// Title forms, keys of texts: a label and the kanban's title (and a card's), worded per language
// (full-width brackets where the script uses them, a colon in the others).
inline const QString kTitleFormatKey = QStringLiteral("kanban_window_title_format");
inline const QString kCardTitleFormatKey = QStringLiteral("kanban_window_card_title_format");
inline constexpr char kArchiveMessageFormat[] = "%@\n%@";

// The card window request ("D_NOTIFICATION_KEEP_NAME_SHOW_CARD") and the reload notifications.
inline const QString kRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
inline const QString kCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
inline const QString kBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
inline const QString kKanbanIdKey = QStringLiteral("D_SHOW_KANBAN_KANBAN_ID");
inline const QString kPreTextKey = QStringLiteral("D_SHOW_KANBAN_PRE_TEXT");
inline const QString kCreateNewKey = QStringLiteral("CreateNew");
inline const QString kIsFavoriteKey = QStringLiteral("D_SHOW_KANBAN_IS_FAVORITE");
// The alert request's message.
inline const QString kAlertMessageKey = QStringLiteral("msg");

}  // namespace kanbanwindow
