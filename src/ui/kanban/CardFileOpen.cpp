/*
 * Gives the card window its steps for opening and saving an attachment. The save panel, the
 * download and the revealing each use the process-wide Services entry when it is set and the
 * built-in way otherwise. For a save, proposedName feeds the panel, destination turns the picked
 * path into the target, and copyTo writes it. The file checks and copies run off the GUI thread
 * and report through their callbacks.
 */
#include "ui/kanban/CardFileOpen.h"

#include <QFileInfo>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/OffGuiThread.h"

namespace cardfileopen {

namespace {
Services& slot() {
  static Services s;
  return s;
}
}  // namespace

// Replaces the whole set: a member left empty in the new one returns to its default.
void setServices(Services services) {
  slot() = std::move(services);
}

const Services& services() {
  return slot();
}

void savePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen) {
  if (services().savePanel) {
    services().savePanel(parent, proposedName, std::move(chosen));
    return;
  }
  chatsave::showSavePanel(parent, proposedName, std::move(chosen));
}

void download(const QString& objectId, std::optional<qint64> creatorId, const QString& fileName,
              std::function<void(const std::optional<QUrl>& file)> done) {
  if (services().download) {
    services().download(objectId, creatorId, fileName, std::move(done));
    return;
  }
  const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
  if (!servicer) {
    DLogWarn("card attachment: no download servicer for the account; nothing is saved");
    // Here `done` runs before download() returns, so a caller must have its state ready before
    // calling.
    done(std::nullopt);
    return;
  }
  // The servicer answers at once when the file is there, else on the main queue.
  servicer->cardFile_getFileTempPathURL(objectId, creatorId, fileName, [done](const std::optional<QUrl>& file) {
    // Queued even when the servicer answers at once, so on this path `done` does not run inside
    // the call to the servicer.
    platform::DispatchQueue::main()->async([done, file] { done(file); });
  });
}

void revealFile(const QUrl& file) {
  if (services().revealFile) {
    services().revealFile(file);
    return;
  }
  chatsave::revealFile(file);
}

QString proposedName(const QString& fileName) {
  return chatsave::splitExtension(fileName).name;
}

QString destination(const QString& chosenPath, const QString& fileName) {
  return chatsave::pathWithExtension(chosenPath, chatsave::splitExtension(fileName).extension);
}

void savedCopyExists(const QString& localFilePath, std::function<void(bool exists)> done) {
  // The text must carry the file scheme: a bare "/tmp/a.pdf" is not a local file URL and is
  // reported as not existing.
  const QUrl url(localFilePath);
  const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
  if (path.isEmpty()) {
    done(false);
    return;
  }
  foundation::runOffGuiThread([path] { return QFileInfo(path).isFile(); }, done);
}

void copyTo(const QString& source, const QString& target, std::function<void(bool copied)> done) {
  foundation::runOffGuiThread(
      [source, target] {
        // copyFileReplacing answers with a text, and an empty one means success; the caller learns
        // only true or false.
        const bool copied = chatsave::copyFileReplacing(source, target).isEmpty();
        if (!copied) DLogWarn("card attachment: the saved copy was not written");
        return copied;
      },
      done);
}

}  // namespace cardfileopen
