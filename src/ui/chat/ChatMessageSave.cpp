// Saving a message's file, photo, video or voice recording where the user chooses, and revealing
// a saved file. The panel never blocks the GUI thread; copies and record writes run off it.
#include "ui/chat/ChatMessageSave.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/FileNameMarks.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageSubject.h"

namespace chatsave {

namespace {

// The static inside the function is built on first use, so the services can be set or read at any
// point of the program's start.
Services& slot() {
  static Services s;
  return s;
}

// 1 << 20 bytes is 1 MiB: a file of 2.5 MiB is copied in three chunks and is not held whole in
// memory.
constexpr qint64 kCopyChunk = 1 << 20;

}  // namespace

// Replaces the whole set, so a service left empty in the new value goes back to its default. The
// slot has no lock and downloadPhoto can read it from a background thread, so it has to be set
// before saves begin.
void setServices(Services services) {
  slot() = std::move(services);
}

const Services& services() {
  return slot();
}

// The source is opened first, so a missing or unreadable one is reported before anything is
// created beside the target.
QString copyFileReplacing(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  QByteArray chunk;
  // An empty chunk means either the end of the file or a read error; the check after the loop
  // tells the two apart.
  while (!(chunk = in.read(kCopyChunk)).isEmpty()) {
    if (out.write(chunk) != chunk.size()) {
      // cancelWriting puts an error of its own on the file, so the real cause is read before it.
      const QString error = out.errorString();
      out.cancelWriting();
      return error;
    }
  }
  // Without this check a read that fails halfway would commit a shortened copy over the target.
  if (in.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return in.errorString();
  }
  // Buffered data is flushed and the rename done here, so a full disk may show only at this point;
  // the target is still the old file then.
  if (!out.commit()) return out.errorString();
  return {};
}

// ".profile" has its last dot at 0 and "report." at 6, the last index of its 7 characters, so both
// come back whole with no extension. A name without a dot gives -1 and is returned whole too.
ProposedName splitExtension(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A leading dot ("." files) or a trailing one is part of the name.
  if (dot <= 0 || dot == fileName.size() - 1) return {fileName, QString()};
  return {fileName.left(dot), fileName.mid(dot + 1)};
}

// The extension goes on first, so the marks cover the full name that is written. Only the last
// component changes, because the folder must keep its real name to be found: for "/home/a/x.pdf"
// (13 characters, 5 of them the name) the first 8, "/home/a/", are kept as they are.
QString savedPath(const QString& chosen, const QString& extension) {
  const QString path = pathWithExtension(chosen, extension);
  const QFileInfo info(path);
  const QString name = cells::withVisibleBidiMarks(info.fileName());
  if (name == info.fileName()) return path;
  return path.left(path.size() - info.fileName().size()) + name;
}

// The platform may name a download folder that does not exist, hence the isDir test as well as the
// one for an empty path.
QString saveFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

QString pathWithExtension(const QString& path, const QString& extension) {
  if (extension.isEmpty()) return path;
  // A name typed with the extension keeps it once.
  const QString suffix = QLatin1Char('.') + extension;
  // With "pdf", "Report.PDF" stays as typed and "notes.txt" becomes "notes.txt.pdf". A bare ".pdf"
  // is no longer than the suffix itself, so it counts as a name without extension and becomes
  // ".pdf.pdf".
  if (path.endsWith(suffix, Qt::CaseInsensitive) && QFileInfo(path).fileName().size() > suffix.size()) return path;
  return path + suffix;
}

void downloadPhoto(const Record& photo, std::function<void(const QString&)> done) {
  if (chatsave::services().downloadPhoto) {
    chatsave::services().downloadPhoto(photo, std::move(done));
    return;
  }
  // A missing hub counts as a failed download: `done` gets an empty path at once, on the caller's
  // thread.
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    done(QString());
    return;
  }
  // Only state 1 passes the path on; with any other state the caller gets an empty path, whatever
  // the handler reported.
  hub->downLoadPhotoByMessageModel(
      photo, {}, [done](const QString& path, qint64 state, const QString&) { done(state == 1 ? path : QString()); });
}

void showSavePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen) {
  if (services().savePanel) {
    services().savePanel(parent, proposedName, std::move(chosen));
    return;
  }
  auto* dialog = new QFileDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(saveFolder());
  dialog->selectFile(proposedName);
  // The panel's own replace question would miss the extension put back on a name typed without it.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // fileSelected comes only when the dialog is accepted, so a cancelled panel never reaches
  // `chosen`.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
  dialog->open();
}

}  // namespace chatsave

