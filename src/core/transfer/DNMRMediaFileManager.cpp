/*
 * Works out where the program's files lie on disk, reads, writes, copies and deletes them, and
 * holds a small cache of decoded images. The path methods vet outside names with the file-local
 * helpers before joining them, and answer a refused name with a null QString. Folder work, the
 * asynchronous reads and saves, deletes, copies and the waiting save share the serial queue_, so
 * they happen in the order they were requested. The waiting read uses syncQueue_, and the plain
 * getDatabyPath and saveData run on the caller's thread, so neither is ordered against queued
 * work. The image cache has its own mutex and needs no queue.
 */
#include "core/transfer/DNMRMediaFileManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QUuid>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"

namespace {

const char* const kStickershopProductInfoFile = "StickershopProductInfo.plist";
const char* const kOwnStickerFile = "OwnSticker.plist";
const char* const kStickerHistoryFile = "StickerHistory.plist";
// Filled in by platform::stringWithFormat, unlike the plain names around it, which are joined as
// they stand.
const char* const kStickerKeywordPackageFormat = "StickerKeywordPackage_%@.plist";
const char* const kDownloadedStickerFile = "DownloadedSticker.plist";
const char* const kSelfCustomStickerFile = "SelfCustomSticker.plist";
const char* const kGiphyInfoHistoryFile = "GiphyInfoHistory.plist";
const char* const kKanbanTitleCacheFile = "kanbanTitleDictCache.plist";
const char* const kLinkPreviewInfoCacheFile = "LinkPreviewInfoCache.plist";
const char* const kSyncReadCacheFile = "SyncReadCache.json";

// The code alone does not tell the failures apart: 151 goes out with kErrorRemove,
// kErrorNotExisting or kErrorCopy, so the text has to be read with it.
const char* const kErrorNoPath = "Unable to create file path";
const char* const kErrorPathNil = "Path is nil";
const char* const kErrorRemove = "Unable to remove existing file";
const char* const kErrorNotExisting = "file not existing";
const char* const kErrorCopy = "Unable to copy file";
const char* const kErrorSave = "Unable to save file";
const char* const kErrorNotFound = "File not found";

platform::Error mediaError(int code, const char* text) {
  return platform::Error(QString::fromLatin1(DNMRMediaFileManager::kErrorDomain), code, QString::fromLatin1(text));
}

// Why a name may not be joined to a folder; null when it may. The name itself never reaches a
// log: it came from a peer or the service and may carry anything.
QString refusalOf(const QString& name) {
  // Each refusal is a non-null word for the log, because isBareName takes a null result as
  // permission. "photo.jpg" passes, while "a/b" gives "separator" and "a..b" gives "dots".
  if (name.isEmpty()) return QStringLiteral("empty");
  if (name.contains(QChar(0))) return QStringLiteral("NUL");
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return QStringLiteral("separator");
  // No legitimate name holds "..", and "." is the folder itself.
  if (name == QLatin1String(".") || name.contains(QLatin1String(".."))) return QStringLiteral("dots");
  return QString();
}

// Gate for every outside name that is about to become one path component. An empty name is logged
// at debug level only; other refusals are warnings that carry the reason and the length. The
// caller passes its __func__, so the log names the public method.
bool isBareName(const QString& name, const char* caller) {
  const QString refusal = refusalOf(name);
  if (refusal.isNull()) return true;
  if (name.isEmpty()) {
    DLogDebug("%s no file name", caller);
  } else {
    DLogWarn("%s refused file name (%@, %ld characters)", caller, refusal, static_cast<long>(name.size()));
  }
  return false;
}

// The account counterpart of isBareName. An empty name is refused as well, so a caller that
// accepts "no account" has to test for that first, as accountCacheFile does.
bool isUsableAccount(const QString& account, const char* caller) {
  if (platform::AppFolders::isAccountName(account)) return true;
  if (account.isEmpty()) {
    DLogDebug("%s no account", caller);
  } else {
    DLogWarn("%s refused account name (%ld characters)", caller, static_cast<long>(account.size()));
  }
  return false;
}

// Joins without any check, so a name from outside must have passed isBareName or isUsableAccount
// before it gets here.
QString join(const QString& folder, const QString& name) {
  return folder + QLatin1Char('/') + name;
}

QString inBundleSupport(const char* folder) {
  return join(platform::AppFolders::bundleSupport(), QString::fromLatin1(folder));
}

QString inBundleCaches(const char* folder) {
  return join(join(platform::AppFolders::caches(), platform::Bundle::identifier()), QString::fromLatin1(folder));
}

// mkpath also makes missing parents and succeeds when the folder is already there, so the path
// methods can call this on every request.
QString madeFolder(const QString& path) {
  QDir().mkpath(path);
  return path;
}

// Tests for the path first because the mkpath before it may have failed, and then there is nothing
// to mark.
void markExcludedFromBackupWhenPresent(const QString& path) {
  if (QFileInfo::exists(path)) MiscUtil::addSkipBackupAttributeToItemAtPath(path);
}

// The atomic write: the old file stays until the new one is complete.
bool writeAtomically(const QByteArray& data, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write, for example on a full disk, counts as a failure. The bytes so far went to
  // QSaveFile's temporary file, so cancelling leaves the file at the path as it was.
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Delivers on the queue and waits; a caller that already holds the queue gets it at once, as
// waiting would never end.
void deliverNow(const platform::DispatchQueue::Ptr& queue, const std::function<void()>& task) {
  if (queue->isCurrent()) {
    task();
  } else {
    queue->sync(task);
  }
}

// Returns the error, so an empty optional means success. The data is set only on success, and it
// is set for a file of no bytes too: test the optional, not the size.
std::optional<platform::Error> readInto(const QString& path, std::optional<QByteArray>& data) {
  if (path.isEmpty()) return mediaError(150, kErrorNoPath);
  QFile file(path);
  // open() alone is not enough of a test: isFile() turns away folders. A file that exists but
  // cannot be opened is reported as 154 too.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return mediaError(154, kErrorNotFound);
  data = file.readAll();
  return std::nullopt;
}

std::optional<platform::Error> saveReplacing(const QByteArray& data, const QString& path) {
  if (path.isEmpty()) return mediaError(150, kErrorNoPath);
  const QFileInfo info(path);
  // exists() follows links and answers false for a link whose target is gone, so isSymLink() is
  // asked as well. QFile::remove then takes away the link, not what it points at.
  if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) return mediaError(151, kErrorRemove);
  if (!writeAtomically(data, path)) return mediaError(152, kErrorSave);
  // Marked after every save, since the commit puts a new file at the path and a mark on the
  // earlier one does not count for it.
  MiscUtil::addSkipBackupAttributeToItemAtPath(path);
  return std::nullopt;
}

}  // namespace

