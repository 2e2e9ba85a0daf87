#pragma once
// Kanban files to the file storage through presigned forms: one form per file from the service,
// one multipart POST per file, all at once, and one result once every file has answered. The
// answers are counted on the GUI thread, so no two of them ever change the batch together.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/api/UploadTask.h"

namespace kanban {

// One file of a batch.
struct UploadFile {
  QByteArray data;
  QString fileName;
  qint64 size = 0;            // the byte count of data
  QString key;                // the storage key, once stored
  std::optional<int> status;  // 1 stored; else the HTTP status of the answer, 0 without one
};

// How a batch ended: every file stored (with its key), or the text to show.
struct UploadOutcome {
  bool stored = false;
  QList<UploadFile> files;
  QString errorText;
};

// The form of one presigned link: its fields in the order of their names compared without case,
// texts as UTF-8 and numbers in decimal (other values left out), then the bytes under "file"
// with no file name and no content type.
QList<api::UploadPart> presignedFormParts(const QJsonObject& fields, const QByteArray& data);

// Asks the service for one link per file for the signed-in account and uploads every file.
// `done` runs once, on the GUI thread, while `context` (an object of the GUI thread) exists.
// A reply with fewer links than files fails the batch before anything is uploaded. Each storage
// POST goes through api::UploadTask with its finite time-out; an answer other than 204 fails
// the batch once every file has answered. An empty list ends at once, stored.
void uploadToStorage(QList<UploadFile> files, QObject* context, std::function<void(UploadOutcome)> done);

}  // namespace kanban
