// Staging of picked files for a direct upload (post creation and editing), reading picked files,
// and unique names in a folder.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include "core/api/calls/PostCalls.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/postedit/BVPostEditSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace posts::postedit {

namespace {

// Photos and thumbnails go up at the editor's size class.
constexpr int kUploadSizeType = 0;

// Writes the bytes to the path, inside a one-entry archive under the name when a password is
// given. False when either step fails.
bool writeStaged(const QByteArray& data, const QString& path, const QString& entryName, const QString& zipPassword) {
  // The path helper gives an empty path when it has none to offer, and stagePicture passes it on
  // unchecked.
  if (path.isEmpty()) return false;
  QByteArray bytes = data;
  // Without a password the bytes are written as they are. With one, the archive is stored under
  // the same path, so the file name does not show that it is zipped.
  if (!zipPassword.isEmpty()) {
    const std::optional<QByteArray> zipped =
        filetransfer::ZipPacking::zipDataToUploadData(data, entryName, zipPassword);
    if (!zipped) return false;
    bytes = *zipped;
  }
  return DNMRMediaFileManager::instance().saveData(bytes, path);
}

// A picture as upload JPEG, staged under the name; the staged path or null.
QString stagePicture(const QImage& image, const QString& name, const QString& folder, const QString& zipPassword) {
  const std::optional<QByteArray> jpeg = DNMRMediaFileManager::compressAndResizeImage(image, kUploadSizeType);
  // An image that cannot be encoded counts as a failure, not as an empty upload.
  if (!jpeg || jpeg->isEmpty()) return QString();
  const QString path = DNMRMediaFileManager::getPostTempPathForFileName(name, folder);
  return writeStaged(*jpeg, path, name, zipPassword) ? path : QString();
}

}  // namespace

// Gives the whole content or nothing: a URL that is not local, a file that will not open, a read
// error and an empty file all return nullopt.
std::optional<QByteArray> readPickedFile(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) {
    DLogWarn("copy iCloud file error : %@", file.errorString());
    return std::nullopt;
  }
  QByteArray data = file.readAll();
  // readAll returns whatever it got before an error, so the error has to be asked for separately
  // or a cut-off file would pass as complete.
  if (file.error() != QFileDevice::NoError || data.isEmpty()) {
    DLogWarn("copy iCloud file error : %@",
             file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("empty file"));
    return std::nullopt;
  }
  return data;
}

// Finds a free name and claims it by creating an empty file, which the caller then fills. With
// photo.jpg and photo_1.jpg taken, photo_2.jpg is returned; null means the folder is unusable or
// all 10000 names are taken.
QString reserveUniqueName(const QString& folder, const QString& base, const QString& suffix) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
  for (int n = 0; n < 10000; ++n) {
    const QString name = n == 0 ? base + suffix : base + QStringLiteral("_%1").arg(n) + suffix;
    QFile file(QDir(folder).filePath(name));
    // NewOnly fails if the file exists, so testing and claiming are one step and two callers
    // cannot get the same name.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
    if (!file.exists()) return QString();  // not taken, yet not creatable
  }
  return QString();
}

// Copies each local file into its own temporary folder and describes it for the upload call. The
// first failure returns with ok false and the folders made so far, and the caller must pass them
// to removeStaged in either case.
Staged stageFiles(const QList<PostFilePtr>& files, const QString& zipPassword, bool forCreation) {
  Staged staged;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  // A fresh id per call keeps two uploads running side by side out of each other's folders.
  const QString operation = QUuid::createUuid().toString(QUuid::Id128);
  int photoCount = 0;
  int thumbCount = 0;
  int index = 0;
  for (const PostFilePtr& file : files) {
    if (!file || !file->isLocalFile()) continue;
    // One folder per file: two picked files of the same name never meet.
    const QString folder = QStringLiteral("post_%1_%2").arg(operation).arg(index++);
    // The name x is never written; the path only reveals where the folder lies.
    const QString probe = DNMRMediaFileManager::getPostTempPathForFileName(QStringLiteral("x"), folder);
    if (probe.isEmpty()) {
      staged.ok = false;
      return staged;
    }
    // Recorded before anything is written, so a half-written file is cleaned up as well.
    staged.folders << QFileInfo(probe).absolutePath();
    if (!file->localImage.isNull()) {
      // The stamp is shared by the whole call, so the counter tells photos apart: the first ends
      // in _0.jpg, the second in _1.jpg.
      const QString name = QStringLiteral("JPEG_%1_%2.jpg").arg(stamp).arg(photoCount);
      DNMRMediaFileManager::instance().storeImage(file->localImage, name);
      const QString path = stagePicture(file->localImage, name, folder, zipPassword);
      if (path.isNull()) {
        staged.ok = false;
        return staged;
      }
      staged.fileDicts << QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(path)},
                                      {api::postfile::kSizeW, file->localImage.width()},
                                      {api::postfile::kSizeH, file->localImage.height()}};
      ++photoCount;
      continue;
    }
    if (file->localURL.isEmpty()) continue;
    const std::optional<QByteArray> data = readPickedFile(file->localURL);
    const QString name = file->localURL.fileName();
    const QString path = DNMRMediaFileManager::getPostTempPathForFileName(name, folder);
    // The data is tested first, because writeStaged must not receive the content of an empty
    // optional.
    if (!data || !writeStaged(*data, path, name, zipPassword)) {
      DLogWarn("newURL %@, error :%@", name, QStringLiteral("the file could not be read or copied"));
      staged.ok = false;
      return staged;
    }
    if (!file->localThumbImage.isNull()) {
      const QString thumbName = QStringLiteral("THUMB_%1_%2.jpg").arg(stamp).arg(thumbCount);
      const QString thumbPath = stagePicture(file->localThumbImage, thumbName, folder, zipPassword);
      if (thumbPath.isNull()) {
        staged.ok = false;
        return staged;
      }
      // Width and height are those of the thumbnail, as the file's own are not known here.
      staged.fileDicts << QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(path)},
                                      {api::postfile::kSizeW, file->localThumbImage.width()},
                                      {api::postfile::kSizeH, file->localThumbImage.height()},
                                      {api::postfile::kThumbURL, QUrl::fromLocalFile(thumbPath)}};
      ++thumbCount;
      continue;
    }
    // The picked file's own name is used when no display name was set.
    const QString shownName = file->fileName.isEmpty() ? name : file->fileName;
    if (forCreation && !shownName.isEmpty()) {
      staged.fileDicts << QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(path)},
                                      {api::postfile::kFileName, shownName},
                                      {api::postfile::kSizeW, 0},
                                      {api::postfile::kSizeH, 0}};
    } else {
      // For an edit the URL travels alone, without name or size.
      staged.fileDicts << QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(path)}};
    }
  }
  return staged;
}

void removeStaged(const QStringList& folders) {
  for (const QString& folder : folders) {
    // An empty path would make QDir mean the current directory, and its whole content would be
    // deleted. A folder that no longer exists does no harm.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
  }
}

}  // namespace posts::postedit
