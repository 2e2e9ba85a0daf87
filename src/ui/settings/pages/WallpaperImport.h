#pragma once
// Wallpaper keys and the files behind them. A key names a built-in picture ("wallpaper_00" ...),
// the plain background "wallpaper_default", or a picture the user imported: a plain file name in
// the wallpaper folder (the Documents folder), resolved only inside it.
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace wallpapers {

extern const QString kWhiteColorWallpaperKey;
extern const QString kDefaultWallpaperKey;

// The 21 built-in keys in the chooser's order; position 1 is "wallpaper_tessal" in the branded
// edition, "wallpaper_00" otherwise.
const QStringList& wallpaperKeys();
// Whether the key names a picture shipped with the program (or the plain background).
bool isBuiltInKey(const QString& key);

// Copies a JPEG, PNG, BMP or TIFF picture (told by its content) into the wallpaper folder and
// answers its key: the file's name with percent escapes ("My Photo.png" gives "My%20Photo.png").
// A different file already under that name (or a name of a built-in key) makes the key unique
// ("My%20Photo-2.png"); the same bytes reuse the existing file. None when the file is no such
// picture or cannot be copied.
std::optional<QString> importWallpaperFile(const QString& sourcePath);

// The picture of a key: a built-in one, else the imported file inside the wallpaper folder; a
// null image when there is none.
QImage wallpaperImage(const QString& key);

}  // namespace wallpapers
