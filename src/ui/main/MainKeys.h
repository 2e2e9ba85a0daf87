#pragma once
// Names the main window's content uses, exactly as the rest of the system writes them:
// notification names and their userInfo keys, user-defaults keys, interface-text keys and
// named images.
#include <QString>

namespace mainwindow {

// --- Notifications observed by the main view ---
inline const QString kUpdateTabbarAppIconBadgeNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_TABBAR_APPICON_BADGE");
inline const QString kPopupLogoutNotification = QStringLiteral("MainVCPopupLogoutVC");
inline const QString kGroupKickNotification = QStringLiteral("kGroupKickNotif");  // {"group": GroupInfoPtr}
inline const QString kChatBeDeleteNotification = QStringLiteral("ChatBeDelete");  // {"object": room}
inline const QString kPopupNormalAlertNotification = QStringLiteral("MainVCPopupNormalAlert");  // {"msg": text}
inline const QString kReloadProfileNotification = QStringLiteral("D_NOTIFICATION_RELOAD_PROFILE");
// Object: the account name whose notification-list mark changed.
inline const QString kReloadNotificationListNotification = QStringLiteral("D_NOTIFICATION_RELOAD_NOTIFICATION_LIST");
// {"chat": account name} or {"group": group id} or {"officialAccountChat": account name}
inline const QString kLocalNotificationProcessNotification = QStringLiteral("localNotificationProcess");
// {"room", "chats"}, posted by the message hub.
inline const QString kMessageIncomingMultiNotification = QStringLiteral("NOTIFICATION_MESSAGE_INCOMMING_MUTLI");
// Observed by the tab bar: {"index": number}.
inline const QString kChangeTabbarIndexNotification = QStringLiteral("D_CHANGE_TABBAR_INDEX");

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

}  // namespace mainwindow
