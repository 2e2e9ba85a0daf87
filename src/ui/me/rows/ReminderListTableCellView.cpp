/*
 * Sizes, lays out and paints a room's card: avatar, name, an inner table of rows and an optional
 * button below. Setting rows goes through setMessageTableViewData, which hands them to table_ and
 * measures the height that cardRect, and through it the other rectangles, is built on. Clicks take
 * two steps: hitTest turns a point into a Hit and an inner row, and perform acts on them. Actions
 * of inner rows come back from table_ through the callbacks joined in connectTable and go on to
 * listCellDelegate_.
 */
#include "ui/me/rows/ReminderListTableCellView.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/BVMeSummaryAlbumTableCellView.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/MeRowsTexts.h"
#include "ui/me/rows/ReminderTimeText.h"
#include "ui/me/rows/RowPainting.h"

using merows::Hit;
using merows::RowObject;
using namespace merows::painting;

namespace {

// Rooms of this many messages or more leave room for a "More" button.
constexpr size_t kMoreThreshold = 10;

QFont nameFont() {
  return DefaultStyle::systemFont(17, true);
}
QFont moreFont() {
  return DefaultStyle::systemFont(15);
}

}  // namespace

ReminderListTableCellView::ReminderListTableCellView() {
  connectTable();
}

// The callbacks capture this and live in table_, so they hold only while the view stays at its
// address. They read listCellDelegate_ when called, so the delegate can change or be cleared
// without joining again.
void ReminderListTableCellView::connectTable() {
  table_.furtherActionByObject = [this](const RowObject& object, const QPoint& globalPos) {
    if (listCellDelegate_ && listCellDelegate_->detailActionByObject)
      listCellDelegate_->detailActionByObject(object, globalPos);
  };
  table_.expandObjectText = [this](const QString& text) {
    if (listCellDelegate_ && listCellDelegate_->expandText) listCellDelegate_->expandText(text);
  };
  table_.openFilesByObject = [this](const RowObject& object) {
    if (listCellDelegate_ && listCellDelegate_->openFilesByObject) listCellDelegate_->openFilesByObject(object);
  };
  table_.onMoreButtonByObject = [this](const RowObject& object, const std::shared_ptr<void>& subObject) {
    if (listCellDelegate_ && listCellDelegate_->onCellMoreBuutton)
      listCellDelegate_->onCellMoreBuutton(object, subObject);
  };
}

// An image key wins over text, so a record with both takes the photo height alone. Records with
// neither add nothing, and no button space is added, unlike in the two modes below.
double ReminderListTableCellView::heightForReminderCellWithData(const std::vector<RowObject>& data, double maxWidth) {
  double sum = 0;
  for (const RowObject& object : data) {
    const QVariantMap* record = merows::reminderOf(object);
    if (!record) continue;
    if (!record->value(QStringLiteral("ImageKey")).toString().isEmpty()) {
      sum += 8 + ReminderMessageTableView::heightForPhotoCell() + 80;
    } else if (const QString text = record->value(QStringLiteral("Text")).toString(); !text.isEmpty()) {
      sum +=
          ReminderMessageTableView::calculateReminderTextCellHeight(text, merows::reminderTimeText(*record), maxWidth);
    }
  }
  return sum;
}

double ReminderListTableCellView::heightForScheduleCellWithData(const std::vector<RowObject>& data, double maxWidth) {
  double sum = 0;
  for (const RowObject& object : data) {
    const auto model = merows::messageOf(object);
    if (!model) continue;
    // The first match decides, so a file with a picture key counts as a picture: 8 + 260 + 80 =
    // 348, the same as a sticker.
    if (!model->topImageKey.isEmpty())
      sum += 8 + 260 + 80;
    else if (model->msgType == foundation::kTypeSticker || model->msgType == foundation::kTypeGif)
      sum += 348;
    else if (model->msgType == foundation::kWireScheduledFile)
      sum += 70 + 80;
    else if (model->msgType == foundation::kWireScheduledVoice)
      sum += 36 + 80;
    else if (!model->topString.isEmpty())
      sum += ReminderMessageTableView::calculateScheduleTextCellHeight(model->topString, model->isRepeat, maxWidth);
  }
  // Counts entries, even those that added no height: 9 leave no space for the button, 10 do.
  if (data.size() >= kMoreThreshold) sum += kMoreButtonHeight;
  return sum;
}

