#include "core/filetransfer/ZipPacking.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"

namespace filetransfer {

namespace {

// The methods the other clients write: traditional and AES.
constexpr zip_uint16_t kReadableMethods[] = {ZIP_EM_TRAD_PKWARE, ZIP_EM_AES_128, ZIP_EM_AES_192, ZIP_EM_AES_256};

bool hasPassword(const QString& password) {
  return !password.isEmpty();
}

// A bare file name: no folder, no climbing, nothing absolute, no control characters.
bool isSafeEntryName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20) return false;
  }
  return true;
}

// Reads the whole (closed) buffer source.
std::optional<QByteArray> sourceBytes(zip_source_t* source) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0)
    return std::nullopt;
  QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
  const zip_int64_t n = zip_source_read(source, bytes.data(), st.size);
  zip_source_close(source);
  if (n != zip_int64_t(st.size)) return std::nullopt;
  return bytes;
}

// The archive's file: the last entry by name, once every name is checked to be a bare file name.
// Nullopt with the reason when there is none to read.
std::optional<zip_uint64_t> chosenEntry(zip_t* archive, QString* why) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count <= 0) {
    *why = QStringLiteral("no entry");
    return std::nullopt;
  }
  zip_int64_t chosen = -1;
  QString chosenName;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    if (!isSafeEntryName(name)) {
      *why = QStringLiteral("entry name is not a bare file name");
      return std::nullopt;
    }
    if (chosen < 0 || name >= chosenName) {
      chosen = i;
      chosenName = name;
    }
  }
  return zip_uint64_t(chosen);
}

// Why the entry's encryption does not fit the password; nullopt when it does.
std::optional<QString> methodRefusal(zip_uint16_t method, const QString& password) {
  if (hasPassword(password)) {
    // An entry the password does not protect would prove nothing about who made it.
    if (std::find(std::begin(kReadableMethods), std::end(kReadableMethods), method) == std::end(kReadableMethods))
      return QStringLiteral("entry is not protected by a readable method");
  } else if (method != ZIP_EM_NONE) {
    return QStringLiteral("entry is password-protected and no password was given");
  }
  return std::nullopt;
}

// The entry's bytes in chunks into `write`, up to the cap and the declared size; with the reason
// when it did not end well.
struct Inflated {
  ZipPacking::Unzip result = ZipPacking::Unzip::Done;
  QString why;
};

Inflated inflateEntry(zip_file_t* file, zip_uint64_t cap, zip_uint64_t declared, qint64 maxSize,
                      const std::function<bool(const char* bytes, qint64 n)>& write) {
  using Unzip = ZipPacking::Unzip;
  std::vector<char> chunk(64 * 1024);
  zip_uint64_t total = 0;
  Inflated inflated;
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
    if (n < 0) return {Unzip::Failed, QString::fromUtf8(zip_file_strerror(file))};
    if (n == 0) break;
    total += zip_uint64_t(n);
    // The declared size is only the maker's word: the inflated bytes are what count.
    if (total > cap) return {Unzip::TooLarge, QStringLiteral("entry inflates beyond %1 bytes").arg(maxSize)};
    if (total > declared) return {Unzip::Failed, QStringLiteral("entry larger than declared")};
    if (!write(chunk.data(), n)) return {Unzip::Failed, QStringLiteral("the file cannot be written")};
  }
  if (total != declared) return {Unzip::Failed, QStringLiteral("entry shorter than declared")};
  return inflated;
}

