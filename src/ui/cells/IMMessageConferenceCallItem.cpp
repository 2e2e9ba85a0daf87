/*
 * Lays out and paints a small call card whose parts live on the item, while the view keeps just a
 * weak pointer and reads them at each paint. Text, icon and the Join line follow from the call
 * flags. layoutCard() turns them into frames, on the first mediaView() and again on reloadLable(),
 * so a change of text or flags on a built card needs reloadLable() to reach the parts. Colour
 * changes leave the frames alone and ask for a repaint.
 */
#include "ui/cells/IMMessageConferenceCallItem.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageContactItemParts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr char kJoinKey[] = "Join";
constexpr char kJoinConferenceKey[] = "%@ join conference call.";

QFont descriptionFont() {
  return DefaultStyle::systemFont(15);
}

class CallCardView : public MessageItemView {
 public:
  explicit CallCardView(IMMessageConferenceCallItem* item) : item_(item) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    IMMessageConferenceCallItem* item = item_;
    // The item may be gone before its view; then nothing is painted.
    if (!item) return;
    painter.save();
    painter.translate(rect.topLeft());
    const QRectF card(QPointF(0, 0), item->customViewSize);
    painter.setClipRect(card, Qt::IntersectClip);
    BubbleBackground& bubble = item->bubbleGradientView();
    bubble.frame = card;
    bubble.paint(painter, QPointF(0, 0));
    const cells::CellLabel& label = item->label;
    if (!label.hidden) {
      // Laid out at the width it was measured at, each line centred on the label.
      const double width = IMMessageConferenceCallItem::kTextMaxWidth;
      // Wrapping at another width could break lines differently from the measured height. Text 80
      // wide gives a label 104 wide with its centre at 52, so this box runs from -23 to 127, and
      // the centred lines still fall at 12 to 92.
      const QRectF lines(label.frame.center().x() - width / 2, label.frame.top(), width, label.frame.height());
      cardparts::WrapOptions options;
      options.alignment = Qt::AlignHCenter;
      cardparts::paintWrapped(painter, label.text, label.font, label.textColor, lines, options);
    }
    const cells::CellLabel& join = item->addLabel;
    if (!join.hidden) cardparts::paintLine(painter, join.text, join.font, join.textColor, join.frame, Qt::AlignHCenter);
    cells::paintImage(painter, item->imageView);
    painter.restore();
  }

 private:
  QPointer<IMMessageConferenceCallItem> item_;
};

}  // namespace

IMMessageConferenceCallItem::IMMessageConferenceCallItem() = default;

IMMessageConferenceCallItem::~IMMessageConferenceCallItem() = default;

QString IMMessageConferenceCallItem::topText() const {
  if (isNormalCall) return callDescription;
  QString text = foundation::localized(QString::fromUtf8(kJoinConferenceKey));
  // The placeholder goes together with its space first, or the sentence would start with a blank.
  // The second pass catches translations that have no space after it.
  text.replace(QStringLiteral("%@ "), QString());
  text.replace(QStringLiteral("%@"), QString());
  // Without the name in front the sentence starts with its verb: "Join conference call."
  if (!text.isEmpty()) text[0] = text.at(0).toUpper();
  return text;
}

QSizeF IMMessageConferenceCallItem::labelSize() const {
  const QRectF used = cardparts::measureWrapped(topText(), descriptionFont(), kTextMaxWidth);
  // Text 80 wide gives 104; text 30 wide is raised to 50 and gives 74.
  return {std::max(kMinTextWidth, used.width()) + 2 * kSidePadding, used.height()};
}

QSizeF IMMessageConferenceCallItem::mediaViewDisplaySize() {
  const QSizeF size = labelSize();
  const double fixed = kMargin + kIconSize + kIconGap + kMargin;
  // For a text 18 high this is 18 + 52 = 70, or 102 with the Join line.
  return {size.width(), size.height() + fixed + (hideAddLabel() ? 0 : kJoinGap + kJoinHeight)};
}

// The success flag matters for one-to-one calls alone; a conference has one icon.
QString IMMessageConferenceCallItem::iconName() const {
  if (!isNormalCall) return QStringLiteral("icon_sign_group");
  return isNormalCallSuccess ? QStringLiteral("icon_sign_turnon") : QStringLiteral("icon_sign_hangup");
}

void IMMessageConferenceCallItem::layoutCard() {
  const QSizeF size = labelSize();
  customViewSize = mediaViewDisplaySize();
  // From the top: 12 of margin, the icon, 4, the description, then the Join line 12 below it.
  imageView.frame = QRectF((customViewSize.width() - kIconSize) / 2, kMargin, kIconSize, kIconSize);
  const QColor tint = textColor();
  imageView.setNamedImage(iconName(), cells::cellImageNamed(iconName(), tint));
  label.setText(topText());
  label.font = descriptionFont();
  label.textColor = tint.isValid() ? tint : palette::mainText();
  label.alignment = Qt::AlignHCenter | Qt::AlignTop;
  label.wraps = true;
  label.frame = QRectF((customViewSize.width() - size.width()) / 2, imageView.frame.bottom() + kIconGap, size.width(),
                       size.height());
  addLabel.setText(foundation::localized(QString::fromUtf8(kJoinKey)));
  addLabel.font = DefaultStyle::systemFont(14);
  addLabel.textColor = palette::accent();
  addLabel.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  // With a text 18 high the label ends at 58 and this line runs from 70 to 90, leaving the
  // 12-point margin in a card 102 high. When hidden it still gets a frame, which starts at the
  // card's bottom edge.
  addLabel.frame = QRectF(0, label.frame.bottom() + kJoinGap, customViewSize.width(), kJoinHeight);
  addLabel.hidden = hideAddLabel();
}

MessageItemView* IMMessageConferenceCallItem::mediaView() {
  if (!customView_) {
    bubbleGradientView().colorArray = hightLight_ ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
    layoutCard();
    customView_ = std::make_unique<CallCardView>(this);
  }
  // Measured again on each call, but the parts keep their frames from the last layoutCard().
  customViewSize = mediaViewDisplaySize();
  bubbleGradientView().frame = QRectF(QPointF(0, 0), customViewSize);
  return customView_.get();
}

void IMMessageConferenceCallItem::reloadLable() {
  // Nothing to do before the first build, which lays the card out from the current values anyway.
  if (!customView_) return;
  // The whole card is placed again, so a description of another height neither overlaps the icon
  // nor leaves a gap; one of the same height keeps every part where it was.
  layoutCard();
  bubbleGradientView().frame = QRectF(QPointF(0, 0), customViewSize);
  Q_EMIT needsDisplay();
}

// Works before the card is built too; mediaView() picks the colours again from the flag when it
// builds.
void IMMessageConferenceCallItem::setHightLight(bool value) {
  IMMessageItem::setHightLight(value);
  bubbleGradientView().colorArray = value ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
  Q_EMIT needsDisplay();
}

void IMMessageConferenceCallItem::setTextColor(const QColor& color) {
  IMMessageItem::setTextColor(color);
  if (!customView_) return;
  // The Join line keeps its accent colour; only the description and the icon follow the text
  // colour.
  label.textColor = color.isValid() ? color : palette::mainText();
  imageView.setNamedImage(iconName(), cells::cellImageNamed(iconName(), color));
  Q_EMIT needsDisplay();
}
