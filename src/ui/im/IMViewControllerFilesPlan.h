#pragma once
// The one-to-one chat's side of sending dropped, picked or pasted files: the plan is the chats'
// shared one (ui/chat/ChatFilesPlan.h); its sends go through the one-to-one sending manager.
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatFilesPlan.h"

namespace filetransfer {
class MediaUploadObject;
}

namespace imfiles {

using chatfiles::Item;
using chatfiles::kFreeSpaceNeeded;
using chatfiles::Kind;
using chatfiles::kindOfFile;
using chatfiles::kMaxFileSize;
using chatfiles::kMaxGifDataLength;
using chatfiles::kVideoSecondsRefused;
using chatfiles::makePlan;
using chatfiles::Plan;
using chatfiles::setFreeDiskspaceForTesting;

// What the plan's sends go through: the one-to-one sending manager. Tests may record instead.
struct Sender {
  std::function<void(const QUrl& url, const QString& account)> sendVideo;
  std::function<void(const QUrl& url, const QString& account)> sendFile;
  std::function<void(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, const QString& account,
                     bool unGroupSend)>
      sendMediaObjects;
};
const Sender& sender();
void setSenderForTesting(std::optional<Sender> sender);

}  // namespace imfiles
