// The texts of MainKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/main/MainKeys.h"

namespace mainwindow {

// GCC runs initializers with a lower priority number first and objects without the attribute last,
// and numbers up to 100 are reserved, so 101 is the earliest a program may ask for. A global in
// another source file of the same binary that reads one of these texts while it is being
// constructed therefore finds it ready.
[[gnu::init_priority(101)]] const QString kGroupKey = QStringLiteral("group");
// A constant at namespace scope is normally private to its source file. The extern declaration in
// the included header is what gives each of these names one shared definition, so a constant added
// here without its header line cannot be linked from elsewhere.
[[gnu::init_priority(101)]] const QString kObjectKey = QStringLiteral("object");
[[gnu::init_priority(101)]] const QString kMsgKey = QStringLiteral("msg");
[[gnu::init_priority(101)]] const QString kChatKey = QStringLiteral("chat");
[[gnu::init_priority(101)]] const QString kOfficialAccountChatKey = QStringLiteral("officialAccountChat");
[[gnu::init_priority(101)]] const QString kRoomKey = QStringLiteral("room");
[[gnu::init_priority(101)]] const QString kChatsKey = QStringLiteral("chats");
[[gnu::init_priority(101)]] const QString kIndexKey = QStringLiteral("index");
// Stored settings are found by this exact text, so a changed spelling reads as a width that was
// never saved.
[[gnu::init_priority(101)]] const QString kMainProfileWidthKey = QStringLiteral("mainProfileW");
[[gnu::init_priority(101)]] const QString kMomentCountryBlocklistKey =
    QStringLiteral("feature_moment_country_blocklist");
// This text and the next both start with LOGOUT, so one search of the log finds either way out.
[[gnu::init_priority(101)]] const QString kLogoutLog = QStringLiteral("LOGOUT logoutVC.onLogoutBlock");
[[gnu::init_priority(101)]] const QString kLogoutAndClearLog = QStringLiteral("LOGOUT logoutVC.onLogoutAndClearBlock");
// updateNotificationListIcon() picks this or the "_on" name and passes it to
// StyleUtil::getImageByName, so both must match existing image names.
[[gnu::init_priority(101)]] const QString kNotificationListImage = QStringLiteral("icon_chatlist_notification");
[[gnu::init_priority(101)]] const QString kNotificationListOnImage = QStringLiteral("icon_chatlist_notification_on");
[[gnu::init_priority(101)]] const QString kSeperatedWindowTipImage = QStringLiteral("image_chat_light");
[[gnu::init_priority(101)]] const QString kClosePopupWindowLog = QStringLiteral("Close popup Window");
[[gnu::init_priority(101)]] const QString kSeperatedTipText = QStringLiteral("This chat is open in a separate window.");
[[gnu::init_priority(101)]] const QString kSeperatedTipText2 = QStringLiteral("Show the chat here?");
[[gnu::init_priority(101)]] const QString kShowSeperatedWindowText = QStringLiteral("Show Separate Window");
[[gnu::init_priority(101)]] const QString kShowHereText = QStringLiteral("Show Here");
// The sender and the reader of a request must use the same constant: a QVariantMap lookup is
// case-sensitive and gives an invalid value, not an error, for a key it lacks.
[[gnu::init_priority(101)]] const QString kShowKanbanRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
[[gnu::init_priority(101)]] const QString kShowKanbanCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
[[gnu::init_priority(101)]] const QString kShowKanbanPreTextKey = QStringLiteral("D_SHOW_KANBAN_PRE_TEXT");
[[gnu::init_priority(101)]] const QString kShowKanbanPreFilesKey = QStringLiteral("D_SHOW_KANBAN_PRE_FILES");
[[gnu::init_priority(101)]] const QString kShowKanbanBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
[[gnu::init_priority(101)]] const QString kCreateNewKey = QStringLiteral("CreateNew");
[[gnu::init_priority(101)]] const QString kMomentTargetIDKey = QStringLiteral("momentTargetID");
[[gnu::init_priority(101)]] const QString kMeTitleKey = QStringLiteral("Me");
[[gnu::init_priority(101)]] const QString kKanbanTitleKey = QStringLiteral("Kanban");
[[gnu::init_priority(101)]] const QString kMomentTitleKey = QStringLiteral("Moment");
[[gnu::init_priority(101)]] const QString kStickersTitleKey = QStringLiteral("Stickers");
[[gnu::init_priority(101)]] const QString kKeepTitleKey = QStringLiteral("Keep");
[[gnu::init_priority(101)]] const QString kPhotosTitleKey = QStringLiteral("Photos");
[[gnu::init_priority(101)]] const QString kEmptyTitleKey = QStringLiteral("");
[[gnu::init_priority(101)]] const QString kFeatureNotAvailableKey = QStringLiteral("feature_window_not_available");
[[gnu::init_priority(101)]] const QString kSafeboxNeedSyncKey =
    QStringLiteral("To continue using Safe Box, please enable 'Sync to Brisvane server' on your mobile device.");

}  // namespace mainwindow

namespace mainwindow {

// QStringLiteral pastes a prefix onto its argument at compile time, so each palette macro must
// expand to a plain string literal and not to a QString or a QColor. The main view turns such a
// text into a color with StyleUtil::colorWithHex.
[[gnu::init_priority(101)]] const QString kWindowColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
[[gnu::init_priority(101)]] const QString kTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
[[gnu::init_priority(101)]] const QString kSecondaryTextColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
[[gnu::init_priority(101)]] const QString kBadgeColor = QStringLiteral(DNMR_HEX_BADGE);
[[gnu::init_priority(101)]] const QString kDividerColor = QStringLiteral(DNMR_HEX_SEPARATOR);

}  // namespace mainwindow
