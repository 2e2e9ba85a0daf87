#pragma once
// The files of a scheduled message not yet sent: fetched from the v2 store's root by their key,
// unpacked in memory with the message's zip password (an entry name never becomes a path, the
// unpacked size is capped by kind) and saved under the schedule's own name in the media folder.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace filetransfer {
class StorageDownload;
}

namespace schedulefetch {

// (data, status): status 1 with the body for HTTP 200, else the HTTP status or the transport's
// code. Completes once, on a background queue.
using Completion = std::function<void(const std::optional<QByteArray>& data, qint64 status)>;

// Fetches the key; a failure that calls for it moves the v2 store off the host used. A key that
// is no clean relative path completes with the store's refusal code without a request.
void fetchPendingFile(filetransfer::StorageDownload& storage, const QString& key, Completion completion);

// The file inside the archive, or none when it is refused (damaged, wrong password, an entry
// with a folder or "..", more than `maxSize` unpacked). Without a password the data is the file.
std::optional<QByteArray> unzipData(const QByteArray& data, const QString& password, qint64 maxSize);

// The media-folder path of a schedule's local file by its safe name, or a null text when the
// name is empty.
QString mediaPath(const QString& safeName);

}  // namespace schedulefetch
