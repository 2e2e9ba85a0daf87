// Hit-testing, hover, presses and the click forwarders of the message cell.
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"

using cells::CellPart;

namespace {

// An optional part that was never created, is hidden or lies elsewhere does not answer. The
// engaged test comes first because the two tests after it dereference the optional.
bool shows(const std::optional<cells::CellButton>& button, const QPointF& pos) {
  return button && !button->hidden && button->frame.contains(pos);
}

}  // namespace

// Tests run from front to back and the first match wins, so their order is the stacking order: the
// file button is tried before the file bubble beneath it. Layout comes first because the frames
// compared here are stale until it has run. Presses, releases and the cursor all ask this method
// and so agree on what lies under the pointer.
CellPart IMTableCellView::hitTest(const QPointF& pos) const {
  layoutIfNeeded();
  // None means outside the row; a point inside it that meets no part ends as Cell. mouseEvent also
  // uses None for "no press under way".
  if (!QRectF(QPointF(0, 0), frameSize_).contains(pos)) return CellPart::None;
  // The select layer lies over everything it covers while it shows (the whole row unless small).
  if (!selectView.hidden) {
    // A select layer with an empty frame that is not small covers the whole row, so the empty
    // frame must not be read as "nowhere".
    const bool whole = !selectView.small && selectView.frame.isEmpty();
    if (whole || selectView.frame.contains(pos)) return CellPart::SelectButton;
  }
  if (!quickUnsendButton.hidden && quickUnsendButton.frame.contains(pos)) return CellPart::QuickUnsendButton;
  if (shows(feedbackButton, pos)) return CellPart::FeedbackButton;
  // The avatar's target answers while the avatar shows a picture or initials.
  if (avatarImageView && !avatarImageView->hidden && shows(avatarFakeButton, pos) &&
      (!avatarImageView->image.isNull() || !nameAvatarContentView.hidden))
    return CellPart::AvatarFakeButton;
  if (nameLabel && !nameLabel->hidden && !nameLabel->text.isEmpty() && shows(nameLabelFakeButton, pos))
    return CellPart::NameLabelFakeButton;
  // The target follows feedbackView: it answers only while that view is shown and placed, and its
  // own hidden flag is not consulted.
  if (feedbackView && !feedbackView->hidden && feedbackView->placed && feedbackViewFakeButton.frame.contains(pos))
    return CellPart::FeedbackViewFakeButton;
  if (shows(fileFakeButton, pos)) return CellPart::FileFakeButton;
  // QRectF::contains also accepts points in a rectangle of negative size; the isEmpty test is what
  // rules that out.
  if (customView && !customView->hidden && customView->frame.contains(pos) && !customView->frame.isEmpty())
    return CellPart::CustomView;
  if (thumbImageView && !thumbImageView->hidden && thumbImageView->frame.contains(pos)) return CellPart::ThumbImage;
  if (fileCellBubbleImageView && !fileCellBubbleImageView->hidden && fileCellBubbleImageView->frame.contains(pos))
    return CellPart::FileCellBubble;
  if (textView && !textView->hidden && textView->frame().contains(pos)) return CellPart::TextView;
  return CellPart::Cell;
}

// Offers the event to the hosted item's view, in that view's coordinates: with customView at (40,
// 10), a point at (55, 30) arrives as (15, 20). The item is held weakly, and the locked pointer
// keeps it alive during the call. False means the event was not taken, or that there is no item,
// view or customView.
bool IMTableCellView::mediaViewTakes(const CellMouseEvent& event) {
  auto item = hostedItem_.lock();
  MessageItemView* view = item ? item->mediaView() : nullptr;
  if (!view || !customView) return false;
  CellMouseEvent local = event;
  local.pos = event.pos - customView->frame.topLeft();
  return view->mouseEvent(local);
}

// Turns pointer moves into Move and Leave for the hosted content. contentHovered_ remembers the
// last state, so Leave goes out once: in, in, out, out gives Move, Move, Leave and then nothing.
void IMTableCellView::hoverHostedContent(const CellMouseEvent& event, bool over) {
  if (!over && !contentHovered_) return;
  CellMouseEvent hover = event;
  hover.type = over ? CellMouseEvent::Type::Move : CellMouseEvent::Type::Leave;
  contentHovered_ = over;
  mediaViewTakes(hover);
}

