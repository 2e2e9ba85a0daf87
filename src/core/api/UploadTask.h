#pragma once
// Multipart uploads to the file server that run outside the transport: one upload task per
// upload on the process's network session, without "x-request-id", transport log or domain
// fail-over. Each has time-outs of its own: the upload fails when no data moves for
// uploadTimeoutSeconds() (uploads of large files on slow links keep going while bytes flow), and
// when it has not been answered within the deadline of its size, however the bytes moved.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

// One part of a multipart form: name, file name, content type and bytes. A null file name makes
// it a plain form field (no file name, no content type).
struct UploadPart {
  QString name;
  QString fileName;
  QString contentType;
  QByteArray data;
};

// (reply object, response, error): the reply object is the decoded JSON body (map or list) or,
// when the body is not JSON, its bytes; none when the body is empty or the upload failed. An HTTP
// status of 400 or more is no error here: the response carries it. Runs on the global queue.
using UploadReplyCompletion = DataCompletion;
// (completed, total) bytes of the upload.
using UploadProgress = std::function<void(qint64 completed, qint64 total)>;

class UploadTask : public std::enable_shared_from_this<UploadTask> {
 public:
  // Deployment setting "uploadTimeoutSeconds": seconds without progress before an upload fails
  // with the time-out error (-1001); 300 when the deployment sets none.
  static double uploadTimeoutSeconds();
  static constexpr double kDefaultUploadTimeoutSeconds = 300;
  // The slowest rate an upload is given time for: a form the storage took but never answered
  // ends within deadlineSeconds() instead of holding its file for ever.
  static constexpr double kSlowestBytesPerSecond = 32 * 1024;
  // Seconds an upload of `bytes` may take from its start to its answer: its time-out without
  // progress (`idleSeconds`) plus the bytes at kSlowestBytesPerSecond.
  static double deadlineSeconds(qint64 bytes, double idleSeconds);

  // A POST (or `verb`) of `parts` as multipart form data to `url` with `headers`; created
  // unstarted. `progress` (may be empty) runs on the session's thread; hop elsewhere from there.
  static std::shared_ptr<UploadTask> create(const QString& url, const HeaderMap& headers, QList<UploadPart> parts,
                                            UploadProgress progress, UploadReplyCompletion completion,
                                            const QByteArray& verb = "POST");

  // Sends the upload (only the first call counts). Any thread.
  void resume();
  // Stops the upload; its completion gets the cancelled error (-999). Any thread.
  void cancel();
  // Replaces the time-out before resume() (seconds without progress).
  void setTimeout(double seconds);

  QString url() const;
  const HeaderMap& requestHeaders() const;

  ~UploadTask();

  struct Private;

 private:
  UploadTask() = default;
  std::shared_ptr<Private> d_;
};

// An upload's answer as a code and the reply map: the error's code when the upload failed; else,
// for an HTTP status below 400, the reply map (the decoding error when the body is not JSON) and
// its integer "status" (0 without one); else the status, with an "HttpResponseStatusCodeError".
struct UploadStatus {
  qint64 code = 0;
  std::optional<QJsonObject> reply;
  std::optional<platform::Error> error;
};
UploadStatus uploadStatusOf(const ReplyData& data, const HttpResponse& response,
                            const std::optional<platform::Error>& error);

// Part header values and form headers carry file names chosen outside the program: line breaks
// and quotes are percent-encoded so that a name can never start a header or a part of its own.
QString safeHeaderValue(const QString& value);
QString safeQuotedFileName(const QString& fileName);

}  // namespace api
