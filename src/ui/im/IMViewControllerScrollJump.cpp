// Jumping to a message (the jump itself is shared: ui/chat/ChatPagerJump.cpp): its row is
// brought to the middle of the view and highlighted; a message outside the loaded rows has the
// pages around it loaded first.
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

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
