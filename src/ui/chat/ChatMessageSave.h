#pragma once
// What a chat view does with one message's file or picture: saving the file, photo,
// video or voice recording to a place the user picks, revealing a saved file in the file manager,
// copying a picture or a caption to the clipboard. The chat base owns one (save()), reading
// records again with its source's reader. GUI thread only; files are
// copied and records written off it, and results come back holding the view weakly.
//
// A save never harms what is at the chosen place unless it succeeds: the copy goes to a temporary
// file beside the target, which then replaces the target in one rename. A failed copy is told
// and leaves the target and the path recorded for the message ("ori_path") as they were.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class AlbumMedia;
class Chat;
class IMMessageUIModel;
class BaseMessageViewController;
class MessageProtocol;
class QWidget;
struct ChatMessageSubject;

namespace chatsave {

using Record = std::shared_ptr<MessageProtocol>;
using RecordReader = std::function<Record(qint64 chatId)>;

// The platform and transfer services a save uses; process-wide, set once at start or by tests.
// Each unset service is the default named.
struct Services {
  // The save panel: proposes `proposedName` (the whole name, extension included) and calls
  // `chosen` with the picked path, on the GUI thread, only when the user confirms (default: a
  // window-modal file dialog that does not block, opening in the user's download folder).
  std::function<void(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen)>
      savePanel;
  // Shows the file selected in a file-manager window (default: the desktop's file manager over
  // D-Bus, else the folder opened).
  std::function<void(const QUrl& file)> revealFile;
  // Downloads a photo message's or album photo's picture; `done` runs on any thread with the
  // stored file's path, or an empty path on failure (default: the message hub's data handler).
  std::function<void(const Record& photo, std::function<void(const QString& path)> done)> downloadPhoto;
  // Downloads a file or voice message's file (not a retry); progress (received, total) and the
  // outcomes run on any thread (default: the message hub's data handler).
  std::function<void(const Record& message, std::function<void(qint64 received, qint64 total)> progress,
                     std::function<void()> failed, std::function<void(const QString& path)> succeeded)>
      downloadFile;
};
void setServices(Services services);
const Services& services();

// Asks where to save a file, proposing the name (services().savePanel, or the desktop's save
// panel in the save folder, without its own replace question: the caller puts the extension back).
void showSavePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen);
// Shows the file selected in the file manager (services().revealFile, or the default named there).
void revealFile(const QUrl& file);

// Downloads a photo through services().downloadPhoto or, unset, the message hub's data handler.
void downloadPhoto(const Record& photo, std::function<void(const QString& path)> done);

// Copies `source` over `target` through a temporary file beside it, replaced in one rename; an
// empty text on success, else what failed. Blocking: never on the GUI thread.
QString copyFileReplacing(const QString& source, const QString& target);

// The name a save panel proposes and the extension put back on the chosen path.
struct ProposedName {
  QString name;
  QString extension;
};
// A file name split at its last dot ("notes.tar.gz": "notes.tar" and "gz").
ProposedName splitExtension(const QString& fileName);
// The chosen path with ".<extension>" appended (unchanged without an extension).
QString pathWithExtension(const QString& path, const QString& extension);
// Where a save writes: the chosen path with the extension put back, its file name without
// bidirectional controls (each a visible mark instead).
QString savedPath(const QString& chosen, const QString& extension);
// The folder the default panel opens in: the user's download folder, else the home folder.
QString saveFolder();

}  // namespace chatsave

class ChatMessageSave {
 public:
  // `readRecord` reads a message afresh by its local id (the view's own record kind); any thread.
  ChatMessageSave(BaseMessageViewController& view, chatsave::RecordReader readRecord);
  ~ChatMessageSave();
  ChatMessageSave(const ChatMessageSave&) = delete;
  ChatMessageSave& operator=(const ChatMessageSave&) = delete;

  // Files (8) and voice (3): a local file is copied to the chosen place and the place recorded
  // on the message; a missing one is downloaded first, its progress posted under its file key
  // (an expired one is told instead). Videos (6) are copied when stored locally (the panel
  // opens in any case); photos (2) and album photos are downloaded first when not stored.
  // Other kinds: nothing.
  void saveAsFileByObject(const std::shared_ptr<IMMessageUIModel>& model);
  void saveAsFileByObject(const std::shared_ptr<AlbumMedia>& photo);
  // The row when there is one, else the album photo.
  void saveAsFileByObject(const ChatMessageSubject& subject);
  // The panel for a stored photo file: proposed by the first 8 characters of its name, as "jpg".
  void savePhoto(const QString& localPath);
  // A file row whose saved copy still exists: that file selected in the file manager.
  void openFolderByObject(const std::shared_ptr<IMMessageUIModel>& model);
  // The picture of a photo (the row's record), album photo or message goes to the clipboard,
  // once downloaded when it is not stored yet.
  void copyPictureByObject(const std::shared_ptr<IMMessageUIModel>& model);
  void copyPictureByObject(const std::shared_ptr<AlbumMedia>& photo);
  void copyPictureByObject(const ChatMessageSubject& subject);
  void copyPictureByObject(const std::shared_ptr<Chat>& chat);
  // The caption ("msg" of the payload) to the clipboard; nothing without one.
  void copyCaptionByObject(const std::shared_ptr<IMMessageUIModel>& model);

 private:
  // Offers the panel and copies `source` to the chosen place, off the GUI thread; `recordPlace`
  // writes "ori_path" on the message afterwards.
  void offerPanel(const chatsave::ProposedName& proposed, const QString& source, const chatsave::Record& recordPlace,
                  const std::weak_ptr<IMMessageUIModel>& savedRow = {});
  void saveFileOrVoice(const std::shared_ptr<IMMessageUIModel>& model, const QString& storedName,
                       const QString& localPath);
  void downloadThenSave(const chatsave::Record& record, const chatsave::ProposedName& proposed,
                        const std::weak_ptr<IMMessageUIModel>& savedRow);
  void copyPicture(const chatsave::Record& record);
  BaseMessageViewController& view_;
  chatsave::RecordReader readRecord_;
};
