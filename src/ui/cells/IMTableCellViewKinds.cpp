/*
 * Computes the heights of message rows, lays them out and paints their bubbles, for text, picture,
 * file and custom content on either side, and does the same sizing for a centred group notice. One
 * table maps a cell kind to its content, side and date band; a second maps the content to the
 * function that creates its parts and the one that places them. Construction, height, layout and
 * painting all start from the first table. Heights come from the model alone, while layout reads
 * constraints stored in the cell, so a size changed on one side must be changed on the other.
 */
#include "ui/cells/IMTableCellViewKinds.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <iterator>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "platform/Format.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewLayout.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

using namespace cells::layout;

namespace cells {

// Measures twice: first wrapped at maxWidth to learn the width the text really takes, then for the
// height at that width.
double measuredTextHeight(const QString& text, const QFont& font, double maxWidth) {
  if (text.isEmpty()) return StyleUtil::heightForStringDrawing(text, font, 0);
  const QRectF used = StyleUtil::rectForStringDrawing(text, font, maxWidth);
  // The edges are rounded outward, not their difference: 0.6 to 120.2 gives 121 - 0 = 121, where
  // rounding up 119.6 would give 120 and might wrap a line more.
  const double width = std::ceil(used.right()) - std::floor(used.left());
  return StyleUtil::heightForStringDrawing(text, font, width);
}

// Keeps one result on the model and reuses it while text and font are unchanged, so repeated
// height queries do not measure again. The width is fixed at 379 and so is not part of the key; a
// variable width would have to join it.
double measuredTextHeight(const IMMessageUIModel& model) {
  auto& kept = model.measuredTextHeight;
  if (kept && kept->text == model.text && kept->font == model.textViewFont) return kept->height;
  const double h = measuredTextHeight(model.text, model.textViewFont, 379);
  kept = IMMessageUIModel::MeasuredHeight{model.text, model.textViewFont, h};
  return h;
}

}  // namespace cells