// The first call constructs the manager, and C++ makes other threads wait until that is done.
// Nothing the constructor runs may call instance(), as accountFilePath does, because that would
// re-enter the unfinished initialisation.
DNMRMediaFileManager& DNMRMediaFileManager::instance() {
  static DNMRMediaFileManager manager;
  return manager;
}

// The cache limit is a total cost. storeImage inserts at QCache's default cost of 1, so the limit
// of 10 counts images, whatever their size in memory.
DNMRMediaFileManager::DNMRMediaFileManager()
    : queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))),
      syncQueue_(platform::DispatchQueue::create(QString::fromLatin1(kSyncQueueLabel))),
      imageCache_(kImageCacheLimit) {
  // Made before the manager is handed out: the synchronous saves write into them at once, and a
  // queued mkpath would race the first of them.
  makeBasicFolders();
}

// The task has finished when this returns, on both branches. Callers rely on that when they
// capture locals by reference. Waiting on a serial queue from one of its own tasks would never
// end, hence the test.
void DNMRMediaFileManager::runOnQueue(const std::function<void()>& task) {
  if (queue_->isCurrent()) {
    task();
  } else {
    queue_->sync(task);
  }
}

// --- Folders ---

void DNMRMediaFileManager::makeBasicFolders() {
  QDir().mkpath(inBundleSupport(kTempFolder));
  QDir().mkpath(inBundleSupport(kProfileFolder));
  QDir().mkpath(inBundleCaches(kSyncCacheFolder));
}

