#pragma once
// Notification names and text keys of group management.
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"

namespace groupmanage {

using foundation::kPopupGroupBanMemberNotification;
using foundation::kReloadChatAppearanceNotification;
using foundation::kUpdateDeleteTimeNotification;
inline const QString& kNoPermissionKey = foundation::textkey::kNoPermission;
// The wallpaper marker a group record keeps after an upload.
extern const QString kGroupWallpaperMarker;
// 40 x 365 days: messages are never deleted.
inline constexpr qint64 kNeverDeleteSeconds = 1261440000;

}  // namespace groupmanage
