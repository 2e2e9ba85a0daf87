/*
 * Builds the text area, save button and counter, and limits what the user can add. An edit passes
 * through two steps: textViewShouldChangeText refuses it or records it in pendingEdit_, then
 * textDidChange uses that record to shorten an insertion that went over the limit. previousLength_
 * carries the length from one change to the next, and trimming_ silences textDidChange while the
 * code itself changes the text. Mode changes and resizes both end in layoutContent.
 */
#include "ui/contacts/EditRemarkViewController.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTextCursor>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"

namespace {

constexpr qint64 kGradientStyle = 2;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 36;
constexpr int kButtonBottom = 20;
constexpr int kCounterHeight = 18;
constexpr int kTopInset = 0;

// The first `units` UTF-16 units of the text, one less when the cut would split a surrogate pair.
int safeCut(const QString& text, int units) {
  // A cut at 0 or at the full size cannot split a pair and is returned as is, which also keeps
  // both at() calls in range. For "a" followed by an emoji (3 units), a cut at 2 becomes 1.
  if (units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
    return units - 1;
  return units;
}

}  // namespace

EditRemarkViewController::EditRemarkViewController(QWidget* parent) : QWidget(parent) {
  customUI();
}

EditRemarkViewController::~EditRemarkViewController() {
  DLogInfo("edite contact remark vc dealloc");
}

void EditRemarkViewController::customUI() {
  textView = new IMTextView(this);
  textView->setFont(DefaultStyle::systemFont(kTextFontSize));
  textView->setFrameShape(QFrame::NoFrame);
  textView->viewport()->setAutoFillBackground(false);
  textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  // The line padding is the document's margin (the plain-text layout has no other inset); the
  // placeholder stands where the first line begins.
  textView->document()->setDocumentMargin(kLinePadding);
  textView->updatePlaceHolderString(foundation::localized(kPlaceHolderTextKey));
  textView->setCustomPlaceHolderPoint(QPointF(kLinePadding, kLinePadding));
  textView->setEditDelegate(this);
  textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(textView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });

  saveButton = new BVStyleButton(this);
  saveButton->setupStyle(kGradientStyle, foundation::localized(kSaveTextKey));
  connect(saveButton.data(), &QAbstractButton::clicked, this, [this] { onSaveButton(); });

  wordCountTipLabel = new QLabel(this);
  wordCountTipLabel->setFont(DefaultStyle::systemFont(12));
  wordCountTipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  wordCountTipLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_COUNT_TEXT ";"));

  updateWordCount(0);
  updateViewWithEditable();
}

void EditRemarkViewController::setIsEditMode(bool editMode) {
  isEditMode_ = editMode;
  updateViewWithEditable();
}

void EditRemarkViewController::updateViewWithEditable() {
  if (textView) textView->setReadOnly(!isEditMode_);
  if (saveButton) saveButton->setVisible(isEditMode_);
  if (wordCountTipLabel) wordCountTipLabel->setVisible(isEditMode_);
  // Must be set before layoutContent, which places the text area and the counter by it.
  bottomConstant_ = isEditMode_ ? kEditBottomConstant : kReadOnlyBottomConstant;
  layoutContent();
}

void EditRemarkViewController::setDefaultContent(const QString& content) {
  // A record left from an earlier edit would make a later change look like a fresh insertion.
  pendingEdit_.reset();
  trimming_ = true;  // shown whole: the limit applies to what the user adds
  textView->setPlainText(content);
  trimming_ = false;
  // textDidChange returned early during setPlainText, so the length and the counter are brought up
  // to date here.
  previousLength_ = static_cast<int>(content.size());
  updateWordCount(previousLength_);
}

void EditRemarkViewController::setDelegate(EditRemarkViewControllerDelegate* delegate) {
  delegate_ = delegate;
  // The QPointer turns null when the delegate's object is destroyed. onSaveButton tests it before
  // using the raw delegate_, which cannot tell by itself.
  delegateObject_ = delegate ? delegate->editRemarkDelegateObject() : nullptr;
}

void EditRemarkViewController::onSaveButton() {
  if (!delegate_ || !delegateObject_) {
    DLogDebug("remark editor: no delegate for the saved text");
    return;
  }
  delegate_->saveEditTextView(textView->toPlainText().trimmed());
}

