// Saving a message's file, photo, video or voice recording where the user chooses, and revealing
// a saved file. The panel never blocks the GUI thread; copies and record writes run off it.
#include "ui/im/IMViewSave.h"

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

#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/im/IMViewController.h"

namespace imsave {

namespace {

Services& slot() {
  static Services s;
  return s;
}

constexpr qint64 kCopyChunk = 1 << 20;

}  // namespace

void setServices(Services services) {
  slot() = std::move(services);
}

const Services& services() {
  return slot();
}

QString copyFileReplacing(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  QByteArray chunk;
  while (!(chunk = in.read(kCopyChunk)).isEmpty()) {
    if (out.write(chunk) != chunk.size()) {
      const QString error = out.errorString();
      out.cancelWriting();
      return error;
    }
  }
  if (in.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return in.errorString();
  }
  if (!out.commit()) return out.errorString();
  return {};
}

ProposedName splitExtension(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A leading dot ("." files) or a trailing one is part of the name.
  if (dot <= 0 || dot == fileName.size() - 1) return {fileName, QString()};
  return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString pathWithExtension(const QString& path, const QString& extension) {
  if (extension.isEmpty()) return path;
  // A name typed with the extension keeps it once.
  const QString suffix = QLatin1Char('.') + extension;
  if (path.endsWith(suffix, Qt::CaseInsensitive) && QFileInfo(path).fileName().size() > suffix.size()) return path;
  return path + suffix;
}

void downloadPhoto(const Record& photo, std::function<void(const QString&)> done) {
  if (imsave::services().downloadPhoto) {
    imsave::services().downloadPhoto(photo, std::move(done));
    return;
  }
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    done(QString());
    return;
  }
  hub->downLoadPhotoByMessageModel(
      photo, {}, [done](const QString& path, qint64 state, const QString&) { done(state == 1 ? path : QString()); });
}

}  // namespace imsave

namespace {

using imsave::Record;

const QString kFileName = QStringLiteral("file_name");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kFileKey = QStringLiteral("file_key");
const QString kOriPath = QStringLiteral("ori_path");
constexpr int kProposedPrefix = 8;

QJsonObject payloadOf(const MessageProtocol& record) {
  return record.txtDict().value_or(QJsonObject());
}

QString existingLocalFile(const QUrl& url) {
  const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString existingMediaFile(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void openPanel(QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen) {
  if (imsave::services().savePanel) {
    imsave::services().savePanel(parent, proposedName, std::move(chosen));
    return;
  }
  auto* dialog = new QFileDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(proposedName);
  // The panel's own replace question would ask about the name without its extension.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
  dialog->open();
}

void reveal(const QUrl& file) {
  if (imsave::services().revealFile) {
    imsave::services().revealFile(file);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{file.toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* w) {
    // Without a file manager on the bus, the folder opens.
    if (w->isError()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
    w->deleteLater();
  });
}

void downloadFile(const Record& message, std::function<void(qint64, qint64)> progress, std::function<void()> failed,
                  std::function<void(const QString&)> succeeded) {
  if (imsave::services().downloadFile) {
    imsave::services().downloadFile(message, std::move(progress), std::move(failed), std::move(succeeded));
    return;
  }
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    failed();
    return;
  }
  hub->downLoadFileByMessageModel(
      message, [progress](qint64 received, qint64 total) { progress(received, total); }, false, failed, succeeded);
}

// The place a file was saved to goes into the message's payload, and its row hears of it.
void recordSavedPlace(const Record& record, const QString& target) {
  if (!record || !record->chatId()) return;
  const ChatPtr stored = Chat::read(*record->chatId());
  if (!stored) return;
  QJsonObject payload = payloadOf(*stored);
  payload.insert(kOriPath, target);
  stored->setText(MiscUtil::dictionaryToString(payload));
  stored->updateText();
  IMManager::instance().postMessageUpdateNotification(stored, 1);
}

// Off the GUI thread: the copy, then the place recorded on `recordPlace` (when given); a failure
// is told by the view while it lives.
void copyInBackground(const QPointer<IMViewController>& weakView, const QString& source, const QString& target,
                      const Record& recordPlace) {
  platform::DispatchQueue::global()->async([weakView, source, target, recordPlace] {
    const QString error = imsave::copyFileReplacing(source, target);
    if (error.isEmpty()) {
      recordSavedPlace(recordPlace, target);
      return;
    }
    DLogWarn("save file failed: %@", error);
    platform::DispatchQueue::main()->async([weakView, target] {
      if (weakView)
        weakView->showAlert(platform::stringWithFormat(foundation::localized(QStringLiteral("msg_save_file_failed")),
                                                       QFileInfo(target).fileName()));
    });
  });
}

// The panel is offered for the downloaded photo, on the GUI thread while the view lives.
void savePhotoOnceDownloaded(const QPointer<IMViewController>& weakView, const Record& photo) {
  imsave::downloadPhoto(photo, [weakView](const QString& path) {
    if (path.isEmpty()) return;
    platform::DispatchQueue::main()->async([weakView, path] {
      if (weakView) weakView->save().savePhoto(path);
    });
  });
}

void postExpiredAlert() {
  // The main window's alert takes plain text: the title line, then the explanation.
  const QString text = foundation::localized(QStringLiteral("msg_file_expired_title")) + QLatin1Char('\n') +
                       foundation::localized(QStringLiteral("msg_file_expired_subtitle"));
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("msg"), text}});
}

}  // namespace

