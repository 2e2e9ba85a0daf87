#pragma once
// What every chat view does with its wallpaper: a picture this client saved in the documents
// folder found by its plain file name, read at a size fit for a screen, and shown behind the
// message table (or none: the table paints its own grey).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class IMBackgroundView;
class IMTableView;

namespace chatwallpaper {

// The file a custom key names: a plain file name of a file inside the documents folder (links
// resolved); nullopt for any other key. Keys come from synchronised settings, so separators, a
// leading dot or a link leading out of the folder are refused.
std::optional<QString> customWallpaperPath(const QString& key);
// The picture of a file or of its bytes, its longer side at most 3840 (a camera photo would
// decode to hundreds of megabytes); a null image when none can be read.
QImage readWallpaperImage(const QString& path);
QImage readWallpaperImage(const QByteArray& data);
// Shows the picture behind the transparent table, or with a null one hides the background view
// and gives the table its own "EDEDED".
void applyWallpaper(IMTableView* table, IMBackgroundView* background, const QImage& image);

}  // namespace chatwallpaper
