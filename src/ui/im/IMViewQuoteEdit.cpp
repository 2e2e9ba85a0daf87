/*
 * Puts a message into the bar above the input, either to quote it or to edit it, and takes it out
 * again. Both ways set the view's editingMode first and then meet in showSelectMessageView, which
 * builds the bar if needed, places it and stores the record in the view's selectChat. Closing
 * undoes this in one place, whether it comes from the close button or from
 * closeSelectMessageViewIfShown. The mode and the record live in the view, while this class holds
 * only a guarded pointer to the bar.
 */
#include "ui/im/IMViewQuoteEdit.h"

#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatListFoot.h"
#include "ui/chat/ChatScheduleMode.h"

#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewCellClicksServices.h"
#include "ui/im/IMViewController.h"

namespace {

const QString kBarColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);

}  // namespace

IMViewQuoteEdit::IMViewQuoteEdit(IMViewController& view) : view_(view) {}

IMViewQuoteEdit::~IMViewQuoteEdit() = default;

IMViewQuoteEdit& IMViewController::quoteEdit() {
  if (!quoteEdit_) quoteEdit_ = std::make_unique<IMViewQuoteEdit>(*this);
  return *quoteEdit_;
}

QString IMViewQuoteEdit::oneLineText(const QString& text) {
  return chatinput::oneLineText(text);
}

// ---- editing and quoting ----

void IMViewQuoteEdit::switchScheduleModeOff() {
  chatschedule::leave(view_);
}

void IMViewQuoteEdit::startEditing(const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return;
  // The mode has to be 3 before the bar opens, because showSelectMessageView picks the edit or
  // quote title from it.
  view_.editingMode = 3;
  view_.editingModeChanged();
  view_.burnMode = false;
  if (IMViewController::later().setBurnMode) IMViewController::later().setBurnMode(view_, false);
  switchScheduleModeOff();
  view_.replaceInputText(record->getMessageString());
  view_.textDidChange();
  showSelectMessageView(record, std::monostate());
}

void IMViewQuoteEdit::editMessageByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  // A row without a record passes null on, and startEditing then returns before any mode or text
  // changes.
  if (model) startEditing(model->tag);
}

void IMViewQuoteEdit::editMessageByObject(const std::shared_ptr<AlbumMedia>& photo) {
  startEditing(photo);
}

void IMViewQuoteEdit::quoteMessageByObject(const std::shared_ptr<IMMessageUIModel>& model) {
  if (!model || !model->tag) return;
  // Back to 0 even when an edit was open, so the bar gets the quote title and closing it later
  // leaves the input text alone.
  view_.editingMode = 0;
  view_.editingModeChanged();
  switchScheduleModeOff();
  showSelectMessageView(model->tag, model);
}

void IMViewQuoteEdit::quoteMessageByObject(const std::shared_ptr<AlbumMedia>& photo) {
  if (!photo) return;
  view_.editingMode = 0;
  view_.editingModeChanged();
  switchScheduleModeOff();
  showSelectMessageView(photo, photo);
}

// ---- the bar ----

void IMViewQuoteEdit::showSelectMessageView(const std::shared_ptr<MessageProtocol>& record,
                                            const IMSelectMessageView::MessageObject& messageModel) {
  if (!record) return;
  imcellclicks::hideGoBackBar(view_);
  configSelectMessageView();
  // configSelectMessageView returns early once the bar exists, so each opening places it again for
  // the current width and input height.
  updateSelectMessageViewPosistion();
  view_.selectChat = record;
  const QString title =
      chatinput::quoteBarTitle(view_.editingMode == 3, view_.getDisplayNameFromAccountName(record->sender));
  const QString subText = chatinput::quoteBarSubText(*record);
  selectMessageView_->setupTitleText(title, subText, messageModel);
  selectMessageView_->show();
  // Over the rows and the typing labels at their foot.
  selectMessageView_->raise();
  view_.updateGoDownButton();
  if (view_.textView) view_.textView->setFocus(Qt::OtherFocusReason);
}

void IMViewQuoteEdit::configSelectMessageView() {
  if (selectMessageView_) return;
  auto* bar = new IMSelectMessageView(&view_);
  bar->setLayerBackgroundColor(StyleUtil::colorWithHex(kBarColor));
  bar->hide();
  QObject::connect(bar->closeButton, &CursorButton::clicked, &view_, [this] { selectMessageViewOnCloseButton(); });
  selectMessageView_ = bar;
  // Works only after the pointer above is set, since placing returns at once without a bar.
  updateSelectMessageViewPosistion();
  if (view_.tableView()) chatlistfoot::keepListClearOf(*view_.tableView(), *bar);
}

void IMViewQuoteEdit::updateSelectMessageViewPosistion() {
  if (!selectMessageView_) return;
  const int postWidth = view_.postListWidth();
  const int inputTop = view_.inputBarFrame().top();
  selectMessageView_->setGeometry(chatinput::selectMessageViewFrame(view_.width(), postWidth, inputTop));
}

void IMViewQuoteEdit::selectMessageViewOnCloseButton() {
  // isHidden() reads the bar's own flag, so a bar opened in a window that is itself not visible
  // still counts as shown.
  const bool shown = selectMessageView_ && !selectMessageView_->isHidden();
  if (shown) selectMessageView_->hide();
  // The record goes even without a shown bar, so the next message quotes nothing.
  view_.selectChat.reset();
  // Tested before the mode is reset below: only an edit filled the input itself, so text typed
  // beside a quote stays.
  if (view_.editingMode == 3) {
    view_.replaceInputText(QString());
    view_.textDidChange();
  }
  view_.editingMode = 0;
  view_.editingModeChanged();
  view_.updateGoDownButtonPosition();
}

bool IMViewQuoteEdit::closeSelectMessageViewIfShown() {
  // With no bar showing, the mode and the record stay untouched and the caller learns that nothing
  // was closed.
  if (!selectMessageView_ || selectMessageView_->isHidden()) return false;
  selectMessageViewOnCloseButton();
  return true;
}

QRect IMViewQuoteEdit::selectMessageViewFrame() const {
  if (!selectMessageView_ || selectMessageView_->isHidden()) return {};
  return selectMessageView_->geometry();
}
