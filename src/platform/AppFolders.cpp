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

QString AppFolders::documents() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppFolders::caches() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

}  // namespace platform
