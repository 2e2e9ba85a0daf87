// The round go-down button's place: above the input area (or the quote bar, or the
// go-back-to-reply bar); the button itself is the chat base's.
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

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
