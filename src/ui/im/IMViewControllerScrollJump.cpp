// Jumping to a message: its row is brought to the middle of the view and highlighted; a message
// outside the loaded rows has the pages around it loaded first; an album photo stands for its
// album message, which is read off the GUI thread.
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

void IMViewController::scrollToChat(const std::shared_ptr<MessageProtocol>& target, bool animated) {
  if (!target) return;
  const quint64 jump = ++jumpGeneration_;
  if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(target)) {
    scrollToRecord(chat, animated);
    return;
  }
  const auto photo = std::dynamic_pointer_cast<AlbumMedia>(target);
  if (!photo || photo->album_id.isEmpty()) return;
  const QString albumId = photo->album_id;
  const QString account = senderId;
  QPointer<IMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, jump, albumId, account, animated] {
    ChatPtr album;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { album = Chat::readByUniqueID(albumId, 1, db); });
    platform::DispatchQueue::main()->async([weakSelf, jump, album, animated] {
      // A later jump replaced this one.
      if (!weakSelf || weakSelf->jumpGeneration_ != jump || !album) return;
      weakSelf->scrollToRecord(album, animated);
    });
  });
}

void IMViewController::scrollToRecord(const ChatPtr& target, bool animated) {
  // Records without a global id match no row (0 stands for none).
  const qint64 targetId = target->global_id.value_or(0);
  const bool clearPrevious = yellowBGChat && !yellowBGChat->isEqual(*target);
  const qint64 previousId = clearPrevious ? yellowBGChat->global_id.value_or(0) : 0;
  int found = -1;
  bool previousDone = previousId == 0;
  for (qsizetype row = 0; row < messages.size() && (found < 0 || !previousDone); ++row) {
    const IMMessageUIModel& model = *messages[row];
    const qint64 id = model.tag ? model.tag->global_id.value_or(0) : 0;
    if (id == 0) continue;
    if (found < 0 && id == targetId) {
      found = static_cast<int>(row);
      if (model.item) model.item->setHightLight(true);
    } else if (!previousDone && id == previousId) {
      previousDone = true;
      if (model.item) model.item->setHightLight(false);
    }
  }
  if (animated) yellowBGChat = target;
  if (found >= 0) {
    automaticallyScrollsToRow = found;
    finishJump();
    return;
  }
  loadDataFromChat(target, [this] { finishJump(); });
}

void IMViewController::finishJump() {
  setShowUnreadLabel();
  reloadMessageTable();
  tableView_->scrollRowToVisibleMiddle(automaticallyScrollsToRow);
}