// Makes the same folders as the constructor, but behind the work already queued, so a folder
// removed by an earlier task is put back.
void DNMRMediaFileManager::createBasicFolder() {
  queue_->async([] { makeBasicFolders(); });
}

// Checks nothing itself: callers vet the account first and run this on queue_, so that two
// requests do not interleave.
void DNMRMediaFileManager::createAccountFolder(const QString& account, const char* subFolder) {
  const QString accountFolder = join(platform::AppFolders::bundleSupport(), account);
  // The two levels are made separately so that each can be marked when it is new. One mkpath of
  // the inner folder would create the account folder too, but leave it unmarked. Existing folders
  // are not marked again.
  if (!QFileInfo::exists(accountFolder)) {
    QDir().mkpath(accountFolder);
    markExcludedFromBackupWhenPresent(accountFolder);
  }
  const QString folder = join(accountFolder, QString::fromLatin1(subFolder));
  if (!QFileInfo::exists(folder)) {
    QDir().mkpath(folder);
    markExcludedFromBackupWhenPresent(folder);
  }
}

void DNMRMediaFileManager::createAccountMediaFileFolder(const QString& account) {
  // Vetted before queueing, so a refused name costs no task and the log shows this method's name;
  // inside the lambda __func__ would be another.
  if (!isUsableAccount(account, __func__)) return;
  queue_->async([account] { createAccountFolder(account, kMediaFolder); });
}

void DNMRMediaFileManager::createAccountKeepFileFolder(const QString& account) {
  if (!isUsableAccount(account, __func__)) return;
  queue_->async([account] { createAccountFolder(account, kKeepFolder); });
}

void DNMRMediaFileManager::deleteAccountMediaFileFolder(const QString& account) {
  // An empty or foreign name would point at the folder of every account, or at a shared one.
  if (!isUsableAccount(account, __func__)) return;
  queue_->async([account] {
    const QString accountFolder = join(platform::AppFolders::bundleSupport(), account);
    removeFolder(accountFolder);
    // Normally finds nothing, as the media folder went with the account folder; removeFolder does
    // nothing for a missing path.
    removeFolder(join(accountFolder, QString::fromLatin1(kMediaFolder)));
  });
}

// The link test has to come before isDir(), which follows links: a link to a folder would answer
// yes to both, and the recursive removal would empty the target. A plain file standing in the
// folder's place is removed too, so that the mkpath in recreateFolder can succeed.
void DNMRMediaFileManager::removeFolder(const QString& path) {
  const QFileInfo info(path);
  // A link is removed itself; what it points at belongs to someone else.
  if (info.isSymLink()) {
    QFile::remove(path);
  } else if (info.isDir()) {
    QDir(path).removeRecursively();
  } else if (info.exists()) {
    QFile::remove(path);
  }
}

void DNMRMediaFileManager::recreateFolder(const QString& path) {
  removeFolder(path);
  QDir().mkpath(path);
}

// Both folders are emptied in one task, so no other work on the queue sees one done and the other
// not. The temp folder here is the one in Application Support; the working files of
// getTempPathForFileName lie in Caches and stay.
void DNMRMediaFileManager::resetMediaFileFolder() {
  queue_->async([] {
    recreateFolder(inBundleSupport(kMediaFolder));
    recreateFolder(inBundleSupport(kTempFolder));
  });
}

void DNMRMediaFileManager::resetProfileFolder() {
  queue_->async([this] {
    // Cleared within the queued task, so until that runs a lookup can still return an old image.
    clearCache();
    recreateFolder(inBundleSupport(kProfileFolder));
  });
}

// --- Image cache ---

void DNMRMediaFileManager::clearCache() {
  std::lock_guard lock(cacheMutex_);
  imageCache_.clear();
}

QImage DNMRMediaFileManager::imageFromCacheForKey(const QString& key) const {
  std::lock_guard lock(cacheMutex_);
  // object() also marks the entry as recently used, so even a lookup changes the cache. That is
  // why the cache is mutable and the full lock is needed here. The pointer belongs to the cache
  // and may die with the next insert, so the image is returned by value while the lock is held.
  const QImage* image = imageCache_.object(key);
  // Shared, not copied: a QImage detaches on its first write, and rows that show the same
  // picture then hold one decoded copy between them.
  return image ? *image : QImage();
}

