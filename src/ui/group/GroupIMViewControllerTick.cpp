// The group chat view's half-second tick while it shows: the cells redraw their timers, the
// typing indicator steps, the sticker button's dot follows the new stickers, and an input left
// alone for 10 s is kept once.
#include <QLabel>

#include "core/engine/GroupRead.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/LayerView.h"
#include "ui/group/GroupIMViewController.h"

void GroupIMViewController::refreshTimer() {
  platform::NotificationCenter::defaultCenter().post(foundation::kRefreshTimerNotification);
  typingIndicatorStep();
  if (stickerRedDotView) {
    const auto& haveNew = ChatStickerWindow::hooks().haveNewSticker;
    const bool fresh = haveNew && haveNew();
    if (!fresh) stickerRedDotView->hide();
  }
  checkIdleDraftSave();
}

void GroupIMViewController::typingIndicatorStep() {
  if (!typing_ || !isTypingLabel || !isTypingDotLabel) return;
  // Members count as typing only once they have read past the newest row.
  std::optional<double> newest;
  QString newestSender;
  if (!rows.isEmpty() && rows.last() && rows.last()->tag) {
    newest = rows.last()->tag->server_time;
    newestSender = rows.last()->tag->sender;
  }
  const auto& readOver = later().checkThisUserReadOverThisTime;
  const auto readPast = [&](const QString& account) {
    if (!newest) return false;
    // Whoever wrote the newest row has read it: their read time need not pass their own message.
    if (account == newestSender) return true;
    if (readOver) return readOver(*this, account, newest);
    return groupRead && groupRead->checkThisUser(account, newest);
  };
  const GroupTypingIndicator::Shown shown =
      typing_->refresh(readPast, [this](const QString& account) { return getDisplayNameFromAccountName(account); });
  isTypingLabel->setVisible(shown.visible);
  isTypingDotLabel->setVisible(shown.visible);
  if (shown.visible) isTypingLabel->setText(shown.text);
  isTypingDotLabel->setText(shown.dots);
  placeTypingDots();
}

void GroupIMViewController::placeTypingDots() {
  if (!isTypingLabel || !isTypingDotLabel) return;
  // The dots follow the names.
  const int textWidth = isTypingLabel->fontMetrics().horizontalAdvance(isTypingLabel->text());
  isTypingDotLabel->move(isTypingLabel->x() + std::min(textWidth + 1, isTypingLabel->width()), isTypingLabel->y());
}
