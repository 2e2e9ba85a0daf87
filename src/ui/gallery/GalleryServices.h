#pragma once
// What the gallery asks of the rest of the program: the message and post file downloads, the
// user's own reaction, the sending managers, forwarding, the save panel and the desktop's opener.
// services() starts with the real ones; tests replace single entries. Set on the GUI thread.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/PostFile.h"
#include "ui/forward/ChooseContactData.h"

class MessageProtocol;
class QWidget;

namespace gallery {

using RowPtr = std::shared_ptr<MessageProtocol>;

struct Services {
  // The thumbnail of a message from file storage: (data, state 1 done / 3 expired / other failed),
  // on any thread.
  std::function<void(const RowPtr& row, std::function<void(const std::optional<QByteArray>& data, int state)>)>
      downloadThumb;
  // The full picture of a message: (stored path, state, text), on any thread.
  std::function<void(const RowPtr& row, std::function<void(const QString& path, qint64 state, const QString& text)>)>
      downloadPhoto;
  // A post file's bytes (its thumbnail for a video when `thumbnail`), on any thread.
  std::function<void(const posts::PostFilePtr& file, bool thumbnail,
                     std::function<void(const std::optional<QByteArray>& data)>)>
      postFileData;
  // A post file decrypted into a local file of its own name, on any thread.
  std::function<void(const posts::PostFilePtr& file, std::function<void(const std::optional<QUrl>& url)>)>
      postFileTempURL;
  // The value of the user's newest own reaction on a message (nullopt: none). Blocking: never
  // called on the GUI thread.
  std::function<std::optional<int>(qint64 globalId, bool group)> readOwnReaction;
  // Marks a message's files expired in its stored text and tells the chat views. Off the GUI thread.
  std::function<void(const RowPtr& row)> storeExpired;
  // Hands a reaction to the sending manager of the room (a group id, or the one-to-one room id).
  std::function<void(bool isGroup, std::optional<qint64> roomId, const QJsonObject& payload)> sendReaction;
  // Sends a picture or a video file anew to one target.
  std::function<void(const QImage& image, const choose::Entry& target)> sendPhoto;
  std::function<void(const QUrl& video, const choose::Entry& target)> sendVideo;
  // Forwards a message unchanged; `failed` gets the names of the targets it did not reach (GUI thread).
  std::function<void(const RowPtr& message, const QList<choose::Entry>& targets,
                     std::function<void(const QStringList& failed)> failed)>
      forwardMessage;
  // The forward chooser over `parent`; `chosen` gets the contacts and groups picked.
  std::function<void(QWidget* parent, std::function<void(const QList<choose::Entry>& chosen)> chosen)> chooseTargets;
  // The save panel proposing a name; `chosen` gets the path only when the user confirms.
  std::function<void(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen)>
      savePanel;
  // The desktop's default application for a local file.
  std::function<void(const QString& path)> openFile;
};

Services& services();
// The real entries, as services() starts.
Services defaultServices();

// The display name of a chooser target, for messages.
QString targetName(const choose::Entry& target);

}  // namespace gallery
