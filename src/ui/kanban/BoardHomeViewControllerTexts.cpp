// The texts of BoardHomeViewControllerTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardHomeViewControllerTexts.h"

namespace kanbanwindow {

// Defines the kanban window's shared text constants, which serve as lookup keys for localized
// texts or as keys of request and notification maps. Each has init_priority 101, the earliest that
// GCC and Clang leave to programs, so that they are built before static objects of default
// priority in other files, which may then read them. The header's extern declarations must be seen
// first, since a const at namespace scope would otherwise be private to this file.
[[gnu::init_priority(101)]] const QString kKanbanKey = QStringLiteral("Kanban");
[[gnu::init_priority(101)]] const QString kShareKanbanKey = QStringLiteral("Share Kanban");
[[gnu::init_priority(101)]] const QString kShareWithKey = QStringLiteral("Share With");
[[gnu::init_priority(101)]] const QString kArchivedCardsKey = QStringLiteral("Archived Cards");
[[gnu::init_priority(101)]] const QString kChatWallpaperKey = QStringLiteral("Chat Wallpaper");
[[gnu::init_priority(101)]] const QString kCopyCardKey = QStringLiteral("Copy Card");
[[gnu::init_priority(101)]] const QString kShareKey = QStringLiteral("btn_share");
// The whole sentence is the key handed to localized, so rewording it here also changes which entry
// is looked up.
[[gnu::init_priority(101)]] const QString kArchiveAllKey =
    QStringLiteral("Are you sure you want to archive all the cards in this list?");
[[gnu::init_priority(101)]] const QString kArchiveCardKey =
    QStringLiteral("Are you sure you want to archive this card?");
[[gnu::init_priority(101)]] const QString kArchiveExpiryKey =
    QStringLiteral("Archived cards will be automatically deleted after 45 days.");
[[gnu::init_priority(101)]] const QString kLeaveKey =
    QStringLiteral("Are you sure you want to leave Kanban? You will no longer see content in this Kanban.");
[[gnu::init_priority(101)]] const QString kNotAvailableKey = QStringLiteral("feature_window_not_available");
// Takes two arguments, a label and the kanban's title; the card form below takes the card's title
// as a third.
[[gnu::init_priority(101)]] const QString kTitleFormatKey = QStringLiteral("kanban_window_title_format");
[[gnu::init_priority(101)]] const QString kCardTitleFormatKey = QStringLiteral("kanban_window_card_title_format");
// Receivers read the notification maps by these exact strings, so posters must use the same
// constants.
[[gnu::init_priority(101)]] const QString kRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
[[gnu::init_priority(101)]] const QString kCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
[[gnu::init_priority(101)]] const QString kBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
[[gnu::init_priority(101)]] const QString kKanbanIdKey = QStringLiteral("D_SHOW_KANBAN_KANBAN_ID");
[[gnu::init_priority(101)]] const QString kPreTextKey = QStringLiteral("D_SHOW_KANBAN_PRE_TEXT");
[[gnu::init_priority(101)]] const QString kCreateNewKey = QStringLiteral("CreateNew");
[[gnu::init_priority(101)]] const QString kIsFavoriteKey = QStringLiteral("D_SHOW_KANBAN_IS_FAVORITE");
[[gnu::init_priority(101)]] const QString kAlertMessageKey = QStringLiteral("msg");

}  // namespace kanbanwindow
