/*
 * Copies a chosen picture into the documents folder and gives back its file name as the wallpaper
 * key, which wallpaperImage() later turns into an image. Built-in pictures share the same key
 * space and are looked up first, so an import must not take one of their names.
 */
#include "ui/settings/pages/WallpaperImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

#include "core/foundation/Log.h"
#include "core/shell/FeatureControl.h"
#include "platform/AppFolders.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/StyleUtil.h"

namespace wallpapers {

namespace {

constexpr int kMaxNameAttempts = 1000;

// The format is found from the file's contents, so a renamed file gains nothing by its extension.
// An unreadable file gives an empty format and is refused.
bool isAcceptedPicture(const QString& path) {
  const QByteArray format = QImageReader::imageFormat(path).toLower();
  return format == "jpeg" || format == "jpg" || format == "png" || format == "bmp" || format == "tiff" ||
         format == "tif";
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The n-th candidate name of `key`: the key itself, then "stem-n.ext".
QString candidate(const QString& key, int n) {
  // For "cat.png", n = 1 gives "cat.png" and n = 2 gives "cat-2.png". Without a dot, "cat" becomes
  // "cat-2".
  if (n == 1) return key;
  const int dot = static_cast<int>(key.lastIndexOf(QLatin1Char('.')));
  if (dot <= 0) return QStringLiteral("%1-%2").arg(key).arg(n);
  return QStringLiteral("%1-%2%3").arg(key.left(dot)).arg(n).arg(key.mid(dot));
}

}  // namespace

const QStringList& wallpaperKeys() {
  static const QStringList plain{
      kWhiteColorWallpaperKey,        QStringLiteral("wallpaper_00"), QStringLiteral("wallpaper_01"),
      QStringLiteral("wallpaper_02"), QStringLiteral("wallpaper_03"), QStringLiteral("wallpaper_04"),
      QStringLiteral("wallpaper_05"), QStringLiteral("wallpaper_06"), QStringLiteral("wallpaper_16"),
      QStringLiteral("wallpaper_17"), QStringLiteral("wallpaper_18"), QStringLiteral("wallpaper_07"),
      QStringLiteral("wallpaper_08"), QStringLiteral("wallpaper_09"), QStringLiteral("wallpaper_19"),
      QStringLiteral("wallpaper_10"), QStringLiteral("wallpaper_11"), QStringLiteral("wallpaper_12"),
      QStringLiteral("wallpaper_13"), QStringLiteral("wallpaper_14"), QStringLiteral("wallpaper_15")};
  // Same list and order, with only the second entry replaced. Both lists are built once, but the
  // choice between them is made at each call.
  static const QStringList branded = [] {
    QStringList keys = plain;
    keys[1] = QStringLiteral("wallpaper_tessal");
    return keys;
  }();
  return FeatureControl::isTessalorne() ? branded : plain;
}

bool isBuiltInKey(const QString& key) {
  // "wallpaper_tessal" is tested by itself because the plain list lacks it, so it stays reserved
  // with either list.
  return key == kWhiteColorWallpaperKey || key == QLatin1String("wallpaper_tessal") || wallpaperKeys().contains(key) ||
         !StyleUtil::getImageByName(key).isNull();
}

std::optional<QString> importWallpaperFile(const QString& sourcePath) {
  if (!isAcceptedPicture(sourcePath)) return std::nullopt;
  // The key is the percent-encoded file name: "my cat.png" becomes "my%20cat.png".
  QString key = QUrl::fromLocalFile(QFileInfo(sourcePath).absoluteFilePath()).fileName(QUrl::FullyEncoded);
  // A hidden name would read as no picture; a key is a plain name.
  while (key.startsWith(QLatin1Char('.'))) key.remove(0, 1);
  if (key.isEmpty()) key = QStringLiteral("wallpaper");
  const QString folder = platform::AppFolders::documents();
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    DLogError("Error Writing File : no wallpaper folder");
    return std::nullopt;
  }
  // The bytes are stored unchanged, not re-encoded, which lets a later import of the same file be
  // recognised by comparison.
  const QByteArray bytes = readAll(sourcePath);
  if (bytes.isEmpty()) return std::nullopt;
  for (int n = 1; n <= kMaxNameAttempts; ++n) {
    const QString name = candidate(key, n);
    // wallpaperImage() would show the built-in picture for such a name, never the imported one.
    if (isBuiltInKey(name)) continue;
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target)) {
      // The same picture imported again keeps its file and key.
      if (chatwallpaper::customWallpaperPath(name) && readAll(target) == bytes) {
        DLogInfo("file exist");
        return name;
      }
      // The name is taken by something else, so the next number is tried and the existing file is
      // never overwritten.
      continue;
    }
    DLogInfo("file doesn't exist");
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves no partial picture under the key.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      DLogError("Error Writing File : %@", file.errorString());
      return std::nullopt;
    }
    DLogInfo("Image %@ Saved SuccessFully", name);
    return name;
  }
  return std::nullopt;
}

QImage wallpaperImage(const QString& key) {
  // The result is a null image for an empty key, the plain colour key and a key with no picture
  // behind it.
  if (key.isEmpty() || key == kWhiteColorWallpaperKey) return {};
  const QImage builtIn = StyleUtil::getImageByName(key);
  if (!builtIn.isNull()) return builtIn;
  if (const auto path = chatwallpaper::customWallpaperPath(key)) return chatwallpaper::readWallpaperImage(*path);
  return {};
}

}  // namespace wallpapers

namespace wallpapers {

[[gnu::init_priority(101)]] const QString kWhiteColorWallpaperKey = QStringLiteral("wallpaper_default");
[[gnu::init_priority(101)]] const QString kDefaultWallpaperKey = QStringLiteral("wallpaper_00");

}  // namespace wallpapers
