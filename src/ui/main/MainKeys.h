#pragma once
// Names the main window's content uses, exactly as the rest of the system writes them:
// userInfo keys of notifications, user-defaults keys, interface-text keys and named images.
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "ui/foundation/Palette.h"

namespace mainwindow {

// --- userInfo keys of the notifications the main view observes ---
extern const QString kGroupKey;
extern const QString kObjectKey;
extern const QString kMsgKey;
extern const QString kChatKey;
extern const QString kOfficialAccountChatKey;
extern const QString kRoomKey;
extern const QString kChatsKey;
extern const QString kIndexKey;

// --- User defaults (application-wide) ---
// The left column's width.
extern const QString kMainProfileWidthKey;

// --- Remote settings ---
extern const QString kMomentCountryBlocklistKey;

// --- Log texts ---
extern const QString kLogoutLog;
extern const QString kLogoutAndClearLog;

// --- Colours ---
extern const QString kWindowColor;
extern const QString kTextColor;
extern const QString kSecondaryTextColor;
extern const QString kBadgeColor;
extern const QString kDividerColor;

// --- Named images ---
extern const QString kNotificationListImage;
extern const QString kNotificationListOnImage;
extern const QString kSeperatedWindowTipImage;

// --- Chats in separate windows ---
using foundation::kSeperatedWindowNotification;
extern const QString kClosePopupWindowLog;
// A chat's own window: its size when it opens.
inline constexpr int kSeperatedWindowWidth = 502;
inline constexpr int kSeperatedWindowHeight = 700;
// Texts of the tip shown in the right pane for a chat open in its own window.
extern const QString kSeperatedTipText;
extern const QString kSeperatedTipText2;
extern const QString kShowSeperatedWindowText;
extern const QString kShowHereText;

// --- Feature windows ---
// Keys of a kanban or card request (the notification's object).
extern const QString kShowKanbanRoomIdKey;
extern const QString kShowKanbanCardIdKey;
extern const QString kShowKanbanPreTextKey;
extern const QString kShowKanbanPreFilesKey;
extern const QString kShowKanbanBoardIdKey;
extern const QString kCreateNewKey;
extern const QString kMomentTargetIDKey;
using foundation::kNotifyAccountNameKey;
// Titles of the feature windows (interface-text keys); the password prompt and cards have none.
extern const QString kMeTitleKey;
extern const QString kKanbanTitleKey;
extern const QString kMomentTitleKey;
extern const QString kStickersTitleKey;
extern const QString kKeepTitleKey;
extern const QString kPhotosTitleKey;
extern const QString kEmptyTitleKey;
// A feature window without its content: "<feature> is not available in this version."
extern const QString kFeatureNotAvailableKey;
extern const QString kSafeboxNeedSyncKey;

}  // namespace mainwindow