namespace {

using chatsave::Record;

const QString kFileName = QStringLiteral("file_name");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kFileKey = QStringLiteral("file_key");
const QString kOriPath = QStringLiteral("ori_path");
// Photos and videos are offered under the first 8 characters of their stored name:
// "a1b2c3d4e5f6.jpg" is proposed as "a1b2c3d4.jpg".
constexpr int kProposedPrefix = 8;

// A record without a payload gives an empty object, so looking up a key yields an empty string and
// needs no separate check.
QJsonObject payloadOf(const MessageProtocol& record) {
  return record.txtDict().value_or(QJsonObject());
}

// A remote URL, a path that is gone and a folder all give an empty text, which the callers read as
// "not stored here".
QString existingLocalFile(const QUrl& url) {
  const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// The same answer as existingLocalFile, for a payload that holds only a file name: the media
// manager turns it into a path first.
QString existingMediaFile(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void reveal(const QUrl& file) {
  if (chatsave::services().revealFile) {
    chatsave::services().revealFile(file);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of URIs, not plain paths, and a startup id, which is left empty.
  call << QStringList{file.toString()} << QString();
  // The call does not wait for an answer, so a slow file manager cannot hold up the GUI thread.
  // The watcher has no parent and must delete itself once finished.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* w) {
    // Without a file manager on the bus, the folder opens.
    if (w->isError()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
    w->deleteLater();
  });
}

void downloadFile(const Record& message, std::function<void(qint64, qint64)> progress, std::function<void()> failed,
                  std::function<void(const QString&)> succeeded) {
  if (chatsave::services().downloadFile) {
    chatsave::services().downloadFile(message, std::move(progress), std::move(failed), std::move(succeeded));
    return;
  }
  // With no hub, `failed` runs at once on the caller's thread, so the caller handles it like any
  // other failed download.
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    failed();
    return;
  }
  hub->downLoadFileByMessageModel(
      message, [progress](qint64 received, qint64 total) { progress(received, total); }, false, failed, succeeded);
}

// The whole name the panel proposes.
QString panelName(const chatsave::ProposedName& proposed) {
  return proposed.extension.isEmpty() ? proposed.name : proposed.name + QLatin1Char('.') + proposed.extension;
}

// The place a file was saved to goes into the message's payload, and its row hears of it.
void recordSavedPlace(const chatsave::RecordReader& read, const Record& record, const QString& target) {
  // A null record is how photos and videos ask for no place to be recorded; without a local id or
  // a reader the stored record cannot be found either.
  if (!record || !record->chatId() || !read) return;
  // The row's record may be out of date once a long copy or download ends. The payload is
  // therefore read again and only "ori_path" is changed in it; writing back the older one would
  // undo what was stored in between.
  const Record stored = read(*record->chatId());
  if (!stored) return;
  QJsonObject payload = payloadOf(*stored);
  payload.insert(kOriPath, target);
  // Text first, then the stored row, then the notification: whoever reacts to the notification
  // must find the new path already written.
  stored->setText(MiscUtil::dictionaryToString(payload));
  stored->updateText();
  IMManager::instance().postMessageUpdateNotification(stored, 1);
}

// Off the GUI thread: the copy, then the place recorded on `recordPlace` (when given) and on the
// saved row, which can then reveal it; a failure is told by the view while it lives.
void copyInBackground(const QPointer<BaseMessageViewController>& weakView, const chatsave::RecordReader& read,
                      const QString& source, const QString& target, const Record& recordPlace,
                      const std::weak_ptr<IMMessageUIModel>& savedRow = {}) {
  // Everything is captured by value, since the view may close during the copy. The copy and the
  // recorded place do not depend on it; only the row's update and the failure alert do.
  platform::DispatchQueue::global()->async([weakView, read, source, target, recordPlace, savedRow] {
    const QString error = chatsave::copyFileReplacing(source, target);
    if (error.isEmpty()) {
      recordSavedPlace(read, recordPlace, target);
      // The chosen place is this machine's own: the row may reveal it whatever the record's
      // payload is trusted for.
      platform::DispatchQueue::main()->async([weakView, savedRow, target] {
        // The row is held weakly during the copy and locked only here, so a save does not keep
        // alive a row that the table has dropped.
        const std::shared_ptr<IMMessageUIModel> row = savedRow.lock();
        if (!weakView || !row) return;
        row->setSaveAsFileURL(QUrl::fromLocalFile(target));
        weakView->reloadMessageTable();
      });
      return;
    }
    DLogWarn("save file failed: %@", error);
    // The view is tested on the GUI thread, in the same step that uses it, so it cannot go away
    // between the test and the alert.
    platform::DispatchQueue::main()->async([weakView, target] {
      if (weakView)
        weakView->showAlert(platform::stringWithFormat(foundation::localized(QStringLiteral("msg_save_file_failed")),
                                                       QFileInfo(target).fileName()));
    });
  });
}

// The panel is offered for the downloaded photo, on the GUI thread while the view lives.
// The saver lives as long as its view, so a living view means a living saver.
void savePhotoOnceDownloaded(const QPointer<BaseMessageViewController>& weakView, ChatMessageSave* saver,
                             const Record& photo) {
  // A failed download ends here without a panel. The result may arrive on any thread, so opening
  // the panel is queued to the GUI thread.
  chatsave::downloadPhoto(photo, [weakView, saver](const QString& path) {
    if (path.isEmpty()) return;
    platform::DispatchQueue::main()->async([weakView, saver, path] {
      if (weakView) saver->savePhoto(path);
    });
  });
}

// Posted through the notification centre instead of a view, so it needs no living chat view and
// can follow a download that outlasted its own.
void postExpiredAlert() {
  // The main window's alert takes plain text: the title line, then the explanation.
  const QString text = foundation::localized(QStringLiteral("msg_file_expired_title")) + QLatin1Char('\n') +
                       foundation::localized(QStringLiteral("msg_file_expired_subtitle"));
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("msg"), text}});
}

}  // namespace