void DNMRMediaFileManager::storeImage(const QImage& image, const QString& key) {
  // Keeping null images out means that a null answer from imageFromCacheForKey can only be a miss.
  if (image.isNull()) return;
  std::lock_guard lock(cacheMutex_);
  // The cache takes ownership of the new object and deletes it on eviction, removal or replacement
  // under the same key. With 10 images held, an eleventh key pushes out the one that was used
  // longest ago.
  imageCache_.insert(key, new QImage(image));
}

void DNMRMediaFileManager::removeImageForKey(const QString& key) {
  std::lock_guard lock(cacheMutex_);
  imageCache_.remove(key);
}

// --- File IO ---

std::optional<QByteArray> DNMRMediaFileManager::getDatabyPath(const QString& path) {
  // Reads at once on the calling thread, without waiting for queue_: a save queued just before may
  // not be on disk yet.
  if (path.isEmpty()) {
    DLogWarn("%s fail path nil", __func__);
    return std::nullopt;
  }
  std::optional<QByteArray> data;
  // The result is the error, so a true condition is the failure branch.
  if (readInto(path, data)) {
    DLogWarn("%s fail file not exist", __func__);
    return std::nullopt;
  }
  return data;
}

void DNMRMediaFileManager::getDatabyPath(const QString& path, bool, DataCompletion completion,
                                         platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  queue_->async([path, completion = std::move(completion), completionQueue] {
    std::optional<QByteArray> data;
    const std::optional<platform::Error> error = readInto(path, data);
    // Data and error are captured by value, because this task may be over before the completion
    // runs. Without a completion the file is still read, but nothing is delivered.
    if (completion) completionQueue->async([completion, data, error] { completion(data, error); });
  });
}

// Uses its own queue, so the read does not wait behind long work on queue_, and for the same
// reason it may overtake a save still queued there.
void DNMRMediaFileManager::syncGetDatabyPath(const QString& path, bool, DataCompletion completion,
                                             platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  std::optional<QByteArray> data;
  std::optional<platform::Error> error;
  const auto read = [&] { error = readInto(path, data); };
  if (syncQueue_->isCurrent()) {
    read();
  } else {
    syncQueue_->sync(read);
  }
  // Blocks until the completion has run. deliverNow recognises only the queue it is currently on,
  // so the caller must not be holding up completionQueue in some other way, or neither side can go
  // on.
  if (completion) deliverNow(completionQueue, [&] { completion(data, error); });
}

bool DNMRMediaFileManager::saveData(const QByteArray& data, const QString& path) {
  return saveData(data, path, false);
}

bool DNMRMediaFileManager::saveData(const QByteArray& data, const QString& path, bool forceDeleteExist) {
  if (path.isEmpty()) {
    DLogWarn("%s fail path nil", __func__);
    return false;
  }
  // Only null data is refused. QByteArray() returns false here, while the empty but non-null
  // QByteArray("") is saved as a file of 0 bytes.
  if (data.isNull()) {
    DLogWarn("%s fail data nil", __func__);
    return false;
  }
  const QFileInfo info(path);
  // The first operand keeps an unforced save from removing anything; the atomic write then
  // replaces the old file by itself.
  if (forceDeleteExist && (info.exists() || info.isSymLink()) && !QFile::remove(path)) {
    DLogWarn("%s fail remove Exit %@", __func__, QStringLiteral("the file in the way could not be removed"));
    return false;
  }
  if (!writeAtomically(data, path)) {
    DLogWarn("%s fail write", __func__);
    return false;
  }
  MiscUtil::addSkipBackupAttributeToItemAtPath(path);
  return true;
}

// Passing a completion selects this queued form. The unnamed flag has no say in replacing:
// saveReplacing removes an existing file in any case, unlike the bool overload above, where the
// flag decides.
void DNMRMediaFileManager::saveData(const QByteArray& data, const QString& path, bool, Completion completion,
                                    platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  queue_->async([data, path, completion = std::move(completion), completionQueue] {
    const std::optional<platform::Error> error = saveReplacing(data, path);
    if (completion) completionQueue->async([completion, error] { completion(error); });
  });
}