namespace {

constexpr double kBottomMargin = 8;
constexpr double kFileBubbleWidth = 240;
// Both the starting size of a picture and the fallback when a size constraint has no value.
constexpr double kDefaultPicture = 100;

// The top band T of a row: the date line (20 or 24 high by kind) and the unread line (22).
double topBand(const IMMessageUIModel& model, qint64 row, double dateBand) {
  // The first row has the date band even when showDateLabel is off. With a 24 band and the unread
  // line, row 0 gets 24 + 22 = 46.
  double t = (row == 0 || model.showDateLabel) ? dateBand : 0;
  if (model.showUnreadLabel) t += 22;
  return t;
}
// In both cases 20 more than outgoingGap, since only incoming rows place a sender line above the
// content.
double incomingGap(double t) {
  return t > 0 ? 35 : 20;
}
double outgoingGap(double t) {
  return t > 0 ? 15 : 0;
}
// An unset and an empty forwardFrom count alike, so a blank name adds no 20 to a file row.
bool forwarded(const IMMessageUIModel& model) {
  return model.forwardFrom && !model.forwardFrom->isEmpty();
}
// A model without an item counts as zero high; an incoming row still gets its minimum from
// directedRowHeight.
double itemHeight(const IMMessageUIModel& model) {
  return model.item ? model.item->mediaViewDisplaySize().height() : 0;
}
// For a GIF this asks the same getGIFDisplaySize that setupGIFImageViewUI writes into the
// constraints, which keeps the row and the picture in step.
double pictureHeight(const IMMessageUIModel& model) {
  if (model.msgType == foundation::kTypeSticker) return 180;
  if (model.msgType == foundation::kTypeGif) return model.getGIFDisplaySize().height();
  return StyleUtil::caculateThumbImageNeedSize(model.thumbImage).height();
}

// The matching place function uses these parts without checking them, so a part removed here must
// go from layoutTextBubble too. The same pairing holds for the other three add functions.
void addTextParts(IMTableCellView& cell) {
  cell.bubbleImageView.emplace();
  cell.bubbleImageView->cornerRadius = 16;
  cell.textView = std::make_unique<IMTableCellTextView>();
  cell.textViewWidthConstraint = 0;
  cell.textViewHeightConstraint = 0;
  cell.textViewLeadingConstraint = 11;
}

void addPictureParts(IMTableCellView& cell) {
  cell.thumbImageView.emplace();
  // The constraints need a value from the start: setupGIFImageViewUI writes a size only into a
  // constraint that already has one.
  cell.thumbImageViewWidthConstraint = kDefaultPicture;
  cell.thumbImageViewHeightConstraint = kDefaultPicture;
  cell.imageHolderProgress.emplace();
  cell.giphyLogoView.emplace();
  cell.giphyLogoView->hidden = true;
}

void addCustomParts(IMTableCellView& cell) {
  cell.customView.emplace();
  cell.customViewWidthConstraint = 0;
  cell.customViewHeightConstraint = 0;
  // Present but switched off; layoutCustom centres the content only once this is active, and until
  // then uses the side edge.
  cell.customViewCenterXConstraint = cells::CellConstraint{0, false};
  cell.customViewTraillingConstraint = cells::CellConstraint{kSideMargin, true};
}

void addFileParts(IMTableCellView& cell) {
  cell.fileCellBubbleImageView.emplace();
  // The same 57 that directedRowHeight counts for a file row that is not forwarded.
  cell.bubbleViewHeightConstraint = 57;
  cell.fileIconImageViewTopconstraint = 10;
  cell.fileIconImageView.emplace();
  cell.fileNameLabel.emplace();
  cell.fileCellSizeLabel.emplace();
  cell.progressLabel.emplace();
  cell.progressLabel->alignment = Qt::AlignCenter;
  cell.progressLabel->font = cells::systemFont(9);
  cell.progressView.emplace();
  cell.cancelImageView.emplace();
  cell.cancelImageView->setNamedImage(QStringLiteral("icon_sign_close"),
                                      cells::cellImageNamed(QStringLiteral("icon_sign_close")));
  cell.fileProgressContentView.emplace();
  cell.fileExpiredContentView.emplace();
  cell.fileExpiredImageView.emplace();
  cell.fileExpriedLabel.emplace();
  cell.fileExpriedLabel->alignment = Qt::AlignCenter;
  cell.fileExpriedLabel->font = cells::systemFont(11);
  cell.fileFakeButton.emplace();
  cell.forwardFromView.emplace();
  cell.forwardFromView->hidden = true;
  cell.forwardIconImageView.emplace();
  cell.forwardFromNameLabel.emplace();
  cell.forwardFromNameLabel->font = cells::systemFont(12);
}

// A text bubble whose text view the text step measured.
QRectF layoutTextBubble(IMTableCellView& cell, double x, double top, bool alignRight) {
  const double leading = cell.textViewLeadingConstraint.value_or(11);
  // The width constraint holds 10 more than the text is given. A constraint of 110 with a leading
  // of 11 gives text 100 wide in a bubble of 122; values below 10 are clamped to zero.
  const double textWidth = std::max(0.0, cell.textViewWidthConstraint.value_or(0) - 10);
  const double textHeight = cell.textViewHeightConstraint.value_or(0);
  const double width = textWidth + 2 * leading;
  // At least 30 high, with the text centred: text 17 high gives max(25, 30) = 30 and starts 6.5
  // below the bubble's top.
  const double height = std::max(textHeight + 8, 30.0);
  // In all the place functions x is the right edge of the content when alignRight is set and its
  // left edge otherwise.
  const QRectF bubble(alignRight ? x - width : x, top, width, height);
  cell.bubbleImageView->frame = bubble;
  // Without text the frame would still be two leadings wide, so the bubble is hidden rather than
  // drawn empty.
  cell.bubbleImageView->hidden = textWidth <= 0;
  cell.textView->setFrame(
      QRectF(bubble.left() + leading, bubble.top() + (height - textHeight) / 2, textWidth, textHeight));
  return bubble;
}

QList<QColor> bubbleColors(bool outgoing) {
  return outgoing ? cells::outgoingBubbleColors() : QList<QColor>{palette::incomingBubble()};
}

void paintTextBubble(QPainter& painter, const IMTableCellView& cell, bool outgoing) {
  if (!cell.bubbleImageView || cell.bubbleImageView->hidden) return;
  BubbleBackground bubble;
  bubble.cornerRadius = 16;
  bubble.frame = cell.bubbleImageView->frame;
  bubble.colorArray = bubbleColors(outgoing);
  bubble.paint(painter, QPointF(0, 0));
}

// Centres the 24 by 24 progress mark and puts the logo 6 in from the left and bottom edges. It
// sets frames only; which of them shows is decided elsewhere.
QRectF layoutPicture(IMTableCellView& cell, double x, double top, bool alignRight) {
  const double w = cell.thumbImageViewWidthConstraint.value_or(kDefaultPicture);
  const double h = cell.thumbImageViewHeightConstraint.value_or(kDefaultPicture);
  const QRectF frame(alignRight ? x - w : x, top, w, h);
  cell.thumbImageView->frame = frame;
  cell.imageHolderProgress->frame = QRectF(frame.center() - QPointF(12, 12), QSizeF(24, 24));
  cell.giphyLogoView->frame = QRectF(frame.left() + 6, frame.bottom() - 20, 48, 14);
  return frame;
}

QRectF layoutCustom(IMTableCellView& cell, double x, double top, bool alignRight) {
  const double w = cell.customViewWidthConstraint.value_or(0);
  const double h = cell.customViewHeightConstraint.value_or(0);
  double left = alignRight ? x - w : x;
  // Active centring overrides the side, and x is ignored: in a 600 wide row, content 200 wide with
  // a constant of 0 starts at 200.
  if (cell.customViewCenterXConstraint && cell.customViewCenterXConstraint->active)
    left = (cell.frameSize().width() - w) / 2 + cell.customViewCenterXConstraint->constant;
  const QRectF frame(left, top, w, h);
  cell.customView->frame = frame;
  return frame;
}

QRectF layoutFile(IMTableCellView& cell, double x, double top, bool alignRight) {
  const double h = cell.bubbleViewHeightConstraint.value_or(57);
  const QRectF bubble(alignRight ? x - kFileBubbleWidth : x, top, kFileBubbleWidth, h);
  cell.fileCellBubbleImageView->frame = bubble;
  // Icon, name, size, expiry mark and cancel mark all hang on this one offset, so raising it moves
  // the file block down together. The forward line stays fixed to the bubble's top.
  const double iconTop = bubble.top() + cell.fileIconImageViewTopconstraint.value_or(10);
  const QRectF icon(bubble.left() + 12, iconTop, 36, 36);
  cell.fileIconImageView->frame = icon;
  cell.fileProgressContentView->frame = icon;
  cell.fileExpiredContentView->frame = QRectF(bubble.right() - 84, iconTop + 20, 72, 16);
  cell.fileExpiredImageView->frame = QRectF(icon.center() - QPointF(10, 10), QSizeF(20, 20));
  cell.fileExpriedLabel->frame = cell.fileExpiredContentView->frame;
  cell.progressView->frame = icon.adjusted(3, 3, -3, -3);
  cell.progressLabel->frame = icon;
  cell.cancelImageView->frame = QRectF(bubble.right() - 22, iconTop, 12, 12);
  const double textLeft = icon.right() + 10;
  // For a bubble from 100 to 340 the icon ends at 148 and the text starts at 158, leaving 170. The
  // name takes 156 and ends at 314, before the cancel mark at 318; the size takes 90 and ends at
  // 248, before the expiry label at 256.
  const double textWidth = bubble.right() - 12 - textLeft;
  cell.fileNameLabel->frame = QRectF(textLeft, iconTop, textWidth - 14, 18);
  cell.fileCellSizeLabel->frame = QRectF(textLeft, iconTop + 20, textWidth - 80, 16);
  cell.forwardFromView->frame = QRectF(bubble.left() + 12, bubble.top() + 6, kFileBubbleWidth - 24, 18);
  cell.forwardIconImageView->frame = QRectF(bubble.left() + 12, bubble.top() + 9, 12, 12);
  cell.forwardFromNameLabel->frame = QRectF(bubble.left() + 28, bubble.top() + 6, kFileBubbleWidth - 40, 18);
  // forwardFromView alone decides whether the forward line shows; icon and name copy its state at
  // each layout.
  cell.forwardIconImageView->hidden = cell.forwardFromView->hidden;
  cell.forwardFromNameLabel->hidden = cell.forwardFromView->hidden;
  return bubble;
}

// Frame, radius and colours are written before each paint, so a resized bubble needs no separate
// update of the gradient.
void paintFileBubble(QPainter& painter, const IMTableCellView& cell, BubbleBackground& gradient, bool outgoing) {
  if (!cell.fileCellBubbleImageView) return;
  gradient.cornerRadius = 16;
  gradient.frame = cell.fileCellBubbleImageView->frame;
  gradient.colorArray = bubbleColors(outgoing);
  gradient.paint(painter, QPointF(0, 0));
}

// The layout every message kind runs: separator, sender line, content, time and status.
template <typename PlaceContent>
void layoutMessageRow(IMTableCellView& cell, bool outgoing, double dateBand, PlaceContent place) {
  placeTopLabel(cell);
  const double top = contentTop(cell, dateBand);
  QRectF content;
  if (outgoing) {
    content = place(cell.frameSize().width() - kSideMargin, top, true);
  } else {
    // placeSenderLine returns the height at which the content may start, so incoming content sits
    // below the sender line, while outgoing content starts right at top.
    content = place(incomingContentLeft(cell), placeSenderLine(cell, top), false);
  }
  // Needs the final content rectangle, so it has to follow the placement.
  placeDateAndStatus(cell, content, outgoing);
}

}  // namespace

