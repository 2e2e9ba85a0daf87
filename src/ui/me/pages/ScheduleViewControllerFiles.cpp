// Opening a scheduled message's attachment: its local copy under the schedule's own name in the
// media folder, else a sent message's stored file, else the unsent file fetched from the store,
// unpacked in memory with the message's zip password and saved as the local copy.
#include <QFileInfo>
#include <QSaveFile>

#include "core/filetransfer/ArchiveCaps.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/schedule/ScheduleEntry.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/me/pages/ScheduleViewController.h"
#include "ui/schedule/ScheduleFileFetch.h"

namespace {

qint64 capFor(const BVMeDetailMessageUIModel& record) {
  switch (record.msgType) {
    case foundation::kWireScheduledImage:
      return record.gifKey.isEmpty() ? filetransfer::archivecaps::kImage : filetransfer::archivecaps::kGif;
    case foundation::kWireScheduledVideo:
      return filetransfer::archivecaps::kVideo;
    case foundation::kWireScheduledVoice:
      return filetransfer::archivecaps::kVoice;
    default:
      return filetransfer::archivecaps::kFile;
  }
}

}  // namespace

void ScheduleViewController::openFile(const Record& record) {
  if (!record || (record->fileKey.isEmpty() && !record->globalId)) return;
  const int type = record->msgType;
  if (type != foundation::kWireScheduledImage && type != foundation::kWireScheduledVideo &&
      type != foundation::kWireScheduledVoice && type != foundation::kWireScheduledFile)
    return;
  // The name is made of the task id and a fixed or cleaned extension: it stays in the folder.
  const QString name = scheduleentry::localCopyName(*record);
  if (name.isEmpty()) return;
  QPointer<ScheduleViewController> weak(this);
  // Making the folder's path waits on the media folder's queue: off the GUI thread.
  platform::DispatchQueue::global()->async([weak, record, name] {
    const QString local = schedulefetch::mediaPath(name);
    if (local.isEmpty()) return;
    const bool exists = QFileInfo::exists(local);
    onMain(weak, [record, local, exists](ScheduleViewController* self) {
      if (exists)
        self->open(local);
      else
        self->openLocalOrFetch(record, local);
    });
  });
}

void ScheduleViewController::openLocalOrFetch(const Record& record, const QString& local) {
  // A voice note is always fetched by its file key, sent or not.
  if (record->globalId && record->msgType != foundation::kWireScheduledVoice) {
    if (!services_.sentMediaPath) return;
    QPointer<ScheduleViewController> weak(this);
    services_.sentMediaPath(record, [weak](QString path) {
      if (path.isEmpty() || !QFileInfo::exists(path)) return;
      onMain(weak, [path](ScheduleViewController* self) { self->open(path); });
    });
    return;
  }
  const QString key = record->msgType == foundation::kWireScheduledImage && !record->gifKey.isEmpty() ? record->gifKey
                                                                                                      : record->fileKey;
  fetchAndOpen(record, key, capFor(*record), local);
}

void ScheduleViewController::fetchAndOpen(const Record& record, const QString& key, qint64 cap, const QString& path) {
  if (key.isEmpty()) return;
  QPointer<ScheduleViewController> weak(this);
  const QString password = record->zipPassword;
  schedulefetch::fetchPendingFile(
      storage(), key, [weak, password, cap, path](const std::optional<QByteArray>& data, qint64 status) {
        if (status != 1 || !data) return;
        // A failed unpack is not saved; nothing opens.
        const auto file = schedulefetch::unzipData(*data, password, cap);
        if (!file) return;
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(*file) != file->size() || !out.commit()) {
          DLogError("%s save fail", "openFile");
          return;
        }
        onMain(weak, [path](ScheduleViewController* self) { self->open(path); });
      });
}

void ScheduleViewController::open(const QString& path) {
  if (services_.openFile)
    services_.openFile(path);
  else
    filelaunch::openOrReveal(path);
}
