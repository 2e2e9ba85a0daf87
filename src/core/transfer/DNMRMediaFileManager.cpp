#include "core/transfer/DNMRMediaFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/AppFolders.h"

namespace {

// A name that stays inside the folder it is joined to.
bool isBareName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString inBundleSupport(const char* folder) {
  return platform::AppFolders::bundleSupport() + QLatin1Char('/') + QString::fromLatin1(folder);
}

}  // namespace

DNMRMediaFileManager& DNMRMediaFileManager::instance() {
  static DNMRMediaFileManager manager;
  return manager;
}

DNMRMediaFileManager::DNMRMediaFileManager()
    : queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

QString DNMRMediaFileManager::getFilePathByFileName(const QString& fileName) {
  if (fileName.isEmpty()) return QString();
  if (!isBareName(fileName)) {
    DLogDebug("%s refused file name that is not a bare name", __func__);
    return QString();
  }
  const QString account = LoginManager::instance().loginAccountName();
  // A name like one of the shared folders would put the account's files inside it.
  if (!platform::AppFolders::isAccountName(account)) return QString();
  const QString folder = platform::AppFolders::bundleSupport() + QLatin1Char('/') + account + QLatin1Char('/') +
                         QString::fromLatin1(kMediaFolder);
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + fileName;
}

void DNMRMediaFileManager::deleteFileByPath(const QString& path, Completion completion,
                                            platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  queue_->async([path, completion = std::move(completion), completionQueue] {
    std::optional<platform::Error> error;
    const QString domain = QString::fromLatin1(kErrorDomain);
    if (path.isEmpty()) {
      error = platform::Error(domain, 150, QStringLiteral("Path is nil"));
    } else if (!QFileInfo::exists(path)) {
      error = platform::Error(domain, 151, QStringLiteral("file not existing"));
    } else if (!QFile::remove(path)) {
      error = platform::Error(domain, 151, QStringLiteral("Unable to remove existing file"));
    }
    if (completion) completionQueue->async([completion, error] { completion(error); });
  });
}

void DNMRMediaFileManager::recreateFolder(const QString& path) {
  QDir(path).removeRecursively();
  QDir().mkpath(path);
}

void DNMRMediaFileManager::resetMediaFileFolder() {
  queue_->async([] {
    recreateFolder(inBundleSupport(kMediaFolder));
    recreateFolder(inBundleSupport(kTempFolder));
  });
}

void DNMRMediaFileManager::resetProfileFolder() {
  queue_->async([] {
    // The image views' in-memory cache lives above this layer; it is not cleared here.
    recreateFolder(inBundleSupport(kProfileFolder));
  });
}

QString DNMRMediaFileManager::getEmojiPath() {
  const QString path = inBundleSupport(kEmojiFolder);
  QDir().mkpath(path);
  return path;
}

QString DNMRMediaFileManager::getSyncReadCachePathWithName(const QString& accountName) {
  if (!accountName.isEmpty() && !platform::AppFolders::isAccountName(accountName)) return QString();
  const QString name = accountName.isEmpty() ? QStringLiteral("SyncReadCache.json")
                                             : accountName + QStringLiteral("-SyncReadCache.json");
  QDir().mkpath(platform::AppFolders::caches());
  return platform::AppFolders::caches() + QLatin1Char('/') + name;
}