// The part under a left press owns the gesture until the release: pressedPart_ decides who gets
// the moves and the release, wherever the pointer has gone by then.
void IMTableCellView::mouseEvent(const CellMouseEvent& event) {
  using Type = CellMouseEvent::Type;
  switch (event.type) {
    case Type::Enter:
      mouseEntered();
      return;
    case Type::Leave:
      mouseExited();
      if (pressedPart_ != CellPart::QuickUnsendButton) quickUnsendMouseExited();
      hoverHostedContent(event, false);
      return;
    case Type::Press:
    case Type::RightPress: {
      const CellPart part = hitTest(event.pos);
      // A right press is routed but not remembered, so by itself it cannot make a later release
      // act as a button click.
      if (event.type == Type::Press) pressedPart_ = part;
      routeToPart(part, event);
      return;
    }
    case Type::Move: {
      if (pressedPart_ == CellPart::None) {
        // The hosted content follows the pointer too (an album photo's reaction shade).
        hoverHostedContent(event, customView && !customView->hidden && customView->frame.contains(event.pos));
      } else if (pressedPart_ == CellPart::CustomView) {
        // Sent even when the pointer has left customView, so a drag can go on past its edge; the
        // local position may then be negative or beyond its size.
        mediaViewTakes(event);
      } else if (pressedPart_ == CellPart::TextView && textView) {
        // The text view gets the event in cell coordinates, unlike the hosted view, whose position
        // is translated.
        textView->mouseEvent(event);
        setNeedsDisplay();
      }
      // The quick-unsend button's own hover image follows the pointer.
      if (!quickUnsendButton.hidden && !quickButtonPressing_) {
        // Comparing the image name makes the swap happen only when the pointer crosses the edge;
        // otherwise every move would look the image up again and repaint.
        const bool over = quickUnsendButton.frame.contains(event.pos);
        if (over && quickUnsendButton.imageName != QStringLiteral("button_send_unsent_hover")) {
          quickUnsendMouseEntered();
        } else if (!over && quickUnsendButton.imageName != QStringLiteral("button_send_unsent_normal")) {
          quickUnsendMouseExited();
        }
      }
      return;
    }
    case Type::Release: {
      // Cleared before any click is forwarded, so code run by the delegate finds no press in
      // progress.
      const CellPart pressed = pressedPart_;
      pressedPart_ = CellPart::None;
      const CellPart under = hitTest(event.pos);
      // Buttons act when released over themselves.
      switch (pressed) {
        case CellPart::SelectButton:
          if (under == pressed) onSelectButton();
          break;
        case CellPart::QuickUnsendButton:
          // Called without comparing the parts, since it must end the pressed state even when
          // released elsewhere; it checks the position itself.
          quickUnsendMouseUp(event.pos);
          break;
        case CellPart::FeedbackButton:
          if (under == pressed) onFeedbackButton();
          break;
        case CellPart::AvatarFakeButton:
          if (under == pressed) onAvatarFakeButton();
          break;
        case CellPart::NameLabelFakeButton:
          if (under == pressed) onNameLabelFakeButton();
          break;
        case CellPart::FeedbackViewFakeButton:
          if (under == pressed) onFeedbackViewFakeButton();
          break;
        case CellPart::FileFakeButton:
          if (under == pressed) onFileFakeButton();
          break;
        case CellPart::CustomView:
          // The release goes to the view that had the press, even outside its frame, so it can
          // finish a drag.
          mediaViewTakes(event);
          break;
        case CellPart::TextView:
          if (textView) textView->mouseEvent(event);
          setNeedsDisplay();
          break;
        // ThumbImage, FileCellBubble and Cell already had their event at the press.
        default:
          break;
      }
      return;
    }
  }
}