void DNMRMediaFileManager::syncSaveData(const QByteArray& data, const QString& path, bool, Completion completion,
                                        platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  std::optional<platform::Error> error;
  // Waits for everything queued on queue_ before it, so this save lands after earlier queued saves
  // and folder work. The completion is called only once the task has ended: run inside it, a
  // completion on another queue that called back into a waiting method would wait for this very
  // task.
  runOnQueue([&] { error = saveReplacing(data, path); });
  if (completion) deliverNow(completionQueue, [&] { completion(error); });
}

void DNMRMediaFileManager::deleteFileByPath(const QString& path, Completion completion,
                                            platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  queue_->async([path, completion = std::move(completion), completionQueue] {
    std::optional<platform::Error> error;
    if (path.isEmpty()) {
      // The tests run from the most specific cause to the least. A link with a missing target
      // fails exists() but passes isSymLink(), so it is still removed. A folder gets as far as
      // QFile::remove, which does not delete folders, and ends as 151 "Unable to remove existing
      // file".
      error = mediaError(150, kErrorPathNil);
    } else if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
      error = mediaError(151, kErrorNotExisting);
    } else if (!QFile::remove(path)) {
      error = mediaError(151, kErrorRemove);
    }
    if (completion) completionQueue->async([completion, error] { completion(error); });
  });
}

void DNMRMediaFileManager::syncCopyDatabyPath(const QString& path, const QString& newPath, Completion completion,
                                              platform::DispatchQueue::Ptr completionQueue) {
  if (!completionQueue) completionQueue = platform::DispatchQueue::main();
  std::optional<platform::Error> error;
  runOnQueue([&] {
    if (path.isEmpty() || newPath.isEmpty()) {
      error = mediaError(150, kErrorNoPath);
    } else if (!QFileInfo(path).isFile() || !MiscUtil::copyFile(path, newPath, false)) {
      error = mediaError(151, kErrorCopy);
    } else {
      MiscUtil::addSkipBackupAttributeToItemAtPath(newPath);
    }
  });
  // Unlike the other waiting forms, this one only queues the completion. On return the copy has
  // been tried, but the completion may not have run, so it takes the error by value.
  if (completion) completionQueue->async([completion, error] { completion(error); });
}

// --- Paths ---

bool DNMRMediaFileManager::checkFileExistByPath(const QString& path) {
  // True for a folder as well as a file, and false for a link whose target is gone.
  return !path.isEmpty() && QFileInfo::exists(path);
}

// Shared by the media and safe-box path methods. With kKeepFolder, file "a.pdf" and account "bob"
// it gives {support}/bob/com.dunmar.keep/a.pdf. Both names are vetted before any folder is made,
// so a refusal leaves nothing on disk.
QString DNMRMediaFileManager::accountFilePath(const QString& fileName, const QString& accountName,
                                              const char* subFolder, const char* caller) {
  if (!isBareName(fileName, caller)) return QString();
  // Without an account the file would land beside every account's folder: no path.
  if (!isUsableAccount(accountName, caller)) return QString();
  // Made on the manager's queue, in order with the folder work queued before, and waited for so
  // that the caller may write to the path at once.
  instance().runOnQueue([&] { createAccountFolder(accountName, subFolder); });
  return join(join(join(platform::AppFolders::bundleSupport(), accountName), QString::fromLatin1(subFolder)), fileName);
}

QString DNMRMediaFileManager::getFilePathByFileName(const QString& fileName) {
  // The account is looked up on each call, so the same file name leads to another folder after a
  // change of account. An empty account name ends in a null path.
  return getFilePathByFileName(fileName, LoginManager::instance().loginAccountName());
}

QString DNMRMediaFileManager::getFilePathByFileName(const QString& fileName, const QString& accountName) {
  return accountFilePath(fileName, accountName, kMediaFolder, __func__);
}

