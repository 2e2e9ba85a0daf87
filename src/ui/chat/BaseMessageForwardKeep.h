#pragma once
// Forwarding a safe-box item into chats (BaseMessageViewController::forwardKeep): items with a
// file are first copied back to a message file by the server (with their zipped thumbnail), then
// sent by kind to each chosen contact and group. The server call and the sends run off the GUI
// thread; the reply applies on the main queue while the view lives. The pure steps are here so that they can be checked
// alone.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class SafeBoxMessage;

namespace forwardkeep {

// One send of a kept item to a contact's account name, else a group id.
struct KeepSend {
  QString text;
  int messageType = 0;
  QJsonObject info;
  QString forwardFrom;
  QString accountName;
  std::optional<qint64> groupId;
};

// A file key of the server's reply with "@v2" once at its end.
QString v2Key(const QString& key);
// The media info a file item is sent with, from the keep-to-file reply; none when the reply's
// status is not 1 or it names no file key.
std::optional<QJsonObject> forwardedMediaInfo(const SafeBoxMessage& item, const QJsonObject& reply);

// Tests replace where the sends go (the sending managers); an empty one restores them.
using KeepSender = std::function<void(const KeepSend& send)>;
void setKeepSenderForTesting(KeepSender sender);

}  // namespace forwardkeep
