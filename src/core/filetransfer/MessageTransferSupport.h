#pragma once
// What the video and file message transfers of the hub share: reading a row's upload context,
// re-reading and writing rows through their own class, publishing, the progress notification, the
// outcome of an upload attempt, and the download of a message's file inside its download window.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/filetransfer/DataTransferHandler.h"

namespace filetransfer::messagetransfer {

using RowPtr = DataTransferHandler::RowPtr;

// Minutes a download window stays open after its first attempt.
constexpr int kDownloadWindowMinutes = 16;
// Seconds before a download that met no network is tried again.
constexpr int kDownloadRepeatSeconds = 10;
// Days a file message stays downloadable; an older one refused by storage is expired.
constexpr int kFileAliveDays = 30;

// The clock of the download windows (tests move it).
QDateTime now();
void setClockForTesting(std::function<QDateTime()> clock);

// A Chat or GroupChat (not a broadcast row) about to upload, with what the upload needs.
struct UploadContext {
  bool isGroup = false;
  bool roomMissing = false;
  bool payloadMissing = false;
  bool statusUnsendable = false;  // send status -1
  QJsonObject payload;
  QString uploadKey;
  qint64 chatId = 0;
};
// None when the row is no Chat or GroupChat of an upload (`wrongClass` then says so) or when an
// outgoing row is past its sending time (silently).
std::optional<UploadContext> uploadContext(const RowPtr& row, bool* wrongClass);

// uploadContext for a row that may upload: none when it is of another class, misses its room or
// payload, or may not be sent (each logged with `errorLine`, a format of three 0/1 flags: room
// missing, payload missing, send status -1), or silently when it is past its sending time.
std::optional<UploadContext> usableUploadContext(const RowPtr& row, const char* errorLine);

// The stored row by id through its own class: read (shown rows) or readEvenHide (hidden too).
RowPtr readByClass(const RowPtr& row);
RowPtr readEvenHideByClass(const RowPtr& row);
// Reads the row again by id as a Chat or GroupChat (the retry of an upload); none when it is gone
// or givenUpAsExpired.
RowPtr rereadForRetry(qint64 chatId, bool isGroup);
// Whether an own row is past its sending time, so that its upload is not tried again; such a row
// is told changed, so that its bubble shows it failed.
bool givenUpAsExpired(const RowPtr& row);
// Writes the send status and text, or the text, through the row's class.
void writeStatusAndText(const RowPtr& row);
void writeText(const RowPtr& row);
// The payload as compact JSON text.
QString jsonText(const QJsonObject& payload);
// A non-empty text under the key, else null.
QString textOf(const QJsonObject& payload, const char* key);

// The sending manager of the row's kind (one-to-one or group).
MediaPublisher publisherFor(bool isGroup);

// Posts the upload progress notification ({"progress", "upload_key"} as its object) now.
void postProgress(float progress, const QString& uploadKey);

// The outcome of an upload attempt: a time-out registers `retry` with the back-off, anything
// else resets the back-off; `switchDomain` moves the v2 store on from `domain`.
void finishUploadAttempt(DataTransferHandler& hub, bool timeout, bool switchDomain, const QString& domain,
                         std::function<void()> retry);
// States of an upload that count as a time-out (the service was not reached, or the connection to
// it timed out or was lost): retried with the back-off.
bool isUploadTimeoutState(qint64 state);
// Tells the account's web servicer of an upload attempt of a Chat, GroupChat or AlbumMedia row that
// failed with `state`. One that met no service (a time-out state, which the hub retries) keeps the
// message's place in its conversation; any other failure lets the messages behind it go.
void noteFailedUpload(const RowPtr& row, qint64 state);

// One kind of message file download (video or file).
struct DownloadKind {
  int messageType = 0;
  const char* keyField = "";
  const char* pathField = "";
  const char* badPayloadLog = "";
  const char* keyMissingLog = "";
  const char* timeoutLog = "";
  // A 403 expires only a message older than kFileAliveDays (files); otherwise always (videos).
  bool expireOnlyWhenOld = false;
  QString (*newFileName)() = nullptr;
  // The most the received archive may unpack to (archivecaps); beyond it the file is refused.
  qint64 maxArchiveSize = 0;
};

// What the generic download needs of the hub beyond its public face.
struct DownloadHooks {
  std::weak_ptr<DataTransferHandler> hub;
  // The download window of a key: its start, open it, forget it.
  std::function<std::optional<QDateTime>(const QString& key)> windowStart;
  std::function<void(const QString& key, const QDateTime& start)> openWindow;
  std::function<void(const QString& key)> forgetWindow;
  // Cancels the message's download (the kind's cancel operation).
  std::function<void(const RowPtr& row)> cancelByRow;
  // Runs `task` after `delay` on the main queue (or as the hub's test scheduler says).
  std::function<void(std::chrono::milliseconds delay, std::function<void()> task)> scheduleOnMain;
  // Asks for the download again (the kind's download operation with the retry flag set).
  std::function<void(const std::shared_ptr<DataTransferHandler>& hub)> repeat;
};

// Runs one download attempt of a message file; call on the hub's internal queue. The success
// completion (may be empty) gets the full path of the stored file.
void downloadMessageFile(const DownloadKind& kind, const RowPtr& row, StorageDownload::Progress progress, bool isRetry,
                         std::function<void()> failCompletion,
                         std::function<void(const QString& fullPath)> successCompletion, const DownloadHooks& hooks);

}  // namespace filetransfer::messagetransfer