void chatsave::revealFile(const QUrl& file) {
  reveal(file);
}

ChatMessageSave::ChatMessageSave(BaseMessageViewController& view, chatsave::RecordReader readRecord)
    : view_(view), readRecord_(std::move(readRecord)) {}

ChatMessageSave::~ChatMessageSave() = default;

// The saver is made on first use and takes the source's reader at that moment. Without a source
// the reader is empty: saves still work, but no place is recorded and a photo is downloaded from
// the row's own record.
ChatMessageSave& BaseMessageViewController::save() {
  if (!save_) {
    ConversationSource* kind = source();
    save_ = std::make_shared<ChatMessageSave>(*this, kind ? kind->savedRecordReader() : chatsave::RecordReader());
  }
  return *save_;
}

// ---- saving ----

void ChatMessageSave::offerPanel(const chatsave::ProposedName& proposed, const QString& source,
                                 const Record& recordPlace, const std::weak_ptr<IMMessageUIModel>& savedRow) {
  // The callback holds copies and no `this`, because the view and its saver may be gone by the
  // time the user confirms.
  QPointer<BaseMessageViewController> weakView(&view_);
  const chatsave::RecordReader read = readRecord_;
  chatsave::showSavePanel(&view_, panelName(proposed),
                          [weakView, read, proposed, source, recordPlace, savedRow](const QString& chosen) {
                            if (chosen.isEmpty() || source.isEmpty()) return;
                            copyInBackground(weakView, read, source, chatsave::savedPath(chosen, proposed.extension),
                                             recordPlace, savedRow);
                          });
}

void ChatMessageSave::saveAsFileByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag) return;
  const Record record = model->tag;
  const QJsonObject payload = payloadOf(*record);
  switch (record->messageType.value_or(-1)) {
    case MessageProtocol::kTypeFile:
      saveFileOrVoice(model, payload.value(kFileName).toString(), existingLocalFile(model->fileURL()));
      break;
    // The stored name serves twice: it is the name proposed to the user and the key to the local
    // recording.
    case MessageProtocol::kTypeVoice: {
      const QString name = payload.value(kVoicePath).toString();
      saveFileOrVoice(model, name, existingMediaFile(name));
      break;
    }
    // Neither a record nor a row is passed on, so the place a video is saved to is not remembered.
    case MessageProtocol::kTypeVideo:
      // The panel opens in any case; without a local file nothing is written.
      offerPanel({payload.value(kVideoPath).toString().left(kProposedPrefix), QStringLiteral("mp4")},
                 existingLocalFile(model->fileURL()), nullptr);
      break;
    case MessageProtocol::kTypeImage:
    case foundation::kTypeAnnouncementPhoto: {
      const QString local = existingLocalFile(model->fileURL());
      if (!local.isEmpty()) {
        savePhoto(local);
        break;
      }
      // The stored record, so the download sees what is known of the photo now.
      QPointer<BaseMessageViewController> weakView(&view_);
      // The id and the reader are copied out here, so the background step does not touch the
      // saver's members; it only carries the pointer on, to be used on the GUI thread after the
      // view has been tested.
      const std::optional<qint64> chatId = record->chatId();
      const chatsave::RecordReader read = readRecord_;
      platform::DispatchQueue::global()->async([weakView, saver = this, read, chatId, record] {
        // Without an id, a reader or a stored record, the row's own record is used for the
        // download.
        const Record fresh = chatId && read ? read(*chatId) : nullptr;
        savePhotoOnceDownloaded(weakView, saver, fresh ? fresh : record);
      });
      break;
    }
    default:
      break;
  }
}