// Neither cellNeedHight uses its width, so a summary's height does not vary with maxWidth.
double ReminderListTableCellView::heightForSummaryCellWithData(const std::vector<RowObject>& data, double maxWidth) {
  double sum = 0;
  for (const RowObject& object : data) {
    const auto model = merows::messageOf(object);
    if (!model) continue;
    if (model->isAlbum)
      sum += BVMeSummaryAlbumTableCellView::cellNeedHight(*model, maxWidth);
    else if (!model->topImageKey.isEmpty())
      sum += 150;
    else if (!model->topString.isEmpty())
      sum += BVMeSummaryTextTableCellView::cellNeedHight(model->topString, maxWidth);
  }
  if (data.size() >= kMoreThreshold) sum += kMoreButtonHeight;
  // The fixed 88 is added even without rows; one album of 3 photos gives 304 + 88 = 392 before the
  // header.
  return std::ceil(sum + 64 + 24);
}

double ReminderListTableCellView::getMessageLabelHeight(const QString& text, const QFont& font, double maxWidth) {
  if (text.isEmpty()) return 0;
  // The width is at least 1, and the height of 1e7 lets long wrapped text report its full height.
  const QRectF bounds =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, maxWidth), 1e7), Qt::TextWordWrap, text);
  return std::ceil(bounds.height());
}

double ReminderListTableCellView::cardHeightFor(const std::vector<RowObject>& data, int mode, double cardWidth) {
  // kTableInset covers both sides together; tableRect takes half off each side, so the two must
  // change together.
  const double w = cardWidth - kTableInset;
  switch (mode) {
    case merows::kReminderMode:
      return heightForReminderCellWithData(data, w) + kHeaderHeight + kReminderBottom;
    case merows::kScheduleMode:
      return heightForScheduleCellWithData(data, w) + kHeaderHeight + kScheduleBottom;
    case merows::kSummaryMode:
      return heightForSummaryCellWithData(data, w) + kHeaderHeight;
    default:
      // Negative marks an unknown mode; setMessageTableViewData then keeps the height it had.
      return -1;
  }
}

void ReminderListTableCellView::prepareForReuse() {
  // With the key gone, an avatar still loading for the former room no longer matches in
  // applyAvatar.
  reuseKey_.clear();
  displayName_.clear();
  avatar_ = QImage();
  showMoreBtn_ = false;
  listCellDelegate_ = nullptr;
  row_ = -1;
}

// A picture may arrive after the view has passed to another room, so its key must match. True
// means the avatar changed; repainting is left to the caller.
bool ReminderListTableCellView::applyAvatar(const QImage& image, const QString& key) {
  if (image.isNull() || reuseKey_ != key) return false;
  avatar_ = image;
  return true;
}

void ReminderListTableCellView::setReminderMessageTableViewData(std::vector<RowObject> data) {
  setMessageTableViewData(std::move(data), merows::kReminderMode);
}

void ReminderListTableCellView::setScheduleMessageTableViewData(std::vector<RowObject> data) {
  setMessageTableViewData(std::move(data), merows::kScheduleMode);
}

// Each pointer becomes one entry; a null one stays in the list but adds no height.
void ReminderListTableCellView::setScheduleMessageTableViewData(
    const std::vector<BVMeDetailMessageUIModel::Ptr>& records) {
  setMessageTableViewData(std::vector<RowObject>(records.begin(), records.end()), merows::kScheduleMode);
}

void ReminderListTableCellView::setSummaryMessageTableViewData(std::vector<RowObject> data) {
  setMessageTableViewData(std::move(data), merows::kSummaryMode);
}

void ReminderListTableCellView::setMessageTableViewData(std::vector<RowObject> data, int mode) {
  table_.setCurrentDataMode(mode);
  table_.setupTableViewCell(std::move(data));
  // data has been moved from by now, so the rows are read back from table_. The height is measured
  // with cardWidth_ as it stands at this call.
  const double height = cardHeightFor(table_.dataArray(), mode, cardWidth_);
  if (height >= 0) fakeBGViewHeight_ = height;
}

void ReminderListTableCellView::setShowMoreBtn(bool show) {
  showMoreBtn_ = show;
}

QRect ReminderListTableCellView::cardRect(const QRect& row) const {
  // A row too short for the measured height cuts the card, leaving 2 below it; a negative result
  // becomes 0, and paint then draws nothing.
  const int height = std::min(static_cast<int>(std::ceil(fakeBGViewHeight_)), row.height() - kCardTop - 2);
  return QRect(row.left() + kCardSide, row.top() + kCardTop, row.width() - 2 * kCardSide, std::max(0, height));
}

QRect ReminderListTableCellView::avatarRect(const QRect& row) const {
  const QRect card = cardRect(row);
  return QRect(card.left() + 16, card.top() + (static_cast<int>(kHeaderHeight) - kAvatarSide) / 2 + 2, kAvatarSide,
               kAvatarSide);
}

QRect ReminderListTableCellView::nameRect(const QRect& row) const {
  const QRect card = cardRect(row);
  const QRect avatar = avatarRect(row);
  return QRect(avatar.right() + 11, avatar.top(), card.right() - avatar.right() - 11 - 16, avatar.height());
}

