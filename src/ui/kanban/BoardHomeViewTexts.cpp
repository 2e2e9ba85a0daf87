// The texts of BoardHomeViewTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardHomeViewTexts.h"

namespace kanbanboard {

// The priority has these texts built before static objects that have none or a higher number, so
// those may use them in their own initialisation. Numbers up to 100 are reserved, which makes 101
// the earliest a program may take. The header has to stay included: its extern declarations give
// these constants external linkage, which const objects would otherwise lack.
[[gnu::init_priority(101)]] const QString kArchivedCards = QStringLiteral("Archived Cards");
[[gnu::init_priority(101)]] const QString kKanbanBackground = QStringLiteral("Kanban Background");
[[gnu::init_priority(101)]] const QString kShareKanban = QStringLiteral("Share Kanban");
[[gnu::init_priority(101)]] const QString kLeaveKanban = QStringLiteral("Leave Kanban");
[[gnu::init_priority(101)]] const QString kActivity = QStringLiteral("Activity");
[[gnu::init_priority(101)]] const QString kSearchIcon = QStringLiteral("icon_me_kanban_search");
// Replaces kSearchIcon on the search button for as long as the banner is open.
[[gnu::init_priority(101)]] const QString kSearchHoverIcon = QStringLiteral("icon_chat_search_hover");
[[gnu::init_priority(101)]] const QString kArchiveIcon = QStringLiteral("icon_kanban_archive");
[[gnu::init_priority(101)]] const QString kBackgroundIcon = QStringLiteral("icon_kanban_changebg");
[[gnu::init_priority(101)]] const QString kShareIcon = QStringLiteral("icon_chat_invite");
[[gnu::init_priority(101)]] const QString kLeaveIcon = QStringLiteral("icon_kanban_leave");
[[gnu::init_priority(101)]] const QString kActivityIcon = QStringLiteral("icon_me_kanban_activity");
[[gnu::init_priority(101)]] const QString kFavoriteStartIcon = QStringLiteral("icon_me_favorite_on");
[[gnu::init_priority(101)]] const QString kFavoriteIcon = QStringLiteral("icon_kanban_favorite");
[[gnu::init_priority(101)]] const QString kFavoriteFilledIcon = QStringLiteral("icon_kanban_favorite_filled");
[[gnu::init_priority(101)]] const QString kBannerSearchIcon = QStringLiteral("icon_chatlist_search");
[[gnu::init_priority(101)]] const QString kCancelSearchIcon = QStringLiteral("icon_screenshot_cancel");
[[gnu::init_priority(101)]] const QString kDefaultWallpaper = QStringLiteral("wallpaper_default");
// Written by boardDragData and looked for on a drop. It must stay different from the card drag
// type, which is how a list and a card are told apart.
[[gnu::init_priority(101)]] const QString kBoardDragType = QStringLiteral("TestData");
// This key and the list's are required in both kinds of payload; without either, the drop is
// ignored.
[[gnu::init_priority(101)]] const QString kPayloadKanbanId = QStringLiteral("kanbanId");
[[gnu::init_priority(101)]] const QString kPayloadBoardId = QStringLiteral("boardId");
// Present in card payloads only.
[[gnu::init_priority(101)]] const QString kPayloadCardId = QStringLiteral("cardId");
[[gnu::init_priority(101)]] const QString kPayloadIndex = QStringLiteral("index");

}  // namespace kanbanboard

namespace kanbanboard {

[[gnu::init_priority(101)]] const QString kSearchTip = QStringLiteral("btn_search");
[[gnu::init_priority(101)]] const QString kWordLimit = QStringLiteral("The word limit has been reached");

}  // namespace kanbanboard
