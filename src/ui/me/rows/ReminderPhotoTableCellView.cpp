/*
 * Turns a reminder record or a message into a picture with time and repeat lines under it, plus a
 * duration badge for scheduled videos. The data setters fill only the texts and flags; the picture
 * and the "more" control are set separately, and the layout depends on both. paint and hitTest
 * take their rectangles from the same two helpers, pictureRect and moreButtonRect.
 */
#include "ui/me/rows/ReminderPhotoTableCellView.h"

#include <QFontMetrics>
#include <QPainterPath>

#include "core/foundation/MessageKinds.h"
#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/ReminderTimeText.h"
#include "ui/me/rows/RowPainting.h"

using namespace merows::painting;

namespace {

constexpr int kInset = 16;
constexpr int kTop = 16;
constexpr int kLinesGap = 14;

}  // namespace

// Below an hour it gives minutes and two-digit seconds: 75 is "1:15" and 3599 is "59:59". From
// 3600 on only whole hours remain, so 7300 is "2h". A negative length reads "0:00".
QString ReminderPhotoTableCellView::getDurationString(qint64 seconds) {
  if (seconds < 0) return QStringLiteral("0:00");
  if (seconds >= 3600) return QString::asprintf("%dh", static_cast<int>(seconds / 3600));
  return QString::asprintf("%d:%02d", static_cast<int>((seconds % 3600) / 60), static_cast<int>(seconds % 60));
}

// Leaves picture_ and moreShown_ alone, so a cell used for another row needs prepareForReuse
// first.
void ReminderPhotoTableCellView::setData(const QVariantMap& record) {
  timeText_ = merows::reminderTimeText(record);
  videoTitle_ = QString();
  // The reminder form keeps the row's defaults: the clock shows, the repeat line does not.
  clock_ = true;
  repeatShown_ = false;
  repeatText_ = QString();
}

void ReminderPhotoTableCellView::setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model) {
  videoTitle_ = model.msgType == foundation::kWireScheduledVideo ? getDurationString(model.videoDuration) : QString();
  timeText_ = model.subString;
  clock_ = true;
  repeatShown_ = model.isRepeat;
  // A null repeatString is replaced by a non-null one, so repeatText_ is null only when the
  // message does not repeat.
  repeatText_ = model.isRepeat ? (model.repeatString.isNull() ? QStringLiteral("") : model.repeatString) : QString();
}

void ReminderPhotoTableCellView::prepareForReuse() {
  picture_ = merows::RowPicture();
  timeText_.clear();
  videoTitle_ = QString();
  repeatShown_ = false;
  repeatText_ = QString();
  moreShown_ = false;
}

// A larger image is shrunk in proportion, a smaller one keeps its size, and both sit at the top
// left. A row 232 wide leaves at most 200, so an 800 by 400 image becomes 200 by 100 if
// kPictureHeight allows it. A row of 32 or less leaves no room and gives an empty rectangle.
QRect ReminderPhotoTableCellView::pictureRect(const QRect& row) const {
  const QRect box(row.left() + kInset, row.top() + kTop, std::min(row.width() - 2 * kInset, kPictureMaxWidth),
                  kPictureHeight);
  if (box.width() <= 0) return {};
  if (picture_.image.isNull())
    return QRect(box.topLeft(), QSize(std::min(box.width(), kPictureHeight * 4 / 3), box.height()));
  QSize size = picture_.image.size();
  if (size.width() > box.width() || size.height() > box.height()) size.scale(box.size(), Qt::KeepAspectRatio);
  return QRect(box.topLeft(), size);
}

QRect ReminderPhotoTableCellView::moreButtonRect(const QRect& row) const {
  // Counts the full kPictureHeight and not the shown picture, so the lines and the control stay in
  // place under a short image. paint computes the same top for its lines.
  const int top = row.top() + kTop + kPictureHeight + kLinesGap;
  return QRect(row.right() - kInset - kMoreSide, top - 3, kMoreSide, kMoreSide);
}

void ReminderPhotoTableCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect picture = pictureRect(row);
  QPainterPath clip;
  clip.addRoundedRect(picture, 4, 4);
  painter->setClipPath(clip);
  if (!picture_.image.isNull()) {
    painter->drawImage(picture, picture_.image);
  } else if (picture_.placeholder) {
    painter->fillRect(picture, hex(DNMR_HEX_SECONDARY_TEXT));
    const int side = std::min(64, std::min(picture.width(), picture.height()));
    drawIcon(painter, QRect(picture.center() - QPoint(side / 2, side / 2), QSize(side, side)),
             "expire_lostimage_light");
  } else {
    painter->fillRect(picture, hex(DNMR_HEX_PICTURE_PLACEHOLDER));
  }
  // The lines lie below the picture and would be cut away by its rounded clip.
  painter->setClipping(false);
  if (videoShown()) {
    const QFont font = DefaultStyle::systemFont(12);
    const int textWidth = QFontMetrics(font).horizontalAdvance(videoTitle_);
    // The text starts at 30, which is 8 of margin, 16 of icon and 6 of gap. A text 28 wide makes a
    // badge of 66 and leaves 8 after it.
    const QRect badge(picture.left() + 8, picture.bottom() - 8 - 24, 16 + 6 + textWidth + 16, 24);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 140));
    painter->drawRoundedRect(badge, 12, 12);
    drawIcon(painter, QRect(badge.left() + 8, badge.top() + 4, 16, 16), "icon_schedule_video_play", QColor(Qt::white));
    painter->setPen(QColor(Qt::white));
    DrawnText::draw(*painter, QRect(badge.left() + 30, badge.top(), textWidth + 4, badge.height()),
                    Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, videoTitle_, font);
  }
  const int linesTop = row.top() + kTop + kPictureHeight + kLinesGap;
  // The lines give up the control's width and 8 more while it shows, so long text does not run
  // under it.
  drawLines(painter, row.left() + kInset, linesTop, row.width() - 2 * kInset - (moreShown_ ? kMoreSide + 8 : 0), clock_,
            timeText_, repeatShown_ ? repeatText_ : QString(), hex(DNMR_HEX_MUTED_TEXT));
  if (moreShown_) drawMore(painter, moreButtonRect(row));
  painter->restore();
}

merows::Hit ReminderPhotoTableCellView::hitTest(const QRect& row, const QPoint& point) const {
  if (moreShown_ && moreButtonRect(row).contains(point)) return merows::Hit::More;
  // Does not depend on a loaded image: pictureRect gives a placeholder area without one, and that
  // answers Open too.
  if (pictureRect(row).contains(point)) return merows::Hit::Open;
  return merows::Hit::None;
}
