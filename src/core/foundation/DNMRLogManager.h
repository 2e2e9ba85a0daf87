#pragma once
// Sets up logging for the whole program (console and rolling files behind the DLog facade, the
// crash handler) and ships the log files to the service as zip archives on request. The files
// take every line; the console (standard error) takes warnings and errors, every line when
// dnmrlog::terminalShowsDebug() (LogTerminal.h) holds at set-up.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/LogArchiveScan.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"

namespace foundation {
class RollingFileSink;
}
namespace spdlog {
class logger;
namespace details {
class thread_pool;
}
}  // namespace spdlog

namespace logmanager {
extern const QString kQueueLabel;
extern const QString kArchiveNameFormat;
inline const char* const kUploadFailLog = "uploadDDLogFileToServer -- fail";
inline const char* const kNoDataLog = "uploadlogFileData input filedata nil";
inline const char* const kNoFileNameLog = "uploadlogFileData input fileName nil";
inline const char* const kCrashLog = "CRASH: %@";
inline const char* const kStackTraceLog = "Stack Trace: %@";
// The account part of an archive name while nobody has signed in.
extern const QString kNoAccountName;
}  // namespace logmanager

class DNMRLogManager : public std::enable_shared_from_this<DNMRLogManager> {
 public:
  // What the service API's reply handler gets: the reply object (a dictionary or bytes), the
  // HTTP status and the error, if any.
  using UploadReply =
      std::function<void(const QVariant& replyObject, int httpStatus, std::optional<platform::Error> error)>;
  // The service API's log upload ("file_uploadLog"): sends the archive and answers through the reply
  // handler, on a background queue.
  using LogUploadCall = std::function<void(const QByteArray& data, const QString& fileName, UploadReply reply)>;
  // The signed-in account's name; empty when nobody has signed in.
  using AccountNameProvider = std::function<QString()>;
  // The secrets no archive may carry (see LogArchiveScan.h). Called on the log manager's queue
  // (never the GUI thread), once per archive run; it may read the keychain and the database.
  using SecretProvider = std::function<QList<logscan::Secret>()>;
  // Code 1: the server stored the archive. The dictionary is the server's reply, when there is one.
  using UploadCompletion = std::function<void(int code, const std::optional<QJsonObject>& dict)>;

  // The single manager; the first call sets logging up (call it before anything else logs).
  // Its log folder is <caches>/<bundle identifier>/Logs: logs can be rebuilt, so they stay out of
  // the application support folder that holds the account data.
  static DNMRLogManager* instance();
  // A separate manager writing into `logFolder`, set up like instance(); it takes over the facade
  // until it goes away. For tests; the program uses instance(). Drop the last reference outside
  // the manager's queues.
  static std::shared_ptr<DNMRLogManager> create(const QString& logFolder);

  // Seams to the service API and the sign-in manager, which are set up later than logging. With
  // no upload call set, an upload attempt fails and the archive stays for the next one.
  static void setUploadCall(LogUploadCall call);
  static void setAccountNameProvider(AccountNameProvider provider);
  // Without a provider there is nothing to look for: archives go out as zipped.
  static void setSecretProvider(SecretProvider provider);

  ~DNMRLogManager();
  DNMRLogManager(const DNMRLogManager&) = delete;
  DNMRLogManager& operator=(const DNMRLogManager&) = delete;

  const std::shared_ptr<foundation::RollingFileSink>& fileLogger() const { return fileLogger_; }
  const platform::DispatchQueue::Ptr& internalQueue() const { return internalQueue_; }
  const platform::DispatchQueue::Ptr& syncUploadLogQueue() const { return syncUploadLogQueue_; }

  // Rolls the current log file, zips all log files into one archive and uploads every pending
  // archive. Returns at once; the work runs on internalQueue. The collected files are redacted
  // of the provider's secrets before they are zipped.
  void zipArchiveAndUploadDDLogFileToServer();
  // Uploads every archive of the archive folder whose extension is "zip" (any case) and deletes
  // the ones the server accepted. Each is scanned first: one that still holds a secret, or that
  // cannot be read back, is deleted instead (logged with the kind of secret).
  void uploadDDLogFileToServer();
  // Hands one archive to the service API (blocks until it is handed over, not until the reply).
  // Empty data or name: a log line and no completion.
  void uploadlogFileData(const QByteArray& data, const QString& fileName, UploadCompletion completion);

  // The collection folder (log files waiting to be zipped), the archive folder and a fresh
  // archive path (no file exists there yet).
  QString getDDLogFilesFolder() const;
  QString getDDLogZipFolder() const;
  QString getZipPath() const;

  // The crash handler (std::set_terminate): writes the crash and the call stack, gets every line
  // out, then ends the process.
  [[noreturn]] static void uncaughtExceptionHandler();

 private:
  explicit DNMRLogManager(QString logFolder) : logFolder_(std::move(logFolder)) {}
  void setUp();
  void archiveRolledFiles();
  void uploadArchives(const QList<logscan::Pattern>& patterns);

  const QString logFolder_;

  std::shared_ptr<spdlog::details::thread_pool> threadPool_;
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<foundation::RollingFileSink> fileLogger_;
  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr syncUploadLogQueue_;
};