// The part must come fresh from hitTest: that is what guarantees that thumbImageView,
// fileCellBubbleImageView and textView exist in their cases, where they are used without a check.
void IMTableCellView::routeToPart(CellPart part, const CellMouseEvent& event) {
  const bool right = event.type == CellMouseEvent::Type::RightPress;
  switch (part) {
    case CellPart::QuickUnsendButton:
      if (!right) quickUnsendMouseDown();
      return;
    case CellPart::CustomView:
      // The item's content first; the host's own click rules when it does not take the event.
      if (!mediaViewTakes(event) && customView) customView->mouseDown(event);
      return;
    case CellPart::ThumbImage:
      thumbImageView->mouseDown(event);
      return;
    case CellPart::FileCellBubble:
      fileCellBubbleImageView->mouseDown(event);
      return;
    case CellPart::FileFakeButton:
      // The file's button opens on release; a right press over it is the bubble's, for the menu.
      if (right && fileCellBubbleImageView) fileCellBubbleImageView->mouseDown(event);
      return;
    case CellPart::TextView:
      // The cell becomes first responder before the text view handles a left press. A right press
      // leaves the responder as it is.
      if (!right && host_) host_->cellBecameFirstResponder(this);
      textView->mouseEvent(event);
      setNeedsDisplay();
      return;
    case CellPart::Cell:
      if (!right) mouseDown(event);
      return;
    default:
      // Buttons and click targets act on release.
      return;
  }
}

