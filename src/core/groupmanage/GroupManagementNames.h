#pragma once
// Notification names and text keys of group management.
#include <QString>

namespace groupmanage {

inline const QString kUpdateDeleteTimeNotification = QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME");
inline const QString kReloadChatAppearanceNotification = QStringLiteral("D_Reload_Chat_Appearance");
inline const QString kPopupGroupBanMemberNotification = QStringLiteral("MainVCPopupGroupBanMemberVC");
inline const QString kNoPermissionKey = QStringLiteral("No permission");
// The wallpaper marker a group record keeps after an upload.
inline const QString kGroupWallpaperMarker = QStringLiteral("group_wallpaper");
// 40 x 365 days: messages are never deleted.
inline constexpr qint64 kNeverDeleteSeconds = 1261440000;

}  // namespace groupmanage