// Reads the archive's file (the last by name) in chunks into `write`, after `expect` learnt its
// declared size. Stops at the cap or the declared size, whichever the inflated bytes pass first.
ZipPacking::Unzip readArchive(const QByteArray& data, const QString& password, qint64 maxSize,
                              const std::function<void(qint64 declared)>& expect,
                              const std::function<bool(const char* bytes, qint64 n)>& write) {
  using Unzip = ZipPacking::Unzip;
  if (data.isNull()) {
    DLogError("%s fail: zipData nil", "unzipData");
    return Unzip::Failed;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    DLogError("%s unzip fail %@", "unzipData", QString::fromUtf8(zip_error_strerror(&error)));
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return Unzip::Failed;
  }
  zip_error_fini(&error);

  auto refuse = [&](Unzip result, const QString& why) {
    DLogError("%s unzip fail %@", "unzipData", why);
    zip_discard(archive);
    return result;
  };

  // Every name is checked before anything is read; the last by name is the file.
  QString why;
  const std::optional<zip_uint64_t> chosen = chosenEntry(archive, &why);
  if (!chosen) return refuse(Unzip::Failed, why);

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, *chosen, 0, &st) != 0)
    return refuse(Unzip::Failed, QString::fromUtf8(zip_strerror(archive)));
  const zip_uint16_t method = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : ZIP_EM_UNKNOWN;
  if (const std::optional<QString> refusal = methodRefusal(method, password)) return refuse(Unzip::Failed, *refusal);
  if (!(st.valid & ZIP_STAT_SIZE)) return refuse(Unzip::Failed, QStringLiteral("entry size unknown"));
  const zip_uint64_t cap = zip_uint64_t(std::max<qint64>(maxSize, 0));
  if (st.size > cap) return refuse(Unzip::TooLarge, QStringLiteral("entry larger than %1 bytes").arg(maxSize));

  const QByteArray password8 = password.toUtf8();
  zip_file_t* file = hasPassword(password) ? zip_fopen_index_encrypted(archive, *chosen, 0, password8.constData())
                                           : zip_fopen_index(archive, *chosen, 0);
  if (!file) return refuse(Unzip::Failed, QString::fromUtf8(zip_strerror(archive)));
  expect(qint64(st.size));
  const Inflated inflated = inflateEntry(file, cap, st.size, maxSize, write);
  zip_fclose(file);
  if (inflated.result != Unzip::Done) return refuse(inflated.result, inflated.why);
  zip_discard(archive);
  return inflated.result;
}

std::mutex& uploadArchiveLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<int> ZipPacking::encryptionMethod() {
  const QVariant setting = platform::Deployment::objectForKey(QString::fromLatin1(kMethodSetting));
  if (!setting.isValid()) return ZIP_EM_AES_256;
  const QString name = setting.toString().trimmed().toLower();
  if (name == QLatin1String("aes256")) return ZIP_EM_AES_256;
  if (name == QLatin1String("aes192")) return ZIP_EM_AES_192;
  if (name == QLatin1String("aes128")) return ZIP_EM_AES_128;
  if (name == QLatin1String("traditional")) return ZIP_EM_TRAD_PKWARE;
  DLogError("unknown zip encryption method in the deployment settings: %@", name);
  return std::nullopt;
}

namespace {

using EntryMaker = std::function<zip_source_t*(zip_t*)>;

// The method the password asks for: none without a password; false when the deployment names none.
bool methodFor(const QString& password, std::optional<int>& method) {
  method.reset();
  if (!hasPassword(password)) return true;
  method = ZipPacking::encryptionMethod();
  return method.has_value();
}

// One entry, made by `makeEntry`, added to the open archive under the password, and the archive
// closed (written out); on failure it is discarded (logged).
bool addEntryAndClose(zip_t* archive, const QString& entryName, const QString& password, std::optional<int> method,
                      const EntryMaker& makeEntry) {
  const QByteArray password8 = password.toUtf8();
  zip_source_t* entry = makeEntry(archive);
  const zip_int64_t index = entry ? zip_file_add(archive, entryName.toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0 && entry) zip_source_free(entry);
  bool ok = index >= 0;
  if (ok && method)
    ok = zip_file_set_encryption(archive, zip_uint64_t(index), zip_uint16_t(*method), password8.constData()) == 0;
  if (ok) ok = zip_close(archive) == 0;
  if (!ok) {
    DLogError("Zip file fail: %@", QString::fromUtf8(zip_strerror(archive)));
    zip_discard(archive);
  }
  return ok;
}

// One entry packed in memory under the password.
std::optional<QByteArray> packOneEntry(const QString& entryName, const QString& password, const EntryMaker& makeEntry) {
  std::optional<int> method;
  if (!methodFor(password, method)) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) {
    DLogError("Zip file fail: %@", QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
    return std::nullopt;
  }
  zip_source_keep(target);  // read back after the archive is closed
  std::optional<QByteArray> result;
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    DLogError("Zip file fail: %@", QString::fromUtf8(zip_error_strerror(&error)));
  } else if (addEntryAndClose(archive, entryName, password, method, makeEntry)) {
    result = sourceBytes(target);
    if (!result) DLogError("Zip file fail: the archive cannot be read back");
  }
  zip_source_free(target);
  zip_error_fini(&error);
  return result;
}

