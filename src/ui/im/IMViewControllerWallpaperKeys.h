#pragma once
// How a chat's wallpaper key becomes what shows behind its message table (read off the GUI thread).
#include <QImage>
#include <QString>
#include <optional>

#include "ui/chat/ChatWallpaper.h"

namespace imwallpaper {

// The plain choice: no picture, the table's own grey.
inline const QString kWhiteColorWallpaperKey = QStringLiteral("wallpaper_default");
// The built-in default wallpaper.
inline const QString kDefaultWallpaperKey = QStringLiteral("wallpaper_00");

using chatwallpaper::customWallpaperPath;
// A "wallpaper_..." image of the application (not the plain choice).
bool isBuiltInWallpaperKey(const QString& key);

struct Choice {
  bool white = false;  // the plain choice: no picture
  QImage image;        // otherwise the picture
};
// The room's key, else the account's, else the default; a refused key shows the default.
Choice resolve(const QString& roomKey, const QString& globalKey);

}  // namespace imwallpaper