// Unlike a photo row, an album photo is not read again: the record given is the one downloaded.
void ChatMessageSave::saveAsFileByObject(const std::shared_ptr<AlbumMedia>& photo) {
  if (!photo) return;
  const QString local = existingMediaFile(payloadOf(*photo).value(kImagePath).toString());
  if (!local.isEmpty()) {
    savePhoto(local);
    return;
  }
  savePhotoOnceDownloaded(QPointer<BaseMessageViewController>(&view_), this, photo);
}

void ChatMessageSave::saveAsFileByObject(const ChatMessageSubject& subject) {
  if (subject.row)
    saveAsFileByObject(subject.row);
  else if (subject.photo)
    saveAsFileByObject(subject.photo);
}

// Called with a path that exists, either found locally or just downloaded. As with videos, the
// place chosen is not recorded.
void ChatMessageSave::savePhoto(const QString& localPath) {
  offerPanel({QFileInfo(localPath).fileName().left(kProposedPrefix), QStringLiteral("jpg")}, localPath, nullptr);
}

void ChatMessageSave::saveFileOrVoice(const std::shared_ptr<IMMessageUIModel>& model, const QString& storedName,
                                      const QString& localPath) {
  // A received name is proposed with its bidirectional controls as visible marks.
  const chatsave::ProposedName proposed = chatsave::splitExtension(cells::withVisibleBidiMarks(storedName));
  if (!localPath.isEmpty()) {
    // The record and the row both go along: the place is written to "ori_path" and set on the row,
    // where openFolderByObject looks for it.
    offerPanel(proposed, localPath, model->tag, model);
    return;
  }
  downloadThenSave(model->tag, proposed, model);
}

// The panel comes before the download, so a user who cancels downloads nothing and one who
// confirms need not wait to choose a place.
void ChatMessageSave::downloadThenSave(const Record& record, const chatsave::ProposedName& proposed,
                                       const std::weak_ptr<IMMessageUIModel>& savedRow) {
  QPointer<BaseMessageViewController> weakView(&view_);
  const chatsave::RecordReader read = readRecord_;
  chatsave::showSavePanel(
      &view_, panelName(proposed), [weakView, read, record, proposed, savedRow](const QString& chosen) {
        // The view is needed for the table reload below, so if it has closed the download is not
        // started.
        if (!weakView || chosen.isEmpty()) return;
        // The key goes out with each progress notification, so a listener can tell which download
        // it belongs to; without one nothing is fetched.
        const QString fileKey = payloadOf(*record).value(kFileKey).toString();
        if (fileKey.isEmpty()) {
          DLogInfo("file not find");
          return;
        }
        const QString target = chatsave::savedPath(chosen, proposed.extension);
        downloadFile(
            record,
            [fileKey](qint64 received, qint64 total) {
              // An unknown total would make the division meaningless. Otherwise the progress is a
              // fraction: 512 of 2048 bytes is posted as 0.25.
              if (total <= 0) return;
              platform::NotificationCenter::defaultCenter().post(
                  foundation::kVideoDownloadProgressNotification,
                  QVariant(QVariantMap{{QStringLiteral("progress"), static_cast<double>(received) / total},
                                       {QStringLiteral("download_key"), fileKey}}));
            },
            [] { platform::DispatchQueue::main()->async([] { postExpiredAlert(); }); },
            [weakView, read, record, target, savedRow](const QString& path) {
              // The target is written only now, from the finished download, so a failed one leaves
              // the chosen place untouched.
              copyInBackground(weakView, read, path, target, record, savedRow);
            });
        // The row shows the download's progress.
        weakView->reloadMessageTable();
      });
}

// ---- revealing ----

void ChatMessageSave::openFolderByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag || model->tag->messageType != MessageProtocol::kTypeFile) return;
  // This is the URL that copyInBackground sets after a successful copy; a row with no saved place
  // has an empty one and nothing opens.
  const QUrl saved = model->saveAsFileURL();
  if (saved.isEmpty()) return;
  reveal(saved);
}
