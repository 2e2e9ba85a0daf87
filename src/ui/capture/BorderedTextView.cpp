/*
 * Keeps a text edit exactly as large as its text and draws a one-pixel outline over it. Each
 * change of the text, the limits or the box setup leads to fitToText, which measures the document
 * and resizes the widget. The outline is painted after the text, and a fully transparent colour
 * turns it off.
 */
#include "ui/capture/BorderedTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

BorderedTextView::BorderedTextView(QWidget* parent) : QTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(2);
  connect(document(), &QTextDocument::contentsChanged, this, &BorderedTextView::fitToText);
}

BorderedTextView::~BorderedTextView() = default;

void BorderedTextView::setBoarderColor(const QColor& color) {
  boarderColor_ = color;
  viewport()->update();
}

void BorderedTextView::setMaxSize(const QSizeF& size) {
  maxSize_ = size;
  fitToText();
}

void BorderedTextView::setMinSize(const QSizeF& size) {
  minSize_ = size;
  fitToText();
}

void BorderedTextView::setupBox(const QFont& font, const QColor& textColor, bool editable) {
  textColor_ = textColor;
  setAcceptRichText(false);
  setUndoRedoEnabled(false);
  setFont(font);
  document()->setDefaultFont(font);
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(Qt::AlignHCenter);
  document()->setDefaultTextOption(option);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, textColor);
  setPalette(pal);
  setTextColor(textColor);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setReadOnly(!editable);
  setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
  // A placed item takes the pointer of the picture it lies on.
  if (!editable) viewport()->unsetCursor();
  fitToText();
}

void BorderedTextView::fitToText() {
  QTextDocument* doc = document();
  // A width or height that is not positive means no limit, which is also the state before
  // setMaxSize is called.
  const qreal maxWidth = maxSize_.width() > 0 ? maxSize_.width() : 1e6;
  const qreal maxHeight = maxSize_.height() > 0 ? maxSize_.height() : 1e6;
  // Unwrapped first; wrapped at the maximum width only when a line would not fit.
  doc->setTextWidth(-1);
  qreal width = doc->idealWidth() + 4;  // room for the caret after the last character
  // With a maximum of 200, text 250 wide is wrapped at 200 and grows in height, while text 120
  // wide stays unwrapped.
  if (width > maxWidth) {
    doc->setTextWidth(maxWidth);
    width = maxWidth;
  } else {
    doc->setTextWidth(width);
  }
  const qreal height = doc->documentLayout()->documentSize().height();
  // The maximum is applied last, so it wins over a larger minimum.
  const qreal w = std::min(maxWidth, std::max(minSize_.width(), width));
  const qreal h = std::min(maxHeight, std::max(minSize_.height(), height));
  // The layout gets the final width, so centred text is centred in the whole box even when the
  // minimum widened it.
  doc->setTextWidth(w);
  resize(qRound(w), qRound(h));
}

void BorderedTextView::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (boarderColor_.alpha() == 0) return;
  QPainter painter(viewport());
  painter.setPen(QPen(boarderColor_, 1));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the one-pixel pen fully inside the viewport; on the bare edge part
  // of it would be cut off.
  painter.drawRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
