/*
 * Holds the display data of a schedule row for a file or a voice note, then paints and hit-tests
 * it. setDataByDetailMessageUIModel picks the kind from msgType, and the kind decides the box
 * size, the height of the lines under it and where the control sits. paint and hitTest share
 * contentRect and moreButtonRect, so clicks land on what is drawn. Both also depend on the flag
 * last given to showMoreBtn.
 */
#include "ui/me/rows/ReminderCustomTableCellView.h"

#include <QFontMetrics>

#include "core/foundation/MessageKinds.h"
#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/rows/RowPainting.h"

using namespace merows::painting;

namespace {

constexpr int kInset = 16;
constexpr int kTop = 16;
// heightForScheduleCellWithData adds 80 to these same 70 and 36, so a change here needs one there
// too.
constexpr int kFileHeight = 70;
constexpr int kVoiceHeight = 36;
constexpr int kLinesGap = 14;

}  // namespace

// Minutes are not carried into hours: 75 gives "01:15" and 3600 gives "60:00".
QString ReminderCustomTableCellView::voiceDurationText(qint32 seconds) {
  return QString::asprintf("%02i:%02i", seconds / 60, seconds % 60);
}

void ReminderCustomTableCellView::setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model) {
  timeText_ = model.subString;
  if (model.msgType == foundation::kWireScheduledFile) {
    fileName_ = model.fileName;
    shown_ = Shown::File;
  } else if (model.msgType == foundation::kWireScheduledVoice) {
    voiceText_ = voiceDurationText(model.voiceDuration);
    shown_ = Shown::Voice;
  }
  repeatShown_ = model.isRepeat;
  repeatText_ = model.isRepeat ? (model.repeatString.isNull() ? QStringLiteral("") : model.repeatString) : QString();
}

void ReminderCustomTableCellView::prepareForReuse() {
  timeText_.clear();
  moreShown_ = false;
}

QRect ReminderCustomTableCellView::contentRect(const QRect& row) const {
  // Held at 0 for rows narrower than the insets. In a row 300 wide a file box is 268; at 500 it
  // stops at 320.
  const int width = std::max(0, row.width() - 2 * kInset);
  switch (shown_) {
    case Shown::File:
      return QRect(row.left() + kInset, row.top() + kTop, std::min(width, 320), kFileHeight);
    case Shown::Voice:
      return QRect(row.left() + kInset, row.top() + kTop, std::min(width, 136), kVoiceHeight);
    case Shown::Nothing:
      break;
  }
  return {};
}

QRect ReminderCustomTableCellView::moreButtonRect(const QRect& row) const {
  // Same sum as linesTop in paint: 16 + 70 + 14 = 100 below the row's top for a file, 16 + 36 + 14
  // = 66 for a voice note. Change both together, or the control drifts from the time line.
  const int top = row.top() + kTop + (shown_ == Shown::Voice ? kVoiceHeight : kFileHeight) + kLinesGap;
  return QRect(row.right() - kInset - kMoreSide, top - 3, kMoreSide, kMoreSide);
}

void ReminderCustomTableCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect box = contentRect(row);
  const QFont font = DefaultStyle::systemFont(15);
  if (shown_ == Shown::File) {
    painter->setPen(QPen(hex(DNMR_HEX_SELECTED_BACKGROUND), 1));
    painter->setBrush(hex(DNMR_HEX_WHITE));
    // Half a pixel inwards puts the 1-wide border on whole pixels inside the box.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QImage icon = StyleUtil::getFileIcon2FromFileName(fileName_);
    const QRect iconRect(box.left() + 12, box.top() + (box.height() - 40) / 2, 40, 40);
    if (!icon.isNull()) painter->drawImage(iconRect, icon);
    painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
    // In a 320-wide box the name gets 319 - 51 - 22 = 246 pixels; eliding in the middle keeps the
    // end of the name, with its extension, in view.
    const QRect name(iconRect.right() + 11, box.top(), box.right() - iconRect.right() - 22, box.height());
    const QString elided = QFontMetrics(font).elidedText(fileName_, Qt::ElideMiddle, name.width());
    DrawnText::draw(*painter, name, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, elided, font);
  } else if (shown_ == Shown::Voice) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(hex(DNMR_HEX_SELECTED_BACKGROUND));
    painter->drawRoundedRect(box, 16, 16);
    drawIcon(painter, QRect(box.left() + 10, box.top() + (box.height() - 20) / 2, 20, 20), "button_send_voice_play",
             hex(DNMR_HEX_MUTED_TEXT));
    painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
    DrawnText::draw(*painter, box.adjusted(38, 0, -10, 0), Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
                    voiceText_, font);
  }
  const int linesTop = row.top() + kTop + (shown_ == Shown::Voice ? kVoiceHeight : kFileHeight) + kLinesGap;
  // While the control shows, the lines are given its width plus 8 less, to stay clear of it.
  drawLines(painter, row.left() + kInset, linesTop, row.width() - 2 * kInset - (moreShown_ ? kMoreSide + 8 : 0), true,
            timeText_, repeatShown_ ? repeatText_ : QString(), hex(DNMR_HEX_MUTED_TEXT));
  if (moreShown_) drawMore(painter, moreButtonRect(row));
  painter->restore();
}

merows::Hit ReminderCustomTableCellView::hitTest(const QRect& row, const QPoint& point) const {
  if (moreShown_ && moreButtonRect(row).contains(point)) return merows::Hit::More;
  if (shown_ != Shown::Nothing && contentRect(row).contains(point)) return merows::Hit::Open;
  return merows::Hit::None;
}