// --- Directed kinds ---

namespace {

// The values index kContentParts, so their order is part of the contract with that table.
enum class Content { Text, Picture, File, Custom };

struct DirectedShape {
  Content content;
  bool outgoing;
  double dateBand;  // the date line's height above the row
};

// By cells::CellKind, in its order (the group notice is not a directed kind).
constexpr DirectedShape kShapes[] = {
    {Content::Text, false, 20}, {Content::Text, true, 20}, {Content::Picture, false, 24}, {Content::Picture, true, 20},
    {Content::File, false, 20}, {Content::File, true, 20}, {Content::Custom, false, 24},  {Content::Custom, true, 24},
};

// Stops the build when the table and the last directed kind no longer line up. It checks the
// length only; the order of the rows must be kept by hand.
static_assert(static_cast<size_t>(cells::CellKind::CustomOutgoing) == std::size(kShapes) - 1);

// A kind beyond the table gets its last row, outgoing custom content, instead of a read past the
// end.
DirectedShape shapeOf(cells::CellKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < std::size(kShapes) ? kShapes[index] : kShapes[std::size(kShapes) - 1];
}

// The parts a content adds to the row and how it places them, by Content.
struct ContentParts {
  void (*add)(IMTableCellView& cell);
  QRectF (*place)(IMTableCellView& cell, double x, double top, bool alignRight);
};
// Entries stand in the order of Content; a new value needs its entry at the same position.
constexpr ContentParts kContentParts[] = {
    {addTextParts, layoutTextBubble},
    {addPictureParts, layoutPicture},
    {addFileParts, layoutFile},
    {addCustomParts, layoutCustom},
};

const ContentParts& partsOf(Content content) {
  return kContentParts[static_cast<size_t>(content)];
}

}  // namespace

