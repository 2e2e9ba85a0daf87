#pragma once
// What the card window needs of the desktop and the transfer layer to open or save an attachment:
// the save panel, the download of an attachment into the temporary folder, revealing a saved file
// in the file manager, and the blocking steps (does the saved copy still exist, copying to the
// chosen place) run off the GUI thread. Process-wide, set once at start or by tests; each unset
// service is the default named.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace cardfileopen {

struct Services {
  // The save panel proposing `proposedName`; `chosen` runs on the GUI thread with the picked path,
  // only when the user confirms (default: a window-modal file dialog that does not block, opening
  // in the user's download folder).
  std::function<void(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen)>
      savePanel;
  // The attachment downloaded into the temporary folder (or found there); `done` runs on the GUI
  // thread with its local file, or none (default: the signed-in account's download servicer; none
  // at once when the account has no servicer).
  std::function<void(const QString& objectId, std::optional<qint64> creatorId, const QString& fileName,
                     std::function<void(const std::optional<QUrl>& file)> done)>
      download;
  // Shows the file selected in a file-manager window (default: the file manager's D-Bus
  // interface, else its folder opened).
  std::function<void(const QUrl& file)> revealFile;
};
void setServices(Services services);
const Services& services();

void savePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen);
void download(const QString& objectId, std::optional<qint64> creatorId, const QString& fileName,
              std::function<void(const std::optional<QUrl>& file)> done);
void revealFile(const QUrl& file);

// The save panel's proposal and the place written: the name without its extension (the whole name
// when it has none), and the chosen path with the file's extension put back (once: a name typed
// with it keeps it).
QString proposedName(const QString& fileName);
QString destination(const QString& chosenPath, const QString& fileName);

// Whether `localFilePath` (a file URL's text) names a file that exists; `done` on the GUI thread.
void savedCopyExists(const QString& localFilePath, std::function<void(bool exists)> done);
// Copies `source` to `target` off the GUI thread (replacing it only once the copy is whole);
// `done` on the GUI thread, true when it succeeded.
void copyTo(const QString& source, const QString& target, std::function<void(bool copied)> done);

}  // namespace cardfileopen