void EditRemarkViewController::updateWordCount(int count) {
  // The limit is read only when this text is built, so setIsEditRemark has to come before
  // setDefaultContent for the counter to show 500.
  if (wordCountTipLabel) wordCountTipLabel->setText(QStringLiteral("%1/%2").arg(count).arg(maxLimitCount()));
}

void EditRemarkViewController::showMaxToast() {
  auto* toast = new ToastTipView(QRect(width() / 2 - 102, 16, kToastWidth, kToastHeight), this);
  toast->setupUI(foundation::localized(kLimitToastTextKey), ToastTipView::iconTypeInfo());
  // Centres again with the size the toast has after setupUI; the position given at construction is
  // provisional.
  toast->move((width() - toast->width()) / 2, (height() - toast->height()) / 2);
  toast->show();
  toast->raise();
}

bool EditRemarkViewController::textViewShouldChangeText(IMTextView* view, int position, int length,
                                                        const QString& replacement) {
  if (view != textView) return true;
  pendingEdit_.reset();
  // Deletions pass even past the limit and leave no record, so textDidChange never trims after
  // them.
  if (replacement.isEmpty()) return true;
  // characterCount() includes the document's final paragraph separator, so 500 units of text
  // report 501. Below the limit even a long paste passes and is shortened afterwards.
  if (textView->document()->characterCount() - 1 >= maxLimitCount()) {
    showMaxToast();
    return false;
  }
  pendingEdit_ = PendingEdit{position, length};
  return true;
}

void EditRemarkViewController::textDidChange() {
  if (trimming_) return;
  const std::optional<PendingEdit> edit = pendingEdit_;
  // A record serves one change only; an undo that follows then finds none and is left whole.
  pendingEdit_.reset();
  const QString text = textView->toPlainText();
  int length = static_cast<int>(text.size());
  // Only the insertion the guard let through may be shortened; any other change (undo, redo)
  // brings back text the user had, which stays whole, and so does a text already past the limit.
  if (edit && length > maxLimitCount()) {
    // With a limit of 500 and 490 units held, pasting 30 at position 100 gives length 520,
    // inserted 30 and excess 20. Then keep is 10, and units 110 to 130 are removed.
    const int inserted = length - (previousLength_ - edit->replacedLength);
    // The max() keeps the excess from exceeding the inserted length, so text held before the edit
    // is never cut.
    const int excess = length - std::max(maxLimitCount(), previousLength_ - edit->replacedLength);
    if (inserted > 0 && excess > 0 && edit->position + inserted <= length) {
      const int keep = safeCut(text.mid(edit->position, inserted), std::max(0, inserted - excess));
      // removeSelectedText emits textChanged, which would run this function again in the middle of
      // the trim.
      trimming_ = true;
      QTextCursor cursor(textView->document());
      cursor.setPosition(edit->position + keep);
      cursor.setPosition(edit->position + inserted, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      trimming_ = false;
      QTextCursor caret = textView->textCursor();
      caret.setPosition(edit->position + keep);
      textView->setTextCursor(caret);
      // Read again because the result can be 499 when safeCut drops half a pair.
      length = static_cast<int>(textView->toPlainText().size());
      showMaxToast();
    }
  }
  previousLength_ = length;
  updateWordCount(length);
}

void EditRemarkViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void EditRemarkViewController::layoutContent() {
  if (!textView) return;
  const int w = width();
  const int h = height();
  // At height 300 in edit mode the text area ends at 217, the counter spans 221 to 239 and the
  // button 244 to 280. The max() prevents a negative height in a very low window.
  textView->setGeometry(0, kTopInset, w, std::max(0, h - kTopInset - bottomConstant_));
  if (saveButton)
    saveButton->setGeometry((w - kButtonWidth) / 2, h - kButtonBottom - kButtonHeight, kButtonWidth, kButtonHeight);
  if (wordCountTipLabel)
    wordCountTipLabel->setGeometry(kLinePadding, h - bottomConstant_ + 4, w - 2 * kLinePadding, kCounterHeight);
}