// For example, incoming text 17 high without a band: max(29, 40) + 0 + 20 + 8 = 68. With a 20 date
// band the gap grows to 35, giving 40 + 20 + 35 + 8 = 103.
double cells::directedRowHeight(CellKind kind, const IMMessageUIModel& model, qint64 row) {
  const DirectedShape shape = shapeOf(kind);
  const double t = topBand(model, row, shape.dateBand);
  const double gap = shape.outgoing ? outgoingGap(t) : incomingGap(t);
  switch (shape.content) {
    case Content::Text:
      return std::max(measuredTextHeight(model) + 12, shape.outgoing ? 30.0 : 40.0) + t + gap + kBottomMargin;
    case Content::Picture:
      if (shape.outgoing) return pictureHeight(model) + t + gap + kBottomMargin;
      // The gap lies inside the minimum here, unlike for text: a picture 10 high with a gap of 20
      // gives 40, not 60, before band and margin.
      return std::max(pictureHeight(model) + gap, 40.0) + t + kBottomMargin;
    case Content::File:
      if (shape.outgoing) return 57 + t + gap + kBottomMargin + (forwarded(model) ? 20 : 0);
      // The fixed sums contain bubble, gap and margin: 57 + 20 + 8 = 85 without a band, 57 + 35 +
      // 8 = 100 on top of one. A change to any of those must be carried into them.
      return (t > 0 ? t + 100 : 85) + (forwarded(model) ? 20 : 0);
    case Content::Custom:
      if (shape.outgoing) return itemHeight(model) + t + gap + kBottomMargin;
      return std::max(itemHeight(model) + gap, 40.0) + t + kBottomMargin;
  }
  return 0;
}

