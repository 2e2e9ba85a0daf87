/*
 * Measures and paints a link preview card and passes clicks on it to the delegate. The owner asks
 * the static need-size methods for room, sets the frame and then calls paint, which places
 * everything from that frame. Measuring and painting share the same fonts, margins and picture
 * size, so a change to one of them must hold for both. Each text keeps its broken lines between
 * paints in its own Lines, which drawLines refreshes when an input differs.
 */
#include "ui/cells/UrlPreviewBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kMargin = 9;
constexpr double kPicture = 48;
constexpr double kPictureGap = 8;
constexpr double kTextGap = 4;

QFont titleFont() {
  return DefaultStyle::bodyFont14(QFont::Normal, false);
}
QFont descFont() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}

// Measures a fixed sample instead of the real text, so the reserved height depends on the font
// alone. The samples mix digits, a CJK character and a descender; the description's sample has two
// lines.
double sampleHeight(const QString& sample, const QFont& font) {
  return QFontMetricsF(font).boundingRect(QRectF(0, 0, 100, 1e6), Qt::TextWordWrap, sample).height();
}

double widthWithin(const QString& text, const QFont& font, double width, double height) {
  if (text.isEmpty() || width <= 0) return 0;
  const QRectF r = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, height), Qt::TextWordWrap, text);
  // Word wrapping does not split a word wider than the line, so the measured rectangle can exceed
  // the width and is capped here.
  return std::min(r.width(), width);
}

}  // namespace

// Breaks the text at the width into at most maxLines lines, the last one taking the rest of the
// text cut with an ellipsis: the lines as drawn, each one laid out on its own.
QStringList IMURLPreviewView::Lines::of(const QString& text, const QFont& font, double width, int maxLines) {
  QStringList shown;
  if (text.isEmpty() || width <= 0) return shown;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<std::pair<int, int>> ranges;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ranges.append({line.textStart(), line.textLength()});
    // Checked after the append, so a non-empty text gives at least one line even for a limit of 0.
    if (ranges.size() >= maxLines) break;
  }
  layout.endLayout();
  for (int i = 0; i < ranges.size(); ++i) {
    QString piece = text.mid(ranges[i].first, ranges[i].second);
    // The last line starts where the layout broke it but takes all the text from there on, so
    // elidedText can see whether something is left over. simplified() turns line breaks into
    // spaces first, which keeps the piece on one line.
    if (i == ranges.size() - 1)
      piece = QFontMetricsF(font).elidedText(text.mid(ranges[i].first).simplified(), Qt::ElideRight, width);
    shown.append(piece.trimmed());
  }
  return shown;
}

// The lines are broken again only when the text, its font, its width or its line limit changed: painting
// is every frame the card is on screen.
void IMURLPreviewView::drawLines(QPainter& painter, Lines& lines, const QRectF& rect, const QString& text,
                                 const QFont& font, int maxLines) {
  if (text.isEmpty() || rect.width() <= 0) return;
  if (lines.text != text || lines.font != font || lines.width != rect.width() || lines.maxLines != maxLines) {
    lines = {text, font, rect.width(), maxLines, Lines::of(text, font, rect.width(), maxLines)};
  }
  const QFontMetricsF metrics(font);
  // The side is chosen from the whole text, not from each piece, so a line in the other script
  // does not jump to the opposite edge.
  const int align = (text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
  double top = rect.top();
  for (const QString& piece : lines.shown) {
    // Draws whole lines only. The half point absorbs small differences between the line height and
    // the sample height: a line of 17.4 still fits a rectangle of 17.
    if (top + metrics.height() > rect.bottom() + 0.5) break;
    DrawnText::draw(painter, QRectF(rect.left(), top, rect.width(), metrics.height()), align, piece, font);
    top += metrics.height();
  }
}

double IMURLPreviewView::titleLabelRequiredHeight() {
  return sampleHeight(QStringLiteral("123\u570Bg"), titleFont());
}

double IMURLPreviewView::descLabelRequiredHeight() {
  return sampleHeight(QStringLiteral("123\u570Bg\n123\u570Bg"), descFont());
}

double IMURLPreviewView::previewViewNeedHeight() {
  // 22 is the top and bottom margins of 9 and the gap of 4 between title and description, as paint
  // places them.
  return titleLabelRequiredHeight() + 22 + descLabelRequiredHeight();
}

// maxWidth leaves out the side margins, so the result can reach maxWidth + 18. With a picture and
// a maxWidth of 300, the texts get 300 - 56 = 244 and the result is at most 244 + 18 + 56 = 318. A
// null preview needs just the two margins.
double IMURLPreviewView::previewViewNeedWidth(const LinkPreviewInfo* info, double maxWidth) {
  if (!info) return 18;
  const double p = info->haveImage() ? kPicture + kPictureGap : 0;
  const double title = widthWithin(info->title, titleFont(), maxWidth - p, titleLabelRequiredHeight());
  const double desc = widthWithin(info->webDescription, descFont(), maxWidth - p, descLabelRequiredHeight());
  return std::max(title, desc) + 18 + p;
}

void IMURLPreviewView::paint(QPainter& painter) const {
  if (!info_ || frame.isEmpty()) return;
  painter.save();
  const double w = frame.width();
  const double h = frame.height();
  QColor line = palette::secondaryText();
  line.setAlphaF(0.5);
  painter.fillRect(QRectF(frame.left() + kMargin, frame.top(), w - 2 * kMargin, 1), line);
  double textWidth = w - 2 * kMargin;
  if (info_->haveImage()) {
    textWidth -= kPicture + kPictureGap;
    const QRectF pic(frame.left() + w - kMargin - kPicture, frame.top() + kMargin, kPicture, kPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(pic, 4, 4);
    painter.setClipPath(clip);
    painter.drawImage(pic, info_->image);  // stretched to fill, both axes on their own
    // The texts are drawn next, outside the picture's rounded rectangle, so its clip must be off
    // by then.
    painter.setClipping(false);
  }
  const QColor titleColor = textColor.isValid() ? textColor : palette::mainText();
  const QColor descColor = textColor.isValid() ? textColor : palette::secondaryText();
  const bool hasDesc = !info_->webDescription.isEmpty();
  // Without a description the title takes all the height between the margins. For a title line of
  // 17 and a description of 30 the card is 69 high, which leaves 51, room for three title lines.
  const double titleHeight = hasDesc ? titleLabelRequiredHeight() : h - 2 * kMargin;
  const QRectF titleRect(frame.left() + kMargin, frame.top() + kMargin, textWidth, titleHeight);
  painter.setPen(titleColor);
  drawLines(painter, titleLines_, titleRect, info_->title, titleFont(), hasDesc ? 1 : 3);
  if (hasDesc) {
    const QRectF descRect(frame.left() + kMargin, titleRect.bottom() + kTextGap, textWidth, descLabelRequiredHeight());
    painter.setPen(descColor);
    drawLines(painter, descLines_, descRect, info_->webDescription, descFont(), 2);
  }
  painter.restore();
}

// True means the press landed on the card, even when there is no preview or delegate to tell, so
// the caller can treat it as taken.
bool IMURLPreviewView::click(const QPointF& pos) {
  if (!frame.contains(pos)) return false;
  if (info_ && delegate) delegate->urlPreviewView(this, info_);
  return true;
}
