/*
 * Joins a plain-text control to the base field's box, counter and editing session, and fits the
 * box to the text. A user's change goes through textDidChange(), which opens the session, strips
 * and cuts the text, then updates counter, owner and height in that order. Text set by the owner
 * goes through putText(), whose changing_ flag keeps textDidChange() out, so it is neither cut nor
 * reported. The height is measured again after a resize, because wrapping depends on the width.
 */
#include "ui/settings/fields/SettingInputTextView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/fields/SettingInputBox.h"

namespace {

constexpr int kBoxChrome = 40;  // the box's height beyond its text
constexpr int kMeasuredFloor = 17;

}  // namespace

SettingInputTextView::SettingInputTextView(QWidget* parent) : SettingInputView(NoTextField{}, parent) {
  textView = new IMTextView(view);
  textView->setFrameShape(QFrame::NoFrame);
  textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt's default document margin of 4 would wrap the text at a narrower width than the viewport's,
  // which is what updateHeight() measures with.
  textView->document()->setDocumentMargin(0);
  QFont font = textView->font();
  font.setPixelSize(14);
  textView->setFont(font);
  textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  widgetcolors::setTextColor(textView, palette::mainText());
  textView->setImTextViewDelegate(this);
  textView->setEditDelegate(this);
  textView->installEventFilter(this);
  textView->viewport()->installEventFilter(this);
  // Neither editable nor selectable until the display state says so.
  textView->setReadOnly(true);
  // Has to follow setReadOnly(), which puts its own interaction flags in place and would leave the
  // text selectable by mouse.
  textView->setTextInteractionFlags(Qt::NoTextInteraction);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(topLabel);
  layout->addWidget(view);
  auto* box = new QVBoxLayout(view);
  box->setContentsMargins(12, 6, 8, 4);
  box->setSpacing(0);
  box->addWidget(textView, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  bottom->addWidget(counLabel);
  bottom->addWidget(editButton);
  counLabel->setFixedHeight(14);
  box->addLayout(bottom);
  connect(textView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
  updateCanEditUI();
  updateCountLabel();
  updateHeight();
}

// The text view is a child and outlives this body, until ~QWidget deletes it; cleared delegates
// keep it from calling into a part already destroyed.
SettingInputTextView::~SettingInputTextView() {
  textView->setImTextViewDelegate(nullptr);
  textView->setEditDelegate(nullptr);
}

// A negative limit means none, 0 leaves nothing. With limit 2, an "a" followed by an emoji of two
// units is 3 long; position 2 lies inside the emoji, so the finder steps back to 1 and "a" is
// returned.
QString SettingInputTextView::cutToLimit(const QString& text, qint64 limit) {
  if (limit < 0 || text.size() <= limit) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(static_cast<qsizetype>(limit));
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  return text.left(std::max<qsizetype>(0, finder.position()));
}

// The limit is stored first so that the counter at the end shows it; content longer than the limit
// stays whole until the user's next change.
void SettingInputTextView::setTitle(const QString& title, const QString& content, qint64 limit,
                                    const QString& placeHolder) {
  setLimit(limit);
  setTitleText(title);
  putText(content.isNull() ? QStringLiteral("") : content);
  textView->updateGeometry();
  updateHeight();
  textView->updatePlaceHolderString(placeHolder.isNull() ? QStringLiteral("") : placeHolder);
  updateCountLabel();
}

void SettingInputTextView::setContent(const QString& content) {
  textView->updateGeometry();
  updateHeight();
  putText(content.isNull() ? QStringLiteral("") : content);
  updateHeight();
  updateCountLabel();
}

QString SettingInputTextView::getContent() const {
  return textView ? textView->toPlainText() : QString();
}

void SettingInputTextView::setTextColor(const QColor& color) {
  widgetcolors::setTextColor(textView, color);
}

void SettingInputTextView::startEditing() {
  textView->setFocus(Qt::OtherFocusReason);
  if (window()) window()->activateWindow();
}

void SettingInputTextView::endEditing() {
  textView->clearFocus();
  textControlEndedEditing();
  setEditting(false);
}

void SettingInputTextView::hidePlaceholder() {
  textView->updatePlaceHolderString(QStringLiteral(""));
}

// setFixedHeight() makes minimum and maximum equal, so this is the height last set, even before
// the layout has applied it.
int SettingInputTextView::boxHeight() const {
  return view->maximumHeight();
}

void SettingInputTextView::setTextEditable(bool editable) {
  if (!textView) return;
  textView->setReadOnly(!editable);
  textView->setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
}

void SettingInputTextView::textEditabilityChanged() {
  textView->updateGeometry();
}

bool SettingInputTextView::textEditable() const {
  return !textView->isReadOnly();
}

void SettingInputTextView::checkFocusTextViewStartBecome(IMTextView* /*textView*/) {
  textControlWillTakeFocus();
}

// With line feeds disabled, only a replacement that is exactly one line feed counts as Enter;
// longer text containing some is let in and stripped by textDidChange().
bool SettingInputTextView::textViewShouldChangeText(IMTextView* /*textView*/, int /*position*/, int /*length*/,
                                                    const QString& replacement) {
  if (replacement == QLatin1String("\n") && disableNewLine_) {
    if (delegate.inputViewDidPressEnter) delegate.inputViewDidPressEnter(this);
    return false;
  }
  return true;
}

bool SettingInputTextView::eventFilter(QObject* watched, QEvent* event) {
  // QPlainTextEdit has no editingFinished signal, so losing focus is what ends the session.
  if (watched == textView && event->type() == QEvent::FocusOut) textControlEndedEditing();
  // The text is measured at the width the layout gave it.
  if (textView && watched == textView->viewport() && event->type() == QEvent::Resize) updateHeight();
  return SettingInputView::eventFilter(watched, event);
}

void SettingInputTextView::resizeEvent(QResizeEvent* event) {
  SettingInputView::resizeEvent(event);
  updateHeight();
}

void SettingInputTextView::textDidChange() {
  if (changing_) return;
  textControlChanged();
  QString text = textView->toPlainText();
  const QString typed = text;
  if (disableNewLine_ && text.contains(QLatin1Char('\n'))) text.remove(QLatin1Char('\n'));
  text = cutToLimit(text, limit());
  // Written back only when something was removed, as setPlainText() drops the undo history and
  // moves the caret.
  if (text != typed) {
    // Keep the caret where it was, less what was taken out before it.
    int caret = textView->textCursor().position();
    // For "ab", a line feed and "cd" with the caret at 3, one line feed lies before it, so the
    // caret goes to 2 in "abcd".
    if (disableNewLine_) caret -= static_cast<int>(typed.left(caret).count(QLatin1Char('\n')));
    putText(text);
    QTextCursor cursor = textView->textCursor();
    cursor.setPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
    textView->setTextCursor(cursor);
  }
  textView->updateGeometry();
  updateCountLabel();
  if (delegate.inputViewTextChange) delegate.inputViewTextChange(text, this);
  updateHeight();
}

void SettingInputTextView::putText(const QString& text) {
  changing_ = true;
  textView->setPlainText(text);
  changing_ = false;
}

void SettingInputTextView::updateHeight() {
  const double width = std::max(1, textView->viewport()->width());
  const double measured =
      std::max<double>(kMeasuredFloor, IMMessageTextItem::sizeOfString(getContent(), textView->font(), width,
                                                                       static_cast<const QPlainTextEdit*>(textView))
                                           .height());
  // Rounded up so a fraction of a point is not clipped. With maxHeight 80, a measured 50.2 gives
  // 51 + 40 = 91 and a measured 200 gives 120. A maxHeight of 0, the initial value, gives 40
  // whatever the text.
  const int height = static_cast<int>(std::ceil(std::min(measured, maxHeight_))) + kBoxChrome;
  view->setFixedHeight(height);
}
