#pragma once
// How large a text will be in a given text field or text view at a maximum width. Qt's widgets
// play the system's containers: a QLineEdit or QLabel is a text field (its contents and text
// margins are the alignment insets), a QTextEdit or QPlainTextEdit a text view (its frame and
// contents margins are the alignment insets, its document margin the line-fragment padding; it
// has no container inset of its own). The message list's painted text view has its own
// metrics (paintedTextView). GUI thread only; no state.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>

#include "ui/cells/RichText.h"

class PlainTextLayout;
class RichTextLayout;

class QWidget;
class QTextEdit;
class QPlainTextEdit;

namespace textmeasure {

// The numbers of a container that the measures add to the text's own size.
struct ContainerMetrics {
  enum class Kind { TextField, TextView, Other };
  Kind kind = Kind::Other;
  double leftInset = 0;
  double rightInset = 0;
  double lineFragmentPadding = 0;  // text views: added on both sides
  double containerInsetWidth = 0;  // text views: added once
};

// The metrics of a widget by its kind; Other for a null widget or any other class.
ContainerMetrics metricsOf(const QWidget* container);
// The painted text view of message rows: a line-fragment padding of 5, no insets.
ContainerMetrics paintedTextView();

// How the wrapped measures lay a text out, and so how it is painted (with DrawnText or drawText):
// lines break at word boundaries, and anywhere inside a word wider than the line.
QTextOption wrappingOption(Qt::Alignment alignment);
// The size of the text laid out as drawText lays it out in wrappingOption within the width,
// unrounded; 0 x 0 for an empty text.
QSizeF wrappedTextSize(const QString& text, const QFont& font, double maxWidth);

// Bounding rectangle of the text drawn with the font within the width (unlimited height), wrapped
// as wrappedTextSize, rounded outwards; width + the insets; height at least 17. An empty text
// counts as 0 x 0.
QSizeF textFieldMeasure(const QString& text, const QFont& font, double maxWidth, const ContainerMetrics& field);
// The text laid out at the width without padding, used rectangle rounded outwards; width + the
// insets, twice the padding and the container inset; height at least 17.
QSizeF textViewMeasure(const QString& text, const QFont& font, double maxWidth, const ContainerMetrics& view);
// The same measure from a layout of the text already made at that width and font.
QSizeF textViewMeasure(const PlainTextLayout& layout, bool empty, const ContainerMetrics& view);
// The same for a styled text, with its own fonts (defaultFont only for runs that name none).
QSizeF attrTextViewMeasure(const RichText& text, const QFont& defaultFont, double maxWidth,
                           const ContainerMetrics& view);
// The same on a layout already made (the one the row paints), so the text is shaped once.
QSizeF attrTextViewMeasure(const RichTextLayout& layout, const ContainerMetrics& view);

// The laid-out height of a text view's own document (its used rectangle, margins excluded); 0
// for a null view.
double heightForTextView(QTextEdit* view);
double heightForTextView(QPlainTextEdit* view);

}  // namespace textmeasure
