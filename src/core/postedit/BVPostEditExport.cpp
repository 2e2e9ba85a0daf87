// Exports of BVPostEditModel: picked photos and files copied into the account's media folder (or
// the temporary folder) under names of their own, optionally zipped; sizes of exported files.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/postedit/BVPostEditSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace posts {

namespace {

constexpr int kExportSizeType = 0;

QString mediaFolder() {
  const QString probe = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("x"));
  return probe.isEmpty() ? QString() : QFileInfo(probe).absolutePath();
}

QString tempFolder() {
  const QString probe = DNMRMediaFileManager::getTempPathForFileName(QStringLiteral("x"));
  return probe.isEmpty() ? QString() : QFileInfo(probe).absolutePath();
}

// Writes the export over its reserved (empty) name; removes the reservation when that fails.
bool writeExport(const QString& folder, const QString& name, const QByteArray& data, const QString& zipPassword) {
  const QString path = QDir(folder).filePath(name);
  QByteArray bytes = data;
  if (!zipPassword.isEmpty()) {
    const std::optional<QByteArray> zipped = filetransfer::ZipPacking::zipDataToUploadData(data, name, zipPassword);
    if (!zipped) {
      QFile::remove(path);
      return false;
    }
    bytes = *zipped;
  }
  if (!DNMRMediaFileManager::instance().saveData(bytes, path)) {
    QFile::remove(path);
    return false;
  }
  return true;
}

}  // namespace

QString BVPostEditModel::exportImageToFilePath(const QImage& image, qint32 count, const QString& zipPassword,
                                               bool byTempPath) {
  const std::optional<QByteArray> jpeg = DNMRMediaFileManager::compressAndResizeImage(image, kExportSizeType);
  if (!jpeg || jpeg->isEmpty()) return QString();
  const QString folder = byTempPath ? tempFolder() : mediaFolder();
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  // Two exports with the same count in the same second get names of their own.
  const QString name = postedit::reserveUniqueName(folder, QStringLiteral("NOTE_JPEG_%1_%2").arg(stamp).arg(count),
                                                   QStringLiteral(".jpg"));
  if (name.isNull() || !writeExport(folder, name, *jpeg, zipPassword)) return QString();
  return byTempPath ? QDir(folder).filePath(name) : name;
}

QString BVPostEditModel::exportFileToFilePath(const QUrl& fileURL, const QString& zipPassword) {
  const std::optional<QByteArray> data = postedit::readPickedFile(fileURL);
  if (!data) return QString();
  const QString folder = mediaFolder();
  const QFileInfo picked(fileURL.fileName());
  const QString suffix = picked.suffix().isEmpty() ? QString() : QStringLiteral(".") + picked.suffix();
  const QString base = QStringLiteral("NOTE_") + fileURL.fileName().chopped(suffix.size());
  const QString name = postedit::reserveUniqueName(folder, base, suffix);
  if (name.isNull() || !writeExport(folder, name, *data, zipPassword)) {
    DLogWarn("newURL %@, error :%@", fileURL.fileName(), QStringLiteral("the export could not be written"));
    return QString();
  }
  return name;
}

std::optional<qint64> BVPostEditModel::getFileSizeWithPath(const QString& fileName) {
  if (fileName.isEmpty()) return std::nullopt;
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) {
    DLogWarn("error getting size for url %@ error was %@", fileName, QStringLiteral("not found"));
    return std::nullopt;
  }
  return info.size();
}

}  // namespace posts