QRect ReminderListTableCellView::tableRect(const QRect& row) const {
  const QRect card = cardRect(row);
  const int mode = table_.currentDataMode();
  // A mode other than reminder or schedule takes the last branch, which also sets aside
  // moreBtnHeight().
  const double bottom = mode == merows::kReminderMode   ? kReminderBottom
                        : mode == merows::kScheduleMode ? kScheduleBottom
                                                        : kScheduleBottom + moreBtnHeight();
  const int inset = static_cast<int>(kTableInset / 2);
  const int top = card.top() + static_cast<int>(kHeaderHeight);
  return QRect(card.left() + inset, top, card.width() - 2 * inset,
               std::max(0, card.bottom() + 1 - top - static_cast<int>(bottom)));
}

QRect ReminderListTableCellView::moreButtonRect(const QRect& row) const {
  if (!showMoreBtn_) return {};
  const QRect card = cardRect(row);
  const QString title = foundation::localized(QString::fromUtf8(merowstexts::kMore));
  // Measured from the localized title, so the click area follows the language; 24 adds 12 on
  // either side.
  const int width = QFontMetrics(moreFont()).horizontalAdvance(title) + 24;
  return QRect(card.center().x() - width / 2, card.bottom() - 8 - kMoreButtonHeight, width, kMoreButtonHeight);
}

void ReminderListTableCellView::paint(QPainter* painter, const QRect& row, ReminderRowPictures* pictures) const {
  const QRect card = cardRect(row);
  if (card.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // A soft blue shadow, a little below the card.
  QColor shadow = hex(DNMR_HEX_PANEL_SHADOW);
  painter->setPen(Qt::NoPen);
  // Drawn from the widest layer inwards, each shifted 2 down: i = 4 has alpha 0.025 and i = 1 has
  // 0.1. The weights 1 to 4 sum to 10, so the layers together stay within 0.25.
  for (int i = 4; i >= 1; --i) {
    shadow.setAlphaF(0.25 * (5 - i) / 10.0);
    painter->setBrush(shadow);
    painter->drawRoundedRect(QRectF(card).adjusted(-i, -i + 2, i, i + 2), kCardRadius + i, kCardRadius + i);
  }
  painter->setBrush(hex(DNMR_HEX_WHITE));
  painter->drawRoundedRect(card, kCardRadius, kCardRadius);

  const QRect avatar = avatarRect(row);
  QPainterPath circle;
  circle.addEllipse(avatar);
  // The round clip must end with the matching restore, or it would cut the name as well.
  painter->save();
  painter->setClipPath(circle);
  if (avatar_.isNull())
    painter->fillRect(avatar, hex(DNMR_HEX_SELECTED_BACKGROUND));
  else
    painter->drawImage(avatar, avatar_);
  painter->restore();

  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  const QRect name = nameRect(row);
  const QString elided = QFontMetrics(nameFont()).elidedText(displayName_, Qt::ElideRight, name.width());
  DrawnText::draw(*painter, name, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, elided, nameFont());

  QPainterPath inside;
  inside.addRoundedRect(card, kCardRadius, kCardRadius);
  painter->save();
  // Both clips apply: the rounded card trims the corners, and the table's rectangle keeps rows off
  // the header and the bottom strip.
  painter->setClipPath(inside);
  painter->setClipRect(tableRect(row), Qt::IntersectClip);
  table_.paint(painter, tableRect(row), pictures);
  painter->restore();

  if (showMoreBtn_) {
    painter->setPen(hex(DNMR_HEX_ACCENT_TEXT));
    DrawnText::draw(*painter, moreButtonRect(row), Qt::TextSingleLine | Qt::AlignCenter,
                    foundation::localized(QString::fromUtf8(merowstexts::kMore)), moreFont());
  }
  painter->restore();
}

Hit ReminderListTableCellView::hitTest(const QPoint& point, const QRect& row, int* innerRow) const {
  // innerRow may be null; otherwise it stays -1 unless the table is asked and sets it.
  if (innerRow) *innerRow = -1;
  if (showMoreBtn_ && moreButtonRect(row).contains(point)) return Hit::RoomMore;
  const QRect table = tableRect(row);
  if (!table.contains(point)) return Hit::None;
  return table_.hitTest(point, table, innerRow);
}

void ReminderListTableCellView::perform(Hit hit, int innerRow, const QPoint& globalPos) {
  // The room's button ends here even without a delegate; other hits go to table_, whose callbacks
  // lead back to the delegate.
  if (hit == Hit::RoomMore) {
    if (listCellDelegate_ && listCellDelegate_->onCellMore) listCellDelegate_->onCellMore(*this);
    return;
  }
  table_.perform(hit, innerRow, globalPos);
}