QString DNMRMediaFileManager::getKeepFilePathByFileName(const QString& fileName) {
  return getKeepFilePathByFileName(fileName, LoginManager::instance().loginAccountName());
}

QString DNMRMediaFileManager::getKeepFilePathByFileName(const QString& fileName, const QString& accountName) {
  return accountFilePath(fileName, accountName, kKeepFolder, __func__);
}

QString DNMRMediaFileManager::getProfilePathByFileName(const QString& fileName) {
  // The bare name is tested before ".jpg" is added; afterwards an empty name would pass as ".jpg".
  // The folder is not made here, as the constructor and the profile reset see to it.
  if (!isBareName(fileName, __func__)) return QString();
  return join(inBundleSupport(kProfileFolder), fileName + QStringLiteral(".jpg"));
}

QString DNMRMediaFileManager::getTempPathForFileName(const QString& fileName) {
  if (!isBareName(fileName, __func__)) return QString();
  return join(madeFolder(inBundleCaches(kTempFolder)), fileName);
}

QString DNMRMediaFileManager::getPostTempPathForFileName(const QString& fileName, const QString& folderName) {
  // The two names are tested separately, so the sub-folder is exactly one level deep. mkpath then
  // makes the temp folder and the sub-folder together.
  if (!isBareName(fileName, __func__) || !isBareName(folderName, __func__)) return QString();
  return join(madeFolder(join(inBundleCaches(kTempFolder), folderName)), fileName);
}

QString DNMRMediaFileManager::getDraftRootPath() {
  return madeFolder(inBundleSupport(kDraftFolder));
}

QString DNMRMediaFileManager::getDraftInfoPath() {
  return join(getDraftRootPath(), QString::fromLatin1(kDraftInfoFile));
}

QString DNMRMediaFileManager::getStickerRootPath() {
  return madeFolder(inBundleSupport(kStickerFolder));
}

QString DNMRMediaFileManager::getStickerSetPathByStickerSetID(const QString& stickerSetId) {
  if (!isBareName(stickerSetId, __func__)) return QString();
  // Even a mere lookup creates the set's folder, so its presence does not show that any sticker
  // was stored.
  return madeFolder(join(getStickerRootPath(), stickerSetId));
}

QString DNMRMediaFileManager::getStickerPathByStickerSetID(const QString& stickerSetId, const QString& stickerId) {
  // Tested before the set's path is asked for, so a refused sticker id does not leave a new set
  // folder behind.
  if (!isBareName(stickerId, __func__)) return QString();
  const QString setFolder = getStickerSetPathByStickerSetID(stickerSetId);
  // Without this stop a refused set id would give "/<sticker id>.png", a path at the root of the
  // file system.
  if (setFolder.isNull()) return QString();
  return platform::stringWithFormat("%@/%@.png", setFolder, stickerId);
}

QString DNMRMediaFileManager::getStickershopProductInfoPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kStickershopProductInfoFile));
}

QString DNMRMediaFileManager::getOwnStickerPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kOwnStickerFile));
}

QString DNMRMediaFileManager::getStickerHistoryPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kStickerHistoryFile));
}

QString DNMRMediaFileManager::getStickerKeywordPackagePath(const QString& language) {
  if (!isBareName(language, __func__)) return QString();
  // "en" gives "StickerKeywordPackage_en.plist" beside the set folders in the sticker root.
  return join(getStickerRootPath(), platform::stringWithFormat(kStickerKeywordPackageFormat, language));
}

QString DNMRMediaFileManager::getDownlaodedStickerPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kDownloadedStickerFile));
}

QString DNMRMediaFileManager::getSelfCustomStickerPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kSelfCustomStickerFile));
}

QString DNMRMediaFileManager::getGiphyInfoHistoryPath() {
  return join(getStickerRootPath(), QString::fromLatin1(kGiphyInfoHistoryFile));
}

QString DNMRMediaFileManager::getEmojiPath() {
  return madeFolder(inBundleSupport(kEmojiFolder));
}

bool DNMRMediaFileManager::checkAndCreateDirectoryAtPath(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isDir()) return true;
  // mkpath fails when a plain file already holds the path, so that case returns false too. The log
  // line leaves the path out.
  if (path.isEmpty() || !QDir().mkpath(path)) {
    DLogWarn("create sticker directory fail: %@", QStringLiteral("the folder could not be created"));
    return false;
  }
  return true;
}