void imsave::revealFile(const QUrl& file) {
  reveal(file);
}

IMViewSave::IMViewSave(IMViewController& view) : view_(view) {}

IMViewSave::~IMViewSave() = default;

IMViewSave& IMViewController::save() {
  if (!save_) save_ = std::make_unique<IMViewSave>(*this);
  return *save_;
}

// ---- saving ----

void IMViewSave::offerPanel(const imsave::ProposedName& proposed, const QString& source, const Record& recordPlace) {
  QPointer<IMViewController> weakView(&view_);
  openPanel(&view_, proposed.name, [weakView, proposed, source, recordPlace](const QString& chosen) {
    if (chosen.isEmpty() || source.isEmpty()) return;
    copyInBackground(weakView, source, imsave::pathWithExtension(chosen, proposed.extension), recordPlace);
  });
}

void IMViewSave::saveAsFileByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag) return;
  const Record record = model->tag;
  const QJsonObject payload = payloadOf(*record);
  switch (record->messageType.value_or(-1)) {
    case MessageProtocol::kTypeFile:
      saveFileOrVoice(model, payload.value(kFileName).toString(), existingLocalFile(model->fileURL()));
      break;
    case MessageProtocol::kTypeVoice: {
      const QString name = payload.value(kVoicePath).toString();
      saveFileOrVoice(model, name, existingMediaFile(name));
      break;
    }
    case MessageProtocol::kTypeVideo:
      // The panel opens in any case; without a local file nothing is written.
      offerPanel({payload.value(kVideoPath).toString().left(kProposedPrefix), QStringLiteral("mp4")},
                 existingLocalFile(model->fileURL()), nullptr);
      break;
    case MessageProtocol::kTypeImage: {
      const QString local = existingLocalFile(model->fileURL());
      if (!local.isEmpty()) {
        savePhoto(local);
        break;
      }
      // The stored record, so the download sees what is known of the photo now.
      QPointer<IMViewController> weakView(&view_);
      const std::optional<qint64> chatId = record->chatId();
      platform::DispatchQueue::global()->async([weakView, chatId, record] {
        const Record fresh = chatId ? Record(Chat::read(*chatId)) : nullptr;
        savePhotoOnceDownloaded(weakView, fresh ? fresh : record);
      });
      break;
    }
    default:
      break;
  }
}

void IMViewSave::saveAsFileByObject(const std::shared_ptr<AlbumMedia>& photo) {
  if (!photo) return;
  const QString local = existingMediaFile(payloadOf(*photo).value(kImagePath).toString());
  if (!local.isEmpty()) {
    savePhoto(local);
    return;
  }
  savePhotoOnceDownloaded(QPointer<IMViewController>(&view_), photo);
}

void IMViewSave::savePhoto(const QString& localPath) {
  offerPanel({QFileInfo(localPath).fileName().left(kProposedPrefix), QStringLiteral("jpg")}, localPath, nullptr);
}

void IMViewSave::saveFileOrVoice(const std::shared_ptr<IMMessageUIModel>& model, const QString& storedName,
                                 const QString& localPath) {
  const imsave::ProposedName proposed = imsave::splitExtension(storedName);
  if (!localPath.isEmpty()) {
    offerPanel(proposed, localPath, model->tag);
    return;
  }
  downloadThenSave(model->tag, proposed);
}

void IMViewSave::downloadThenSave(const Record& record, const imsave::ProposedName& proposed) {
  QPointer<IMViewController> weakView(&view_);
  openPanel(&view_, proposed.name, [weakView, record, proposed](const QString& chosen) {
    if (!weakView || chosen.isEmpty()) return;
    const QString fileKey = payloadOf(*record).value(kFileKey).toString();
    if (fileKey.isEmpty()) {
      DLogInfo("file not find");
      return;
    }
    const QString target = imsave::pathWithExtension(chosen, proposed.extension);
    downloadFile(
        record,
        [fileKey](qint64 received, qint64 total) {
          if (total <= 0) return;
          platform::NotificationCenter::defaultCenter().post(
              foundation::kVideoDownloadProgressNotification,
              QVariant(QVariantMap{{QStringLiteral("progress"), static_cast<double>(received) / total},
                                   {QStringLiteral("download_key"), fileKey}}));
        },
        [] { platform::DispatchQueue::main()->async([] { postExpiredAlert(); }); },
        [weakView, record, target](const QString& path) { copyInBackground(weakView, path, target, record); });
    // The row shows the download's progress.
    weakView->reloadMessageTable();
  });
}

// ---- revealing ----

void IMViewSave::openFolderByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag || model->tag->messageType != MessageProtocol::kTypeFile) return;
  const QUrl saved = model->saveAsFileURL();
  if (saved.isEmpty()) return;
  reveal(saved);
}