// The optional buttons are dereferenced unchecked because hitTest names a part only when it exists
// and is shown.
Qt::CursorShape IMTableCellView::cursorAt(const QPointF& pos) const {
  switch (hitTest(pos)) {
    case CellPart::SelectButton:
      return selectButton.cursor;
    case CellPart::QuickUnsendButton:
      return quickUnsendButton.cursor;
    case CellPart::FeedbackButton:
      return feedbackButton->cursor;
    case CellPart::AvatarFakeButton:
      return avatarFakeButton->cursor;
    case CellPart::NameLabelFakeButton:
      return nameLabelFakeButton->cursor;
    case CellPart::FeedbackViewFakeButton:
      return feedbackViewFakeButton.cursor;
    case CellPart::FileFakeButton:
      return fileFakeButton->cursor;
    case CellPart::CustomView: {
      auto item = hostedItem_.lock();
      if (MessageItemView* view = item ? item->mediaView() : nullptr) {
        const Qt::CursorShape shape = view->cursorAt(pos - customView->frame.topLeft());
        // An arrow from the hosted view counts as "no preference" and leaves the choice to
        // customView.
        if (shape != Qt::ArrowCursor) return shape;
      }
      return customView->cursorAt();
    }
    case CellPart::ThumbImage:
      return thumbImageView->cursorAt();
    case CellPart::FileCellBubble:
      return fileCellBubbleImageView->cursorAt();
    case CellPart::TextView:
      return Qt::IBeamCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The cell's own text view comes first; the hosted content is asked only when nothing is selected
// there.
QString IMTableCellView::selectedText() const {
  if (textView && !textView->selectedText().isEmpty()) return textView->selectedText();
  if (auto item = hostedItem_.lock())
    if (MessageItemView* view = item->mediaView()) return view->selectedText();
  return {};
}

// Clears both places, not just the one selectedText would report, so no hidden second selection
// remains.
void IMTableCellView::clearSelection() {
  if (textView) textView->clearSelection();
  if (auto item = hostedItem_.lock())
    if (MessageItemView* view = item->mediaView()) view->clearSelection();
  setNeedsDisplay();
}

// --- Hover and the cell's own presses ---

void IMTableCellView::mouseEntered() {
  // Recorded before the early returns, so the hover state is right even without a delegate or
  // feedback button.
  hovered_ = true;
  IMTableCellViewDelegate* d = delegate();
  if (!d || !feedbackButton) return;
  const std::optional<bool> answer = d->needShowTableViewDidClickFeedbackButtonByCell(this);
  if (!answer) return;  // not answered: the button stays as it is
  // A yes shows the button only while the select layer is hidden; a no hides it.
  feedbackButton->hidden = !(*answer && selectView.hidden);
  setNeedsDisplay();
}

void IMTableCellView::mouseExited() {
  hovered_ = false;
  // Repaints only if the button was showing, so the pointer crossing many rows costs nothing
  // extra.
  if (feedbackButton && !feedbackButton->hidden) {
    feedbackButton->hidden = true;
    setNeedsDisplay();
  }
}

void IMTableCellView::mouseDown(const CellMouseEvent& event) {
  if (host_) host_->cellBecameFirstResponder(this);
  // Tests for exactly two clicks, so a third click in the series does not report another double
  // click.
  if (event.clickCount == 2)
    if (auto* d = delegate()) d->doubleClickEntireCellView(this);
}

// --- Forwarders ---

void IMTableCellView::userClickCustomView() {
  // Like the other forwarders below, this asks delegate() at the moment of the click and drops the
  // click when there is none.
  if (auto* d = delegate()) d->tableViewDidClickCustomViewByCell(this);
}
void IMTableCellView::userDoubleClickCustomView() {
  if (auto* d = delegate()) d->tableViewDidDoubleClickCustomViewByCell(this);
}
void IMTableCellView::userRightClickCustomView() {
  if (auto* d = delegate()) d->tableViewDidRightClickCustomViewByCell(this);
}
void IMTableCellView::userClickImage() {
  if (auto* d = delegate()) d->tableViewDidClickImageByCell(this);
}
void IMTableCellView::userDoubleClickImage() {
  if (auto* d = delegate()) d->tableViewDidDoubleClickImageByCell(this);
}
void IMTableCellView::userRightClickImage() {
  if (auto* d = delegate()) d->tableViewDidRightClickImageByCell(this);
}
bool IMTableCellView::userRightClickTextViewWithSelectString(const QString& selected) {
  // The cell answers: the text view's standard menu never shows in a message cell.
  if (auto* d = delegate()) d->tableViewDidRightClickTextViewByCell(this, selected);
  return true;
}
void IMTableCellView::onAvatarFakeButton() {
  if (auto* d = delegate()) d->tableViewDidClickAvatarImageByCell(this);
}
void IMTableCellView::onNameLabelFakeButton() {
  if (auto* d = delegate()) d->tableViewDidClickNameLabelByCell(this);
}
void IMTableCellView::onFeedbackViewFakeButton() {
  if (auto* d = delegate()) d->tableViewDidClickFeedbackInfoView(this);
}
void IMTableCellView::onFeedbackButton() {
  if (auto* d = delegate()) d->tableViewDidClickFeedbackButtonByCell(this);
}
void IMTableCellView::onFileFakeButton() {
  // Sends the same delegate call as userClickImage, so the delegate cannot tell the two apart by
  // the call alone.
  if (auto* d = delegate()) d->tableViewDidClickImageByCell(this);
}
void IMTableCellView::onSelectButton() {
  if (auto* d = delegate()) d->tableViewDidClickSelectButton(this);
}
void IMTableCellView::onQuickUnsendButton() {
  if (auto* d = delegate()) d->tableViewDidClickQuickUnsendButtonByCell(this);
}

// --- The quick-unsend button's mouse reports ---

void IMTableCellView::quickUnsendMouseEntered() {
  // The name is state as well as a key: the Move branch of mouseEvent compares it, so name and
  // image must change together.
  quickUnsendButton.imageName = QStringLiteral("button_send_unsent_hover");
  quickUnsendButton.image = cells::cellImageNamed(quickUnsendButton.imageName);
  setNeedsDisplay();
}

void IMTableCellView::quickUnsendMouseExited() {
  // During a press the image set by quickUnsendMouseDown stays, even when the pointer is dragged
  // out.
  if (quickButtonPressing_) return;
  quickUnsendButton.imageName = QStringLiteral("button_send_unsent_normal");
  quickUnsendButton.image = cells::cellImageNamed(quickUnsendButton.imageName);
  setNeedsDisplay();
}

void IMTableCellView::quickUnsendMouseDown() {
  // Holds off hover changes until quickUnsendMouseUp clears it.
  quickButtonPressing_ = true;
  quickUnsendButton.imageName = QStringLiteral("button_send_unsent_normal");
  quickUnsendButton.image = cells::cellImageNamed(quickUnsendButton.imageName);
  setNeedsDisplay();
}

void IMTableCellView::quickUnsendMouseUp(const QPointF& cellPos) {
  quickButtonPressing_ = false;
  // The row may have changed since the press, so the frame is brought up to date before the
  // position is judged.
  layoutIfNeeded();
  // Released outside the button: no unsend.
  if (quickUnsendButton.frame.contains(cellPos)) onQuickUnsendButton();
  // Back to normal even if the pointer is still over the button; the next move then finds the name
  // differs and sets the hover image.
  quickUnsendButton.imageName = QStringLiteral("button_send_unsent_normal");
  quickUnsendButton.image = cells::cellImageNamed(quickUnsendButton.imageName);
  setNeedsDisplay();
}
