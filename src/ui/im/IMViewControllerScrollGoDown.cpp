// The round go-down button: shown while the user is away from the bottom, placed above the input
// area (or the quote bar, or the go-back-to-reply bar), and bringing the newest messages back.
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "ui/chat/ChatBarParts.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// Distance kept between the button and the view it stands above.
constexpr int kGapAbove = 19;
// Distance kept from the scroller.
constexpr int kGapFromScroller = 9;

}  // namespace

void IMViewController::initializeGoDownButton() {
  if (!goDownButton_) {
    goDownButton_ = chatbar::makeGoDownButton(this, [this] { onGoDownButton(); });
  }
  updateGoDownButton();
  setGoDownButtonHidden(true);
  goDownButton_->raise();
}

void IMViewController::updateGoDownButtonPosition() {
  if (!goDownButton_) return;
  const int offset = tableView_->verticalScrollBar()->width() + kGapFromScroller;
  const QRect drag = files_ ? files_->dragView()->geometry() : rect();
  const QRect input = inputBarFrame();
  const QRect quoteBar = quoteEdit().selectMessageViewFrame();
  // Heights count from the view's bottom edge.
  int above = 0;
  if (quoteBar.isNull()) {
    above = height() - input.top() + kGapAbove;
    if (goBackReplyContentView && isAncestorOf(goBackReplyContentView) && !goBackReplyContentView->isHidden())
      above += goBackReplyContentView->height();
  } else {
    above = height() - quoteBar.top() + kGapAbove;
  }
  const int right = drag.x() + drag.width() - offset;
  const int bottom = height() - offset - above;
  goDownButton_->move(right - kGoDownButtonSize, bottom - kGoDownButtonSize);
}

void IMViewController::onGoDownButton() {
  if (haveMoreNewMessage) {
    // The newest page scrolls to its row once it is applied.
    loadData();
  } else {
    tableViewScrollToBottom();
  }
  if (later().hideGoBackReplyView) later().hideGoBackReplyView(*this);
}
