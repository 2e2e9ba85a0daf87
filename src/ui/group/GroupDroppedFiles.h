#pragma once
// Files and pictures into a group chat go through the group sending manager, or in schedule mode
// as scheduled messages (GroupSource::frameFileSends); the drop and the sending order are the
// chats' shared ones (ui/chat/ChatDroppedFiles.h).
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatDroppedFiles.h"

namespace filetransfer {
class MediaUploadObject;
}

namespace groupfiles {

// What the sends go through: the group sending manager. Tests may record instead.
struct Sender {
  std::function<void(const QUrl& url, qint64 groupId)> sendVideo;
  std::function<void(const QUrl& url, qint64 groupId)> sendFile;
  std::function<void(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, qint64 groupId,
                     bool unGroupSend)>
      sendMediaObjects;
};
void setSenderForTesting(std::optional<Sender> sender);

}  // namespace groupfiles
