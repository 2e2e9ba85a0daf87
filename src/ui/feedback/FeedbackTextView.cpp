#include "ui/feedback/FeedbackTextView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kPlaceholderInset = 5;
constexpr int kFontSize = 16;
}  // namespace

FeedbackTextView::FeedbackTextView(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setFont(DefaultStyle::systemFont(kFontSize));
  setInputMethodHints(Qt::ImhNoPredictiveText);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, palette::mainText());
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
  document()->setDocumentMargin(kPlaceholderInset);
  connect(this, &QTextEdit::textChanged, this, &FeedbackTextView::enforceLimit);
}

FeedbackTextView::~FeedbackTextView() = default;

void FeedbackTextView::setString(const QString& text) {
  setPlainText(limitedText(text));
}

void FeedbackTextView::setPlaceHolderString(const QString& text) {
  placeHolderString_ = text;
  viewport()->update();
}

QString FeedbackTextView::limitedText(const QString& text) {
  if (text.size() <= kMaximumLength) return text;
  qsizetype end = kMaximumLength;
  if (text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

void FeedbackTextView::enforceLimit() {
  if (enforcing_) return;
  const QString text = toPlainText();
  if (text.size() <= kMaximumLength) return;
  enforcing_ = true;
  // The characters past the limit go from the end of the edited text; the caret stays where
  // the edit left it when that is still inside.
  const qsizetype keep = limitedText(text).size();
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(keep));
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  enforcing_ = false;
}

bool FeedbackTextView::canInsertFromMimeData(const QMimeData* source) const {
  return source && source->hasText() && !source->hasUrls();
}

void FeedbackTextView::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  textCursor().insertText(source->text());
}

void FeedbackTextView::dragEnterEvent(QDragEnterEvent* event) {
  if (canInsertFromMimeData(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FeedbackTextView::dragMoveEvent(QDragMoveEvent* event) {
  if (canInsertFromMimeData(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FeedbackTextView::dropEvent(QDropEvent* event) {
  if (!canInsertFromMimeData(event->mimeData())) {
    event->ignore();
    return;
  }
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(event->mimeData()->text());
  setTextCursor(end);
  event->acceptProposedAction();
}

void FeedbackTextView::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  viewport()->update();
}

void FeedbackTextView::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  viewport()->update();
}

void FeedbackTextView::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (!document()->isEmpty() || placeHolderString_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setPen(palette::secondaryText());
  const QRect area = viewport()->rect().adjusted(kPlaceholderInset, kPlaceholderInset, -kPlaceholderInset, 0);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeHolderString_);
}
