#pragma once
// Names the main window's content uses, exactly as the rest of the system writes them:
// userInfo keys of notifications, user-defaults keys, interface-text keys and named images.
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "ui/foundation/Palette.h"

namespace mainwindow {

// --- userInfo keys of the notifications the main view observes ---
inline const QString kGroupKey = QStringLiteral("group");
inline const QString kObjectKey = QStringLiteral("object");
inline const QString kMsgKey = QStringLiteral("msg");
inline const QString kChatKey = QStringLiteral("chat");
inline const QString kOfficialAccountChatKey = QStringLiteral("officialAccountChat");
inline const QString kRoomKey = QStringLiteral("room");
inline const QString kChatsKey = QStringLiteral("chats");
inline const QString kIndexKey = QStringLiteral("index");

// --- User defaults (application-wide) ---
// The left column's width.
inline const QString kMainProfileWidthKey = QStringLiteral("mainProfileW");

// --- Remote settings ---
inline const QString kMomentCountryBlocklistKey = QStringLiteral("feature_moment_country_blocklist");

// --- Log texts ---
inline const QString kLogoutLog = QStringLiteral("LOGOUT logoutVC.onLogoutBlock");
inline const QString kLogoutAndClearLog = QStringLiteral("LOGOUT logoutVC.onLogoutAndClearBlock");

// --- Colours ---
inline const QString kWindowColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
inline const QString kTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
inline const QString kSecondaryTextColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
inline const QString kBadgeColor = QStringLiteral(DNMR_HEX_BADGE);
inline const QString kDividerColor = QStringLiteral(DNMR_HEX_SEPARATOR);

// --- Named images ---
inline const QString kNotificationListImage = QStringLiteral("icon_chatlist_notification");
inline const QString kNotificationListOnImage = QStringLiteral("icon_chatlist_notification_on");
inline const QString kSeperatedWindowTipImage = QStringLiteral("image_chat_light");

// --- Chats in separate windows ---
using foundation::kSeperatedWindowNotification;
inline const QString kClosePopupWindowLog = QStringLiteral("Close popup Window");
// A chat's own window: its size when it opens.
inline constexpr int kSeperatedWindowWidth = 502;
inline constexpr int kSeperatedWindowHeight = 700;
// Texts of the tip shown in the right pane for a chat open in its own window.
inline const QString kSeperatedTipText = QStringLiteral("This chat is open in a separate window.");
inline const QString kSeperatedTipText2 = QStringLiteral("Show the chat here?");
inline const QString kShowSeperatedWindowText = QStringLiteral("Show Separate Window");
inline const QString kShowHereText = QStringLiteral("Show Here");

// --- Feature windows ---
// Keys of a kanban or card request (the notification's object).
inline const QString kShowKanbanRoomIdKey = QStringLiteral("D_SHOW_KANBAN_ROOM_ID");
inline const QString kShowKanbanCardIdKey = QStringLiteral("D_SHOW_KANBAN_CARD_ID");
inline const QString kShowKanbanPreTextKey = QStringLiteral("D_SHOW_KANBAN_PRE_TEXT");
inline const QString kShowKanbanPreFilesKey = QStringLiteral("D_SHOW_KANBAN_PRE_FILES");
inline const QString kShowKanbanBoardIdKey = QStringLiteral("D_SHOW_KANBAN_BOARD_ID");
inline const QString kCreateNewKey = QStringLiteral("CreateNew");
inline const QString kMomentTargetIDKey = QStringLiteral("momentTargetID");
using foundation::kNotifyAccountNameKey;
// Titles of the feature windows (interface-text keys); the password prompt and cards have none.
inline const QString kMeTitleKey = QStringLiteral("Me");
inline const QString kKanbanTitleKey = QStringLiteral("Kanban");
inline const QString kMomentTitleKey = QStringLiteral("Moment");
inline const QString kStickersTitleKey = QStringLiteral("Stickers");
inline const QString kKeepTitleKey = QStringLiteral("Keep");
inline const QString kPhotosTitleKey = QStringLiteral("Photos");
inline const QString kEmptyTitleKey = QStringLiteral("");
// A feature window without its content: "<feature> is not available in this version."
inline const QString kFeatureNotAvailableKey = QStringLiteral("feature_window_not_available");
inline const QString kSafeboxNeedSyncKey =
    QStringLiteral("To continue using Safe Box, please enable 'Sync to Brisvane server' on your mobile device.");

}  // namespace mainwindow