// Creates only the parts this kind's place function uses, so a cell can be reused only for rows of
// its own kind.
IMTableCellViewDirected::IMTableCellViewDirected(cells::CellKind kind) : kind_(kind) {
  const DirectedShape shape = shapeOf(kind);
  addMessageParts(*this, !shape.outgoing);
  partsOf(shape.content).add(*this);
}

bool IMTableCellViewDirected::isOutgoingCellView() const {
  return shapeOf(kind_).outgoing;
}

void IMTableCellViewDirected::prepareForReuse() {
  IMTableCellView::prepareForReuse();
  const DirectedShape shape = shapeOf(kind_);
  // Only file rows paint with the kept bubbleGradientView; text bubbles build their gradient at
  // each paint.
  if (shape.content != Content::File) return;
  bubbleGradientView.colorArray = bubbleColors(shape.outgoing);
  setNeedsDisplay();
}

void IMTableCellViewDirected::layoutParts() {
  const DirectedShape shape = shapeOf(kind_);
  const auto place = partsOf(shape.content).place;
  layoutMessageRow(*this, shape.outgoing, shape.dateBand,
                   [this, place](double x, double y, bool r) { return place(*this, x, y, r); });
  layoutSharedParts();
}

// Picture and custom content get no bubble here. The file branch writes to bubbleGradientView
// although the method is const.
void IMTableCellViewDirected::paintBubble(QPainter& painter) const {
  const DirectedShape shape = shapeOf(kind_);
  if (shape.content == Content::Text) paintTextBubble(painter, *this, shape.outgoing);
  if (shape.content == Content::File) paintFileBubble(painter, *this, bubbleGradientView, shape.outgoing);
}

// --- Conference-call leave notice ---

namespace {
// Builds two lines, the date and then the localized sentence with the sender's name. needRowHeight
// measures this text while layoutParts measures what the label shows, so the label must hold the
// same text for the row to fit.
QString leaveNoticeText(const IMMessageUIModel& model) {
  const QString leave = platform::stringWithFormat(foundation::localized(QStringLiteral("%@ leave conference call.")),
                                                   model.senderDisplayName);
  return platform::stringWithFormat("%@\n%@", StyleUtil::announceDateString(model.date), leave);
}
// Wrap width shared by the height and the layout; if they differed, the lines could break
// differently and the box would not fit.
constexpr double kAnnounceWidth = 448;
}  // namespace

IMTableCellViewGroupAnnounce::IMTableCellViewGroupAnnounce() {
  topLabel.emplace();
  topLabelHeightConstraint = 0;
  topLabelBottomToNameLabelTopConstraint = 0;
  announceLabel.emplace();
  announceLabel->alignment = Qt::AlignCenter;
  announceLabel->wraps = true;
  announceLabelBGView.emplace();
}

// The text height gets 19 extra and a minimum of 36: 32 gives 51, or 59 with the bottom margin,
// and 15 gives 36, or 44. A date line adds 20.
double IMTableCellViewGroupAnnounce::needRowHeight(const IMMessageUIModel& model, qint64 row,
                                                   const CellRoomInfo& /*roomInfo*/) {
  const double t = (row == 0 || model.showDateLabel) ? 20 : 0;
  const double h = cells::measuredTextHeight(leaveNoticeText(model), cells::systemFont(13), kAnnounceWidth);
  return t + std::max(h + 3 + 16, 36.0) + kBottomMargin;
}

void IMTableCellViewGroupAnnounce::layoutParts() {
  placeTopLabel(*this);
  const double pill = topLabelHeightConstraint.value_or(0);
  // Under a date pill the box starts 4 lower; needRowHeight adds nothing for those 4, so they come
  // out of the box's height.
  const double top = pill > 0 ? pill + 4 : 0;
  const QString text = announceLabel->shownText();
  const QFont font = announceLabel->font;
  const QRectF used = StyleUtil::rectForStringDrawing(text, font, kAnnounceWidth);
  // The extra 24 is the label's inset of 12 on each side: text 200 wide gets a box of 224 and a
  // label of exactly 200.
  const double width = std::ceil(used.width()) + 24;
  // Works back from the row's height, so the box fills what needRowHeight reserved; the floor of
  // 20 keeps it from turning negative in a row that is too short.
  const double height = std::max(frameSize().height() - kBottomMargin - top, 20.0);
  const QRectF box((frameSize().width() - width) / 2, top, width, height);
  announceLabelBGView->frame = box;
  announceLabel->frame = box.adjusted(12, 4, -12, -4);
  layoutSharedParts();
}