// The file packed under the password into the archive at `archivePath`. libzip streams it into a
// file beside that path and renames it into place when closed, so a large file is never held
// whole in memory (a buffer's many small blocks would stay with the allocator once freed).
bool packFileInto(const QString& archivePath, const QString& path, const QString& password) {
  std::optional<int> method;
  if (!methodFor(password, method)) return false;
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    DLogError("Zip file fail: %@", QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
    return false;
  }
  return addEntryAndClose(archive, QFileInfo(path).fileName(), password, method, [&path](zip_t* open) {
    return zip_source_file(open, QFile::encodeName(path).constData(), 0, -1);
  });
}

bool isPackableFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    DLogError("zip: file not exist");
    return false;
  }
  return true;
}

}  // namespace

std::optional<QByteArray> ZipPacking::zipFileToUploadData(const QString& path, const QString& password) {
  if (hasPassword(password)) DLogInfo("upload file with zip password");
  if (!isPackableFile(path)) return std::nullopt;
  // Packed through a file of its own and read back in one block, which goes back to the system
  // when freed.
  const QString archivePath = DNMRMediaFileManager::getTempPathForFileName(
      QStringLiteral("upload_pack_%1.zip").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
  if (archivePath.isEmpty() || !packFileInto(archivePath, path, password)) return std::nullopt;
  QFile archive(archivePath);
  std::optional<QByteArray> bytes;
  if (archive.open(QIODevice::ReadOnly)) bytes = archive.readAll();
  if (!bytes || bytes->size() != archive.size()) {
    DLogError("Zip file fail: the archive cannot be read back");
    bytes.reset();
  }
  archive.close();
  QFile::remove(archivePath);
  return bytes;
}

std::optional<QByteArray> ZipPacking::zipDataToUploadData(const QByteArray& data, const QString& entryName,
                                                          const QString& password) {
  if (!isSafeEntryName(entryName)) {
    DLogError("%s entry name is not a bare file name", __func__);
    return std::nullopt;
  }
  return packOneEntry(entryName, password, [&data](zip_t* archive) {
    // The bytes outlive the archive: it is closed before this returns.
    return zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
  });
}

QString ZipPacking::zipFileToUploadWithFilePath(const QString& path, const QString& password) {
  const QString archivePath = DNMRMediaFileManager::getTempPathForFileName(QString::fromLatin1(kUploadArchiveName));
  if (archivePath.isEmpty()) return QString();
  if (hasPassword(password)) DLogInfo("upload file with zip password");
  std::lock_guard<std::mutex> locker(uploadArchiveLock());
  // The archive from before goes, whether or not this one is made.
  QFile::remove(archivePath);
  if (!isPackableFile(path)) return QString();
  return packFileInto(archivePath, path, password) ? archivePath : QString();
}

std::optional<QByteArray> ZipPacking::unzipData(const QByteArray& data, const QString& password, qint64 maxSize,
                                                Unzip* outcome) {
  QByteArray out;
  const Unzip result = readArchive(
      data, password, maxSize, [&out](qint64 declared) { out.reserve(qsizetype(declared)); },
      [&out](const char* bytes, qint64 n) {
        out.append(bytes, qsizetype(n));
        return true;
      });
  if (outcome) *outcome = result;
  if (result != Unzip::Done) return std::nullopt;
  return out;
}

ZipPacking::Unzip ZipPacking::unzipDataToFile(const QByteArray& data, const QString& password, qint64 maxSize,
                                              const QString& path) {
  if (path.isEmpty()) {
    DLogError("%s fail: no path", __func__);
    return Unzip::Failed;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    DLogError("%s fail: %@", __func__, file.errorString());
    return Unzip::Failed;
  }
  Unzip result = readArchive(
      data, password, maxSize, [](qint64) {},
      [&file](const char* bytes, qint64 n) { return file.write(bytes, n) == n; });
  if (result == Unzip::Done && !file.commit()) {
    DLogError("%s fail: %@", __func__, file.errorString());
    result = Unzip::Failed;
  }
  if (result != Unzip::Done) {
    file.cancelWriting();
    return result;
  }
  // A media file like any other the client saves.
  MiscUtil::addSkipBackupAttributeToItemAtPath(path);
  return result;
}

}  // namespace filetransfer
