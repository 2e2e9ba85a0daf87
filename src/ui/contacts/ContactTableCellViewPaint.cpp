// The painting of a contact row: round avatar (picture or letters), official badge, the name on
// one line or the name over a second line with the note icon. Sizes are points.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/contacts/ContactTableCellView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kBadgeSize = 16;
constexpr int kRemarkIconSize = 20;
constexpr int kTrailing = 16;
constexpr int kLineHeight = 20;

// Skips a box with no width left, which happens when a narrow row puts the right limit at or
// before the text's start.
void drawElided(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& box) {
  if (text.isEmpty() || box.width() <= 0) return;
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

// Elides first and colours afterwards. Cutting on the right keeps the front of the text, so the
// run offsets, counted in the full line, still fit what is shown.
void drawStyled(QPainter& painter, const ContactTableCellView::StyledLine& line, const QColor& base,
                const QRectF& box) {
  if (line.text.isEmpty() || box.width() <= 0) return;
  const QFont font = DefaultStyle::systemFont(line.fontSize);
  const QString shown = QFontMetricsF(font).elidedText(line.text, Qt::ElideRight, box.width());
  QTextLayout layout(shown, font);
  QList<QTextLayout::FormatRange> formats;
  for (const auto& run : line.runs) {
    // Clamps a run to the shortened text: start 5 and length 10 in 9 shown units gives end 9, so 4
    // units are coloured. A run that starts past the cut is dropped.
    const int end = std::min<int>(run.start + run.length, static_cast<int>(shown.size()));
    if (run.start >= end) continue;
    QTextLayout::FormatRange format;
    format.start = run.start;
    format.length = end - run.start;
    format.format.setForeground(run.color);
    formats.append(format);
  }
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (textLine.isValid()) textLine.setLineWidth(box.width());
  layout.endLayout();
  painter.setPen(base);
  // Centres by the real line height: a 15-point line in a 20-point box starts 2.5 points below its
  // top.
  const qreal y = box.top() + (box.height() - (textLine.isValid() ? textLine.height() : 0)) / 2;
  layout.draw(&painter, QPointF(box.left(), y));
}

}  // namespace

void ContactTableCellView::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (mentioningSelected_) painter->fillRect(rect, StyleUtil::colorWithHex(kMentionSelectedColor));

  // A 40-point avatar in a 64-point row starts 12 points down, a 28-point one 18. Dividing by 2.0
  // keeps half points.
  const QRectF avatar(rect.left() + kAvatarLeading, rect.top() + (rect.height() - avatarSize_) / 2.0, avatarSize_,
                      avatarSize_);
  QPainterPath circle;
  circle.addEllipse(avatar);
  if (!avatarImage_.isNull()) {
    // The inner save and restore confine the circular clip to the picture; without them the badge
    // and the text would be clipped too.
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(avatar, avatarImage_);
    painter->restore();
  } else if (!initialsHidden_ && !initialsText_.isEmpty()) {
    painter->fillPath(circle, initialsColor_);
    painter->setPen(Qt::white);
    // The letters scale with the avatar: 18 points for a size of 40, 12 for 28.
    painter->setFont(DefaultStyle::systemFont(avatarSize_ / 2 - 2, true));
    painter->drawText(avatar, Qt::AlignCenter, initialsText_);
  }

  const qreal afterAvatar = avatar.right();
  if (!officialHidden_) {
    const QImage badge = StyleUtil::getImageByName(officialImageName_);
    // The badge spans 4 to 20 points past the avatar, so a name leading of 24 clears it by 4. A
    // missing image leaves the gap, as the leadings are not changed here.
    const QRectF box(afterAvatar + 4, rect.top() + 12, kBadgeSize, kBadgeSize);
    if (!badge.isNull()) painter->drawImage(box, badge);
  }
  const QColor nameColor = StyleUtil::colorWithHex(kNameColor);
  const QFont nameFont = DefaultStyle::systemFont(13, true);
  // QRect::right() is left + width - 1, so a 300-point row at 0 ends its text at 283.
  const qreal right = rect.right() - kTrailing;
  if (!nameHidden_) {
    const qreal x = afterAvatar + nameLabelConstraint_;
    drawElided(*painter, nameText_, nameFont, nameColor, QRectF(x, rect.top(), right - x, rect.height()));
  }
  if (!topNameHidden_) {
    const qreal x = afterAvatar + topLabelLeading_;
    // The two lines take 10 to 30 and 34 to 54 points from the top, whatever the row's height.
    drawElided(*painter, topNameText_, nameFont, nameColor, QRectF(x, rect.top() + 10, right - x, kLineHeight));
  }
  if (!statusHidden_) {
    if (!remarkHidden_) {
      const QImage icon = StyleUtil::getImageByName(kRemarkImage, StyleUtil::colorWithHex(kStatusColor));
      const QRectF box(afterAvatar + topLabelLeading_, rect.top() + 34, kRemarkIconSize, kRemarkIconSize);
      if (!icon.isNull()) painter->drawImage(box, icon);
    }
    // The text starts at its own leading whether or not the icon is drawn, so that leading must
    // already include the icon's room.
    const qreal x = afterAvatar + statusMessageLeading_;
    drawStyled(*painter, statusLine_, StyleUtil::colorWithHex(kStatusColor),
               QRectF(x, rect.top() + 34, right - x, kLineHeight));
  }
  painter->restore();
}
