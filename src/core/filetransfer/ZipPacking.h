#pragma once
// The one-file, password-protected zip archives every media file travels in.
//
// Writing uses the zip encryption method named by the deployment setting "zipEncryptionMethod"
// ("aes256", "aes192", "aes128" or "traditional"; AES-256 when the setting is absent, and no
// archive at all when it names anything else). Reading accepts the traditional and the AES
// methods. Archives from outside are read into memory or streamed into a file we name, never
// extracted by their own names: an archive with an entry name holding a folder, "..", or an
// absolute path is refused as a whole. Each read names the most it may unpack (archivecaps);
// the bytes actually inflated are counted against it, whatever the archive declares. Passwords
// never reach a log line. Every operation runs on the caller's thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace filetransfer {

class ZipPacking {
 public:
  static constexpr const char* kUploadArchiveName = "upload_temp_file.zip";
  static constexpr const char* kMethodSetting = "zipEncryptionMethod";

  // What reading an archive came to: its file read, refused as unreadable (absent or damaged
  // data, wrong or missing password, unprotected entry, unsafe name, a failed write), or
  // refused because the file unpacks beyond the cap.
  enum class Unzip { Done, Failed, TooLarge };

  // The libzip method code of the deployment setting; none (logged) when it names no known method.
  static std::optional<int> encryptionMethod();

  // Packs the file into "upload_temp_file.zip" of the temporary folder and answers that path, or
  // a null text (logged) when the file is missing or packing fails. A null or empty password gives
  // an unprotected archive. The archive is streamed into a file beside its place (never held in
  // memory) and renamed into it, so a
  // reader never sees half an archive; the path is the same for every call, so callers read the
  // bytes before they pack again (or use zipFileToUploadData).
  static QString zipFileToUploadWithFilePath(const QString& path, const QString& password);
  // The same archive's bytes, or none (logged): packed into a temporary file of its own and read
  // back in one block, so packing never holds the file twice. Safe to run in parallel.
  static std::optional<QByteArray> zipFileToUploadData(const QString& path, const QString& password);
  // An archive of the bytes under the entry name (a bare file name, else none), in memory.
  static std::optional<QByteArray> zipDataToUploadData(const QByteArray& data, const QString& entryName,
                                                       const QString& password);

  // The bytes of the file inside the archive, or none (logged) when it is refused; `outcome`,
  // when given, says why. An archive of several files gives the one whose name sorts last.
  static std::optional<QByteArray> unzipData(const QByteArray& data, const QString& password, qint64 maxSize,
                                             Unzip* outcome = nullptr);
  // The same file streamed into `path`: written beside it and renamed into place when whole, so
  // the path holds the file only on Done (what was there before stays otherwise).
  static Unzip unzipDataToFile(const QByteArray& data, const QString& password, qint64 maxSize, const QString& path);
};

}  // namespace filetransfer
