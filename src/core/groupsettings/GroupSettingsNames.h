#pragma once
// Notification names, text keys and values of a conversation's own settings.
#include <QString>
#include <QtGlobal>

#include "core/foundation/NotificationNames.h"

namespace groupsettings {

using foundation::kReloadChatAppearanceNotification;
using foundation::kShowExportChatHistoryNotification;
using foundation::kShowWallpaperSettingNotification;
using foundation::kUpdateDeleteTimeNotification;
using foundation::kWallpaperChangeNotification;

// 40 x 365 days: keep forever. A delete time of 0 is shown and applied as this.
inline constexpr qint64 kKeepForeverSeconds = 1261440000;
// The delete-time notice: a system message whose send status names its kind.
inline constexpr int kDeleteTimeNoticeStatus = 501;

}  // namespace groupsettings
