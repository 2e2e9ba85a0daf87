/*
 * Works out where the program keeps its data from Qt's standard locations, and decides which
 * account names can share that folder with the program's own entries. The support folder's last
 * part is read from Bundle on each call, so replacing the bundle configuration moves it.
 */
#include "platform/AppFolders.h"

#include <QStandardPaths>

#include "platform/Bundle.h"

namespace platform {

QString AppFolders::appSupport() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString AppFolders::bundleSupport() {
  return appSupport() + QLatin1Char('/') + Bundle::identifier();
}

bool AppFolders::isAccountName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0'))) return false;
  // Compared without case: the folder may sit on a file system that ignores it.
  if (name.contains(QLatin1String(".sqlite"), Qt::CaseInsensitive)) return false;
  // Example: the marker "db_01.sqlite" is cut at its last dot to "db_01", because an account of
  // that name would get "db_01.sqlite" as its database, the marker itself. The other entries are
  // compared whole.
  const QString marker = QString::fromLatin1(kFirstLaunchMarker);
  const QString own[] = {marker.left(marker.lastIndexOf(QLatin1Char('.'))),
                         QString::fromLatin1(kSharedMediaFolder),
                         QString::fromLatin1(kSharedTempFolder),
                         QString::fromLatin1(kProfileFolder),
                         QString::fromLatin1(kEmojiFolder),
                         QString::fromLatin1(kDraftFolder),
                         QString::fromLatin1(kStickerFolder),
                         QString::fromLatin1(kRemoteSettingCache)};
  for (const QString& entry : own) {
    if (name.compare(entry, Qt::CaseInsensitive) == 0) return false;
  }
  return true;
}

QString AppFolders::documents() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppFolders::caches() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

}  // namespace platform
