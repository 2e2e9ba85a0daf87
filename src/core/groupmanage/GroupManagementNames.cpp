// The texts of GroupManagementNames.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/groupmanage/GroupManagementNames.h"

namespace groupmanage {

[[gnu::init_priority(101)]] const QString kGroupWallpaperMarker = QStringLiteral("group_wallpaper");

}  // namespace groupmanage
