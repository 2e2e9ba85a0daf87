#pragma once
// Names the main window's content uses, exactly as the rest of the system writes them:
// userInfo keys of notifications, user-defaults keys, interface-text keys and named images.
#include <QString>

#include "core/foundation/NotificationNames.h"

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
inline const QString kWindowColor = QStringLiteral("fafafa");
inline const QString kTextColor = QStringLiteral("03071A");
inline const QString kSecondaryTextColor = QStringLiteral("8D92A6");
inline const QString kBadgeColor = QStringLiteral("DC3232");
inline const QString kDividerColor = QStringLiteral("EBEBEB");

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

}  // namespace mainwindow
