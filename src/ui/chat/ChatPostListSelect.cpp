// Chosen messages into a new post or album: select mode, the album's limit, the messages read
// anew and their files gathered off the GUI thread, missing photos downloaded first, then the
// main window's editor (post) or album chooser (album).
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerDelegate.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ChatPostList.h"

namespace {

using Record = std::shared_ptr<MessageProtocol>;
using ReadAgain = std::function<Record(const Record&)>;

// The record must not be null. Types other than image give false, even when their own file is
// missing, so only photos are held back for a download.
bool isPhotoWithoutFile(const Record& record) {
  if (record->messageType.value_or(-1) != MessageProtocol::kTypeImage) return false;
  const QString name = record->txtDict().value_or(QJsonObject()).value(QStringLiteral("image_path")).toString();
  const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
  return path.isEmpty() || !QFileInfo(path).isFile();
}

// Downloads gathered: the records ready and the downloads still running.
struct Gathering {
  // Guards both fields below, since downloads finish on worker threads and may do so at the same
  // time.
  QMutex mutex;
  QList<Record> ready;
  int running = 0;
};

}  // namespace

// The callbacks hold a weak pointer because they may run after the list is gone. Cancelling ends
// select mode without asking for the selection to be emptied, whereas confirming does ask for it.
void ChatPostList::addChatToPost(const ChatMessageSubject& subject) {
  if (subject.isEmpty() || !kind_.beginSelect) return;
  QPointer<ChatPostList> weakSelf(this);
  kind_.beginSelect(
      BaseMessageViewController::kSelectPost, subject,
      [weakSelf] {
        if (weakSelf) weakSelf->confirmSelection(false);
      },
      [weakSelf] {
        if (weakSelf && weakSelf->kind_.endSelect) weakSelf->kind_.endSelect(false);
      });
}

void ChatPostList::addChatToAlbum(const ChatMessageSubject& subject) {
  if (subject.isEmpty() || !kind_.beginSelect) return;
  QPointer<ChatPostList> weakSelf(this);
  kind_.beginSelect(
      BaseMessageViewController::kSelectAlbum, subject,
      [weakSelf] {
        if (weakSelf) weakSelf->confirmSelection(true);
      },
      [weakSelf] {
        if (weakSelf && weakSelf->kind_.endSelect) weakSelf->kind_.endSelect(false);
      });
}

void ChatPostList::confirmSelection(bool album) {
  // A copy, taken before `endSelect(true)` below empties the view's selection.
  const QList<Record> ticked = view_.selectObjects;
  // 50 ticked messages pass and 51 only show the toast. Select mode ends either way, so the user
  // has to tick again after the toast.
  if (album && ticked.size() > chatposts::kAlbumSelectLimit) {
    view_.showToast(BundleEx::localizedStringForKey(chatposts::kOverLimitKey), QString());
  } else {
    createPostByChat(ticked, album ? chatposts::kTypeAlbum : chatposts::kTypePost);
  }
  view_.hideSelectConfirmView();
  if (kind_.endSelect) kind_.endSelect(true);
}

void ChatPostList::createPostByChat(const QList<Record>& ticked, const QString& type) {
  if (ticked.isEmpty()) return;
  // The room is asked for once, on the GUI thread, and travels with the work, so the request goes
  // to the room the messages were ticked in.
  const Room room = kind_.room ? kind_.room() : Room{};
  const ReadAgain readAgain = kind_.readAgain;
  QPointer<ChatPostList> weakSelf(this);
  // Ends on the GUI thread with the gathered records: the presets are built off it.
  auto finish = [weakSelf, room, type](const QList<Record>& records) {
    // Nothing left, for instance because the messages are gone or the downloads failed: no editor
    // opens and the request isn't counted.
    if (records.isEmpty()) return;
    platform::DispatchQueue::global()->async([weakSelf, room, type, records] {
      const chatposts::PostPresets presets = chatposts::presetsOf(records);
      platform::DispatchQueue::main()->async([weakSelf, room, type, presets] {
        // The list is checked only back on the GUI thread, where it lives; the worker step above
        // uses copies alone.
        if (!weakSelf) return;
        ++weakSelf->presetRequests_;
        BaseMessageViewControllerDelegate* delegate = weakSelf->view_.delegate();
        if (!delegate) return;
        const int usage = weakSelf->kind_.postUsage;
        if (type == chatposts::kTypeAlbum) {
          // An album takes only the medias; texts and other files among the messages are dropped
          // here.
          delegate->onAddToAlbum(room.contact, room.roomInfo, room.roomId, usage, presets.medias);
        } else {
          delegate->onCreateNote(room.contact, room.roomInfo, room.roomId, usage, presets.text, presets.medias,
                                 presets.files);
        }
      });
    });
  };
  platform::DispatchQueue::global()->async([weakSelf, ticked, readAgain, finish] {
    // Messages are read anew (one gone is left out); album photos go as they are.
    QList<Record> ready;
    QList<Record> missing;
    for (const Record& each : ticked) {
      if (!each) continue;
      const bool photo = std::dynamic_pointer_cast<AlbumMedia>(each) != nullptr;
      // Without `readAgain` ordinary messages are left out and only album photos remain.
      const Record record = photo ? each : (readAgain ? readAgain(each) : nullptr);
      if (!record) continue;
      (isPhotoWithoutFile(record) ? missing : ready).append(record);
    }
    platform::DispatchQueue::main()->async([weakSelf, ready, missing, readAgain, finish] {
      if (!weakSelf) return;
      if (missing.isEmpty()) return finish(ready);
      // Photos without their file are downloaded first and follow in the order they finish.
      auto gathering = std::make_shared<Gathering>();
      gathering->ready = ready;
      // The full count is set before the first download starts, so one that finishes at once can't
      // bring it to zero early.
      gathering->running = static_cast<int>(missing.size());
      for (const Record& record : missing) {
        chatsave::downloadPhoto(record, [gathering, record, readAgain, finish](const QString& path) {
          platform::DispatchQueue::global()->async([gathering, record, readAgain, finish, path] {
            const bool photo = std::dynamic_pointer_cast<AlbumMedia>(record) != nullptr;
            // An empty path leaves the photo out. A message photo is read once more, so one
            // deleted during the download is left out too.
            const Record fresh =
                path.isEmpty() ? nullptr : (photo ? record : (readAgain ? readAgain(record) : nullptr));
            QList<Record> done;
            {
              QMutexLocker lock(&gathering->mutex);
              if (fresh) gathering->ready.append(fresh);
              // Failed downloads count down as well, or the last step would never come. With three
              // missing photos the count goes 2, 1, 0, and only the callback reaching 0 goes on.
              // Ticking photo A, text B and photo C, with C downloaded first, gives B, C, A.
              if (--gathering->running > 0) return;
              done = gathering->ready;
            }
            platform::DispatchQueue::main()->async([finish, done] { finish(done); });
          });
        });
      }
    });
  });
}
