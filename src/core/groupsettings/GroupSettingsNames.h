#pragma once
// Notification names, text keys and values of a conversation's own settings.
#include <QString>
#include <QtGlobal>

namespace groupsettings {

// Object {"id": contact id or group id, "timer": seconds}.
inline const QString kUpdateDeleteTimeNotification = QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME");
// Object: the conversation.
inline const QString kShowWallpaperSettingNotification = QStringLiteral("D_NOTIFICATION_SHOW_WALLPAPER_SETTING");
inline const QString kWallpaperChangeNotification = QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE");
inline const QString kReloadChatAppearanceNotification = QStringLiteral("D_Reload_Chat_Appearance");
// Object: the conversation whose history is to be exported.
inline const QString kShowExportChatHistoryNotification = QStringLiteral("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY");

// 40 x 365 days: keep forever. A delete time of 0 is shown and applied as this.
inline constexpr qint64 kKeepForeverSeconds = 1261440000;
// The delete-time notice: a system message whose send status names its kind.
inline constexpr int kDeleteTimeNoticeStatus = 501;

}  // namespace groupsettings
