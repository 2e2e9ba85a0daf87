// The cell's life: waking, reuse, the delegate, the refresh tick and the shared parts' places.
#include "ui/cells/IMTableCellView.h"

#include <QHash>
#include <QTimer>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

}  // namespace

// Which cell hosts each item's content: an item shown by a second cell leaves the first.
struct CellHostRegistry {
  // Keys and values are plain pointers that keep nothing alive, so unhostMediaView has to drop a
  // cell's entry before the cell or its item's address can be reused. The map has no lock and is
  // meant for one thread.
  static QHash<const IMMessageItem*, IMTableCellView*>& map() {
    static QHash<const IMMessageItem*, IMTableCellView*> hosts;
    return hosts;
  }
};

// The cell makes two shared handles that observers hold weakly: progressShared_ for transfer
// progress and self_ for the refresh tick. Neither observer keeps the cell alive.
IMTableCellView::IMTableCellView()
    : progressShared_(std::make_shared<ProgressShared>()), self_(std::make_shared<IMTableCellView*>(this)) {
  progressShared_->cell = this;
  progressShared_->owner = this;
}

IMTableCellView::~IMTableCellView() {
  {
    // The flag is cleared under the mutex before anything else is torn down, so code that checks
    // it while holding the lock cannot see a half-destroyed cell as alive.
    std::lock_guard<std::mutex> lock(progressShared_->mutex);
    progressShared_->alive = false;
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  stopObservingRefreshTick();
  if (downloadToken_) center.removeObserver(downloadToken_);
  if (uploadToken_) center.removeObserver(uploadToken_);
  unhostMediaView();
  dealloc_GIF();
  // These parts and the text view were given this cell as their delegate in awakeFromNib, so the
  // pointers are cleared before the cell goes.
  if (thumbImageView) thumbImageView->delegate = nullptr;
  if (fileCellBubbleImageView) fileCellBubbleImageView->delegate = nullptr;
  if (customView) customView->delegate = nullptr;
  if (textView) textView->clickDelegate = nullptr;
  delegate_ = nullptr;
}

// Replaces the provider behind cells::avatarProvider(), not a member of one cell.
void IMTableCellView::setAvatarImageProvider(AvatarImageProvider provider) {
  cells::avatarProvider() = std::move(provider);
}

void IMTableCellView::setNeedsDisplay() {
  if (host_) host_->cellNeedsDisplay(this);
}

void IMTableCellView::setDelegate(IMTableCellViewDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->delegateObject() : nullptr;
}

// Answers null once delegateObject_ is null, even if the raw pointer is still set. A delegate
// whose delegateObject() is null is therefore never called through here.
IMTableCellViewDelegate* IMTableCellView::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

void IMTableCellView::setFrameSize(const QSizeF& size) {
  frameSize_ = size;
  layoutIfNeeded();
}

void IMTableCellView::layoutIfNeeded() const {
  // Frames are a cache of the layout constants and the frame size.
  auto* self = const_cast<IMTableCellView*>(this);
  // Parts are placed again on each call; layoutDirty_ is cleared afterwards but does not decide
  // whether the work runs.
  self->layoutParts();
  self->layoutDirty_ = false;
}

// Returns a copy made under the lock, because the key sits in the state shared with the progress
// observers.
QString IMTableCellView::fileKey() const {
  std::lock_guard<std::mutex> lock(progressShared_->mutex);
  return progressShared_->fileKey;
}

void IMTableCellView::setFileKey(const QString& value) {
  std::lock_guard<std::mutex> lock(progressShared_->mutex);
  progressShared_->fileKey = value;
}

// --- Waking ---

void IMTableCellView::awakeFromNib() {
  // Runs once per cell: a second pass would register the two progress observers again and lose the
  // first tokens, which the destructor needs to remove them.
  if (awoke_) return;
  awoke_ = true;
  auto& center = platform::NotificationCenter::defaultCenter();
  // 1. The refresh tick.
  startObservingRefreshTick();
  // 2.
  if (textView) textView->clickDelegate = this;
  // 3. Avatar, its initials and its click target.
  if (avatarImageView) {
    // Half the width turns a square avatar into a circle: 40 wide gives a radius of 20. The frame
    // must already have its width at this point.
    avatarImageView->cornerRadius = avatarImageView->frame.width() / 2;
    nameAvatarContentView = cells::CellInitials();
    avatarFakeButton.emplace();
    avatarFakeButton->cursor = Qt::PointingHandCursor;
  }
  // 4. Picture and its expired mask.
  if (thumbImageView) {
    thumbImageView->cornerRadius = 16;
    thumbImageView->cursor = Qt::PointingHandCursor;
    thumbImageView->placeholderImage = cells::cellImageNamed(QStringLiteral("login_logo"));
    thumbImageView->delegate = this;
    thumbMaskView.emplace(thumbImageView->frame);
    // Shown only by a row that binds an expired picture.
    thumbMaskView->hidden = true;
    thumbMaskView->viewBackground = palette::thumbMask();
    thumbMaskView->expiredText = foundation::localized(QStringLiteral("msg_image_mask_expire"));
  }
  // 6. Separator, text and status.
  if (topLabel) {
    topLabel->setText(QStringLiteral(""));
    topLabel->textColor = palette::white();
  }
  if (textView) {
    textView->setString(QStringLiteral(""));
    QFont font;
    font.setPixelSize(14);
    textView->setFont(font);
    // The text is laid out but invisible until a row sets a colour.
    textView->setTextColor(Qt::transparent);
  }
  if (readStatusLabel) readStatusLabel->setText(QStringLiteral(""));
  topLabelBGView.background = hex(DNMR_HEX_DATE_TIP_BACKGROUND);
  topLabelBGView.cornerRadius = 12;
  // 7. Fonts and colours.
  if (nameLabel) {
    nameLabel->textColor = hex(DNMR_HEX_INK_FAINT);
    nameLabel->font = cells::bodyFont14();
  }
  if (messageDateLabel) {
    messageDateLabel->textColor = palette::black();
    messageDateLabel->font = cells::systemFont(12);
  }
  if (announceLabel) {
    announceLabel->textColor = palette::white();
    announceLabel->font = cells::subFont13();
  }
  if (announceLabelBGView) {
    announceLabelBGView->background = palette::mainText(0.2);
    announceLabelBGView->cornerRadius = 12;
  }
  if (readStatusLabel) {
    readStatusLabel->textColor = hex(DNMR_HEX_INK_HINT);
    readStatusLabel->font = cells::systemFont(12);
  }
  // 8. Badges and marks start hidden.
  for (auto* image : {&playImageView, &cancelImageView, &videoDurationBackgroundImageView, &fileSizeBackgroundImageView,
                      &failImageView})
    if (*image) (*image)->hidden = true;
  for (auto* label : {&videoDurationLabel, &fileSizeLabel}) {
    if (!*label) continue;
    (*label)->hidden = true;
    (*label)->setText(QStringLiteral(""));
    (*label)->textColor = Qt::white;
  }
  statusLine_.failHidden = true;
  if (progressView) {
    progressView->lineWidth = 3;
    progressView->tint = palette::progress();
    progressView->hidden = true;
  }
  // 9. Transfer progress.
  std::weak_ptr<ProgressShared> shared = progressShared_;
  // The lambda captures the shared state weakly instead of `this`, so a notification that outlasts
  // the cell holds no dangling pointer. Downloads and uploads go through the same helper and
  // differ only in the name of the key they look up.
  downloadToken_ = center.addObserver(
      foundation::kVideoDownloadProgressNotification, {}, nullptr,
      [shared](const platform::Notification& n) { cells::forwardProgress(shared, n, QStringLiteral("download_key")); });
  uploadToken_ = center.addObserver(
      foundation::kVideoConvertAndUploadProgressNotification, {}, nullptr,
      [shared](const platform::Notification& n) { cells::forwardProgress(shared, n, QStringLiteral("upload_key")); });
  // 10. File rows.
  if (fileNameLabel) {
    fileNameLabel->textColor = palette::mainText();
    fileNameLabel->font = cells::bodyFont14();
  }
  if (fileCellSizeLabel) {
    fileCellSizeLabel->textColor = palette::secondaryText();
    fileCellSizeLabel->font = cells::subFont12();
  }
  if (progressLabel) progressLabel->textColor = Qt::white;
  if (fileExpriedLabel) {
    fileExpriedLabel->textColor = Qt::white;
    fileExpriedLabel->hidden = true;
    fileExpriedLabel->setText(foundation::localized(QStringLiteral("msg_image_mask_expire")));
  }
  if (fileExpiredImageView) fileExpiredImageView->hidden = true;
  if (fileIconImageView)
    fileIconImageView->setNamedImage(QStringLiteral("ic_file_2"), cells::cellImageNamed(QStringLiteral("ic_file_2")));
  if (fileCellBubbleImageView) {
    fileCellBubbleImageView->cursor = Qt::PointingHandCursor;
    fileCellBubbleImageView->delegate = this;
    fileCellBubbleImageView->image = QImage();
  }
  for (auto* box : {&fileProgressContentView, &fileExpiredContentView}) {
    if (!*box) continue;
    (*box)->cornerRadius = 4;
    (*box)->background = palette::black(0.6);
    (*box)->hidden = true;
  }
  for (auto* label : {&fileCellSizeLabel, &fileNameLabel, &progressLabel})
    if (*label) (*label)->setText(QStringLiteral(""));
  if (fileFakeButton) fileFakeButton->cursor = Qt::PointingHandCursor;
  // 11.
  if (customView) {
    customView->delegate = this;
    customView->cursor = Qt::PointingHandCursor;
  }
  // 12. The sending mark in the account's read colour.
  if (inprogressImageView)
    inprogressImageView->setNamedImage(
        QStringLiteral("icon_chatroom_send"),
        cells::cellImageNamed(QStringLiteral("icon_chatroom_send"), cells::outgoingReadColor()));
  // 13.
  awakeFromNib_GIF();
  // 14.
  if (customViewCenterXConstraint) *customViewCenterXConstraint = cells::CellConstraint{0, false};
  // 15. Quick unsend.
  quickUnsendButton.imageName = QStringLiteral("button_send_unsent_normal");
  // The image is looked up by the name just stored, so the name has to be set first.
  quickUnsendButton.image = cells::cellImageNamed(quickUnsendButton.imageName);
  quickUnsendButton.hidden = true;
  // 16.
  if (nameLabel) {
    nameLabelFakeButton.emplace();
    nameLabelFakeButton->cursor = Qt::PointingHandCursor;
  }
  // 18. Reaction bar and its click target.
  if (!feedbackView) {
    // Only the host is made here. Its bar may still be null, which layoutSharedParts allows for.
    feedbackView = FeedbackHost{};
    feedbackView->asOutgoing = isOutgoingCellView();
    feedbackView->hidden = true;
  }
  // 19. Reaction button, only beside a date label.
  if (!feedbackButton && messageDateLabel) {
    feedbackButton.emplace();
    feedbackButton->imageName = QStringLiteral("ic_feedback_mood");
    feedbackButton->image = cells::cellImageNamed(feedbackButton->imageName);
    feedbackButton->hidden = true;
  }
  // 21. Edit mark.
  if (!editTimeLabel) {
    editTimeLabel.emplace();
    editTimeLabel->font = cells::systemFont(12);
    editTimeLabel->textColor = palette::secondaryText();
    editTimeLabel->hidden = true;
  }
  // 22. Highlight overlay.
  animatedView.color = palette::rowFlash();
  // The overlay is present but fully transparent until a highlight raises its opacity.
  animatedView.opacity = 0;
  // 23. Select layer.
  selectView.selectedImage.setNamedImage(QStringLiteral("button_control_checkbox_off"),
                                         cells::cellImageNamed(QStringLiteral("button_control_checkbox_off")));
  selectView.hidden = true;
  // 24.
  if (lockImgView) lockImgView->hidden = true;
  if (textViewLeadingConstraint) *textViewLeadingConstraint = 11;
  layoutDirty_ = true;
}

// --- Reuse ---

void IMTableCellView::prepareForReuse() {
  // 1.
  model_.reset();
  // Reuse has to undo whatever the last row may have set, because the next row may bind only some
  // of the parts. Anything left out here would show through on an unrelated message.
  contentHovered_ = false;
  if (thumbMaskView) thumbMaskView->hidden = true;
  if (thumbImageView) {
    thumbImageView->image = QImage();
    thumbImageView->animates = false;
  }
  if (avatarImageView) avatarImageView->clearImage();
  // 2.
  if (textView) textView->setString(QStringLiteral(""));
  if (nameLabel) nameLabel->setText(QStringLiteral(""));
  if (messageDateLabel) messageDateLabel->setText(QStringLiteral(""));
  statusLine_.inprogressHidden = true;
  // 3.
  for (auto* image :
       {&playImageView, &cancelImageView, &videoDurationBackgroundImageView, &fileSizeBackgroundImageView})
    if (*image) (*image)->hidden = true;
  for (auto* label : {&videoDurationLabel, &fileSizeLabel}) {
    if (!*label) continue;
    (*label)->hidden = true;
    (*label)->setText(QStringLiteral(""));
  }
  if (progressView) {
    progressView->hidden = true;
    progressView->progress = 0;
  }
  if (playImageView) playImageView->clearImage();
  statusLine_.failHidden = true;
  // A reused cell starts unhovered: the row it shows next is not under the pointer.
  hovered_ = false;
  if (feedbackButton) feedbackButton->hidden = true;
  // 4.
  for (auto* label : {&fileCellSizeLabel, &fileNameLabel, &progressLabel})
    if (*label) (*label)->setText(QStringLiteral(""));
  if (fileExpriedLabel) fileExpriedLabel->hidden = true;
  for (auto* image : {&fileExpiredImageView, &fileExpiredContentView, &fileProgressContentView})
    if (*image) (*image)->hidden = true;
  // 5.
  prepareForReuse_GIF();
  matches.clear();
  // The number moves on as the matches are cleared, so a result tagged with the old generation can
  // be told from one for the next row.
  ++linkSearchGeneration_;
  // 6.
  unhostMediaView();
  // 7.
  key = QStringLiteral("");
  nameAvatarContentView.text = QStringLiteral("");
  if (readStatusLabel) readStatusLabel->setText(QStringLiteral(""));
  statusLine_.readStatus = RichText();
  // 8.
  if (customViewCenterXConstraint) customViewCenterXConstraint->active = false;
  // Leading and trailing are switched back on as the centring is switched off, which returns the
  // content to its default side.
  if (avatarImageViewLeadingConstraint) avatarImageViewLeadingConstraint->active = true;
  if (customViewTraillingConstraint) customViewTraillingConstraint->active = true;
  // 9.
  quickUnsendButton.hidden = true;
  cancelHilgihtAnimated();
  clearFeedbackSubView();
  if (lockImgView) lockImgView->hidden = true;
  if (textViewLeadingConstraint) *textViewLeadingConstraint = 11;
  // The refresh tick resumes when the cell is bound again.
  stopObservingRefreshTick();
  // Forgets a press begun on the old row, so that its release cannot count as a click on the new
  // one.
  pressedPart_ = cells::CellPart::None;
  layoutDirty_ = true;
}

// --- The refresh tick ---

void IMTableCellView::startObservingRefreshTick() {
  // A token of zero means not observing, so repeated calls add no second observer. After
  // prepareForReuse this must be called again by whoever binds the cell, because awakeFromNib
  // returns early the second time.
  if (refreshToken_) return;
  std::weak_ptr<IMTableCellView*> weak = self_;
  refreshToken_ = platform::NotificationCenter::defaultCenter().addObserver(foundation::kRefreshTimerNotification, {},
                                                                            platform::DispatchQueue::main(),
                                                                            [weak](const platform::Notification&) {
                                                                              // The tick is delivered through the main queue, so
                                                                              // the cell may be deleted between posting and
                                                                              // delivery. The lock then fails, since self_ went
                                                                              // with the cell.
                                                                              if (auto alive = weak.lock())
                                                                                (*alive)->handleRefreshTrigger();
                                                                            });
}

void IMTableCellView::stopObservingRefreshTick() {
  if (!refreshToken_) return;
  platform::NotificationCenter::defaultCenter().removeObserver(refreshToken_);
  // Zeroing the token makes a second stop harmless, as when a reused cell is later destroyed, and
  // lets the next start register again.
  refreshToken_ = 0;
}

void IMTableCellView::handleRefreshTrigger() {
  if (!model_) return;
  const cells::StatusLine before = statusLine_;
  // The status line is rebuilt in place and compared with the copy taken before, so a tick that
  // changes nothing visible costs no repaint.
  cells::setupSendStatusLabel(statusLine_, *model_, this, inprogressImageView.has_value());
  if (!cells::sameStatusLine(before, statusLine_)) setNeedsDisplay();
}

// --- Hosted content ---

void IMTableCellView::unhostMediaView() {
  auto& hosts = CellHostRegistry::map();
  if (auto item = hostedItem_.lock()) {
    // The entry is removed only while it still names this cell, so an item since taken over by
    // another cell keeps its new host.
    if (hosts.value(item.get()) == this) hosts.remove(item.get());
  } else {
    // The item is gone, its entry is not: a new item at the same address would find this cell
    // after it was deleted.
    hosts.removeIf([this](const auto& entry) { return entry.value() == this; });
  }
  // Without this the old item would go on asking this cell to repaint after its content had moved
  // elsewhere.
  QObject::disconnect(hostedItemConnection_);
  hostedItem_.reset();
}

void IMTableCellView::reloadMediaView(const IMMessageUIModel& model) {
  // 1. What this cell hosted leaves it.
  unhostMediaView();
  const std::shared_ptr<IMMessageItem> item = model.item;
  MessageItemView* view = item ? item->mediaView() : nullptr;
  // Without an item or a view the content collapses to 0 by 0, so a reused cell does not keep the
  // previous row's size. The cell has already let go of its old item by then.
  if (!item || !view) {
    if (customViewWidthConstraint) *customViewWidthConstraint = 0;
    if (customViewHeightConstraint) *customViewHeightConstraint = 0;
    layoutDirty_ = true;
    return;
  }
  // 2. The content moves here from whichever cell showed it.
  auto& hosts = CellHostRegistry::map();
  // The previous cell must let go before the map is overwritten: its own unhosting removes the
  // entry only while that entry still names it. It is then repainted without the content.
  if (IMTableCellView* previous = hosts.value(item.get()); previous && previous != this) {
    previous->unhostMediaView();
    previous->setNeedsDisplay();
  }
  hosts.insert(item.get(), this);
  // 3.
  const QSizeF size = item->mediaViewDisplaySize();
  if (customViewWidthConstraint) *customViewWidthConstraint = size.width();
  if (customViewHeightConstraint) *customViewHeightConstraint = size.height();
  // 4.
  hostedItem_ = item;
  // The connection is stored so that unhostMediaView can end it, and `this` as context makes Qt
  // drop it when the cell is destroyed.
  hostedItemConnection_ = QObject::connect(item.get(), &IMMessageItem::needsDisplay, this, [this] {
    // A picture that arrived may move (a GIF, a sticker): it asks for frames from now on.
    if (host_ && needsFrames()) host_->cellNeedsFrames(this);
    setNeedsDisplay();
  });
  // Comes after the connection, so a needsDisplay emitted while reloading already reaches this
  // cell.
  item->reloadView();
  layoutDirty_ = true;
}

// --- Places of the shared parts ---

std::optional<QRectF> IMTableCellView::contentAnchorFrame() const {
  // The first part that exists wins, so a cell with both a custom view and a bubble image is
  // anchored to the custom view. With none of them there is no anchor, and layoutSharedParts
  // leaves the bar unplaced.
  if (customView) return customView->frame;
  if (thumbImageView) return thumbImageView->frame;
  if (fileCellBubbleImageView) return fileCellBubbleImageView->frame;
  if (bubbleImageView) return bubbleImageView->frame;
  return std::nullopt;
}

// Reads the frames of the content, date, avatar, name and file parts and derives the rest from
// them, so those must be placed first.
void IMTableCellView::layoutSharedParts() {
  const double width = frameSize_.width();
  const std::optional<QRectF> anchor = contentAnchorFrame();
  const bool outgoing = isOutgoingCellView();
  auto under = [&](const QRectF& a) {
    // A 30 high strip touching the content's bottom edge. In a 600 wide cell, incoming content at
    // x 60 ending at y 90 gives x 60, y 90, width 540. Outgoing content with its right edge at 560
    // gives x 0, width 560, so the strip ends flush with the content.
    return outgoing ? QRectF(0, a.bottom(), a.right(), 30) : QRectF(a.left(), a.bottom(), width - a.left(), 30);
  };
  if (feedbackView) {
    feedbackView->placed = anchor.has_value();
    if (anchor) feedbackView->frame = under(*anchor);
    feedbackViewFakeButton.frame = feedbackView->frame;
    IMTableCellFeedbackView* bar = feedbackView->bar.get();
    // layoutEmojiInfo builds a new badge container each time, so it runs only for a visible bar
    // whose data or frame changed. A hidden bar keeps barDirty and is laid out once it shows.
    if (bar && !feedbackView->hidden && (feedbackView->barDirty || bar->frame != feedbackView->frame)) {
      bar->frame = feedbackView->frame;
      bar->layoutEmojiInfo();
      feedbackView->barDirty = false;
    }
  }
  if (editTimeLabel && anchor) {
    // Under the reaction bar while it shows, else under the content.
    const bool underBar = feedbackView && !feedbackView->hidden && feedbackView->placed;
    // With content ending at 90, the bar fills 90 to 120 and the label 120 to 150; without a
    // visible bar the label takes 90 to 120.
    editTimeLabel->frame = underBar ? under(feedbackView->frame) : under(*anchor);
    editTimeLabel->alignment = (outgoing ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }
  if (messageDateLabel) {
    const QRectF date = messageDateLabel->frame;
    if (feedbackButton) {
      // The button sits on the inner side of the date: a date starting at 400 in an outgoing row
      // puts it at 366, leaving a gap of 10, and one ending at 400 in an incoming row puts it at
      // 408. Their bottom edges line up.
      const double x = outgoing ? date.left() - 10 - 24 : date.right() + 8;
      feedbackButton->frame = QRectF(x, date.bottom() - 24, 24, 24);
    }
    quickUnsendButton.frame = QRectF(20, date.bottom() - 31, 31, 31);
  }
  // The click targets have no place of their own and copy the frame of the part they cover, so
  // they must be updated whenever that part moves.
  if (avatarImageView && avatarFakeButton) avatarFakeButton->frame = avatarImageView->frame;
  if (nameLabel && nameLabelFakeButton) nameLabelFakeButton->frame = nameLabel->frame;
  if (fileFakeButton && fileCellBubbleImageView) fileFakeButton->frame = fileCellBubbleImageView->frame;
  if (thumbMaskView && thumbImageView) thumbMaskView->frame = thumbImageView->frame;
  // The checkbox is centred on the content, not the cell, so a separator or name above the bubble
  // does not shift it off the bubble. Without content it falls back to the middle of the cell.
  const double centreY = anchor ? anchor->center().y() : frameSize_.height() / 2;
  selectView.selectedImage.frame = QRectF(16, centreY - 12, 24, 24);
  // The full layer covers the whole row. The small one covers only a strip on the left: 52 wide
  // for incoming rows, which holds the 24 wide checkbox at 16 with 12 to spare, or width minus 330
  // for outgoing rows, 270 in a 600 wide cell and 0 when the cell is narrower than 330.
  if (!selectView.small)
    selectView.frame = QRectF(QPointF(0, 0), frameSize_);
  else if (outgoing)
    selectView.frame = QRectF(0, 0, std::max(0.0, width - 330), frameSize_.height());
  else
    selectView.frame = QRectF(0, 0, 52, frameSize_.height());
  // Copied last, once the layer's size is settled, so the clickable area matches the layer.
  selectButton.frame = selectView.frame;
}