namespace {
// "<account>-<file>" in the Caches folder, or the plain file without an account.
QString accountCacheFile(const QString& accountName, const char* file, const char* caller) {
  // Here an empty account is allowed and selects the shared file; any other name has to be a
  // usable account name. "bob" with kSyncReadCacheFile gives "bob-SyncReadCache.json".
  if (!accountName.isEmpty() && !isUsableAccount(accountName, caller)) return QString();
  const QString name =
      accountName.isEmpty() ? QString::fromLatin1(file) : accountName + QLatin1Char('-') + QString::fromLatin1(file);
  return join(madeFolder(platform::AppFolders::caches()), name);
}
}  // namespace

QString DNMRMediaFileManager::getKanbanTitleCachePathWithName(const QString& accountName) {
  return accountCacheFile(accountName, kKanbanTitleCacheFile, __func__);
}

QString DNMRMediaFileManager::getLinkPreviewInfoCachePath() {
  return join(madeFolder(platform::AppFolders::caches()), QString::fromLatin1(kLinkPreviewInfoCacheFile));
}

QString DNMRMediaFileManager::getSyncReadCachePathWithName(const QString& accountName) {
  return accountCacheFile(accountName, kSyncReadCacheFile, __func__);
}

// --- Texts and names ---

QString DNMRMediaFileManager::getfileSizeString(double bytes) {
  return MiscUtil::fileLenghtToSizeString(bytes);
}

bool DNMRMediaFileManager::isDefaultBGFileName(const QString& name) {
  if (name == QLatin1String("wallpaper_default")) return true;
  // Only one of the two names counts in a given edition: "wallpaper_00" is not built in where
  // isTessalorne() holds, and "wallpaper_tessal" is not elsewhere.
  const QString editionDefault =
      FeatureControl::isTessalorne() ? QStringLiteral("wallpaper_tessal") : QStringLiteral("wallpaper_00");
  if (name == editionDefault) return true;
  for (int i = 1; i <= 19; ++i) {
    // The number is padded with a zero to two digits, so the loop covers "wallpaper_01" to
    // "wallpaper_19". "wallpaper_1" and "wallpaper_20" do not match.
    if (name == QStringLiteral("wallpaper_%1").arg(i, 2, 10, QLatin1Char('0'))) return true;
  }
  return false;
}

namespace {
// 36 characters, upper-case hex digits and hyphens, so the result passes isBareName and can go
// straight to the path methods.
QString globallyUniqueString() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
}  // namespace

QString DNMRMediaFileManager::createRadonFileName() {
  return globallyUniqueString();
}

QString DNMRMediaFileManager::createRadonImageName() {
  return platform::stringWithFormat("%@.jpg", globallyUniqueString());
}

QString DNMRMediaFileManager::createRadonImageFileName(const QString&) {
  return createRadonImageName();
}

QString DNMRMediaFileManager::createRadonVideoFileName() {
  return platform::stringWithFormat("%@.mp4", globallyUniqueString());
}

QString DNMRMediaFileManager::createRadonGifFileName() {
  return platform::stringWithFormat("%@.gif", globallyUniqueString());
}

QString DNMRMediaFileManager::createRadonFileNameWithExtension(const QString& extension) {
  const QString name = globallyUniqueString();
  if (extension.isNull()) return name;
  // The extension is added as given. One that holds a separator makes a name which isBareName
  // refuses when a path is asked for.
  return name + platform::stringWithFormat(".%@", extension);
}

QString DNMRMediaFileManager::getProfilePhotoFileName() {
  return QStringLiteral("user_profile");
}

QString DNMRMediaFileManager::getTempVoiceFileName() {
  // A fixed name, so a second recording joined to the same folder gets the same path as the first.
  return QStringLiteral("temp_v_f.m4a");
}

QString DNMRMediaFileManager::createKeyWithUUID() const {
  // The upper-case text is what gets hashed, while toHex() writes the 20-byte digest in lower
  // case.
  const QByteArray text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
