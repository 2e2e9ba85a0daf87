/*
 * Chooses a cell kind and a height for each inner row from its data and the mode, then walks the
 * heights from the top to paint rows or to find the one under a point. Nothing is cached: paint,
 * rowRect and rowAt add up rowHeight again on every call, so a change there moves all three. Text,
 * photo and custom rows go through a temporary cell, while summary rows use static functions of
 * their classes. hitTest leaves the album tile it found in hitTile_ for the perform that follows,
 * so both calls must be made on the same table.
 */
#include "ui/me/rows/ReminderMessageTableView.h"

#include <cmath>
#include <type_traits>

#include "core/foundation/MessageKinds.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/rows/BVMeSummaryAlbumTableCellView.h"
#include "ui/me/rows/BVMeSummaryPhotoTableCellView.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/ReminderCustomTableCellView.h"
#include "ui/me/rows/ReminderPhotoTableCellView.h"
#include "ui/me/rows/ReminderRowPictures.h"
#include "ui/me/rows/ReminderTextTableCellView.h"

using merows::Hit;
using merows::RowObject;

namespace {

QString textOf(const QVariantMap& record) {
  return record.value(QStringLiteral("Text")).toString();
}
QString imageKeyOf(const QVariantMap& record) {
  return record.value(QStringLiteral("ImageKey")).toString();
}
bool isStickerOrGif(const BVMeDetailMessageUIModel& model) {
  return model.msgType == foundation::kTypeSticker || model.msgType == foundation::kTypeGif;
}

// Binds a text, photo or custom row's cell to its object as painting and hit-testing both see it
// and hands it to `visit`; false for the kinds that have no such cell.
template <typename Visit>
bool withBoundCell(ReminderMessageTableView::CellKind kind, const RowObject& object, bool hovered, int width,
                   Visit&& visit) {
  using Kind = ReminderMessageTableView::CellKind;
  // The record is preferred and the model is dereferenced without a check. That holds because
  // cellKindFor gives Text or Photo only after finding a record or a model, and Custom only after
  // finding a model; a kind from elsewhere must meet the same condition.
  const auto model = merows::messageOf(object);
  const QVariantMap* record = merows::reminderOf(object);
  switch (kind) {
    case Kind::Text: {
      ReminderTextTableCellView cell;
      if (record)
        cell.setData(*record, width);
      else
        cell.setDataByDetailMessageUIModel(*model, width);
      cell.showMoreBtn(hovered);
      visit(cell);
      return true;
    }
    case Kind::Photo: {
      ReminderPhotoTableCellView cell;
      if (record)
        cell.setData(*record);
      else
        cell.setDataByDetailMessageUIModel(*model);
      // Set before the visit, because the photo cell's hitTest reports More, and its paint narrows
      // the text lines, only while the control is shown.
      cell.showMoreBtn(hovered);
      visit(cell);
      return true;
    }
    case Kind::Custom: {
      ReminderCustomTableCellView cell;
      cell.setDataByDetailMessageUIModel(*model);
      cell.showMoreBtn(hovered);
      visit(cell);
      return true;
    }
    // Summary rows have no cell object to bind; the false result sends the caller on to their
    // static functions.
    case Kind::Summary:
    case Kind::None:
      break;
  }
  return false;
}

}  // namespace

double ReminderMessageTableView::textMeasure(const QString& text, double maxWidth) {
  return ReminderTextTableCellView::getMessageLabelHeight(text, ReminderTextTableCellView::textFont(), maxWidth);
}

// kTextRowExtra is 88, so a text measuring 20 makes a row of 108. rowHeight writes out the same
// sum for reminder and schedule text, so a change here has to be made there too.
double ReminderMessageTableView::calculateReminderTextCellHeight(const QString& text, const QString&, double maxWidth) {
  return textMeasure(text, maxWidth) + kTextRowExtra;
}

// Adds only 8, so a text measuring 20 gives 28. rowHeight does not use this sum for summary rows;
// it asks the summary cell classes.
double ReminderMessageTableView::calculateSummaryTextCellHeight(const QString& text, double maxWidth) {
  return textMeasure(text, maxWidth) + 8;
}

double ReminderMessageTableView::calculateScheduleTextCellHeight(const QString& text, bool, double maxWidth) {
  return textMeasure(text, maxWidth) + kTextRowExtra;
}

// The order of the tests decides rows that match more than one: an image key wins over text, so a
// reminder with both is a Photo. rowHeight repeats these tests in its own form, and the two must
// change together or a row gets the height of another kind.
ReminderMessageTableView::CellKind ReminderMessageTableView::cellKindFor(const RowObject& object, int mode) {
  if (mode == merows::kReminderMode) {
    const QVariantMap* record = merows::reminderOf(object);
    if (!record) return CellKind::None;
    if (!imageKeyOf(*record).isEmpty()) return CellKind::Photo;
    if (!textOf(*record).isEmpty()) return CellKind::Text;
    return CellKind::None;
  }
  const auto model = merows::messageOf(object);
  if (!model) return CellKind::None;
  // Any message is a Summary row here, even an empty one. Album, photo or text is chosen later, in
  // that order, by rowHeight, paintRow and hitRow alike.
  if (mode == merows::kSummaryMode) return CellKind::Summary;
  if (mode != merows::kScheduleMode) return CellKind::None;
  // Tested before the file and voice types, so a scheduled file that has an image key is a Photo
  // row, 348 high instead of 158.
  if (!model->topImageKey.isEmpty()) return CellKind::Photo;
  if (model->msgType == foundation::kWireScheduledFile || model->msgType == foundation::kWireScheduledVoice)
    return CellKind::Custom;
  if (isStickerOrGif(*model)) return CellKind::Photo;
  if (!model->topString.isEmpty()) return CellKind::Text;
  return CellKind::None;
}

// Returns 0 for an unknown mode, for an object of the wrong form and for a reminder or schedule
// row with nothing to show. Such a row stays in the data and keeps its index, but paint skips it
// and rowAt cannot land on it.
double ReminderMessageTableView::rowHeight(const RowObject& object, int mode, double width) {
  if (mode == merows::kReminderMode) {
    const QVariantMap* record = merows::reminderOf(object);
    if (!record) return 0;
    if (!imageKeyOf(*record).isEmpty()) return kPhotoRowHeight;
    if (!textOf(*record).isEmpty()) return textMeasure(textOf(*record), width) + kTextRowExtra;
    return 0;
  }
  const auto model = merows::messageOf(object);
  if (!model) return 0;
  if (mode == merows::kSummaryMode) {
    if (model->isAlbum) return BVMeSummaryAlbumTableCellView::cellNeedHight(*model, width);
    if (!model->topImageKey.isEmpty()) return BVMeSummaryPhotoTableCellView::cellNeedHight();
    return BVMeSummaryTextTableCellView::cellNeedHight(model->topString, width);
  }
  if (mode != merows::kScheduleMode) return 0;
  if (!model->topImageKey.isEmpty() || isStickerOrGif(*model)) return kPhotoRowHeight;
  if (model->msgType == foundation::kWireScheduledFile) return kFileRowHeight;
  if (model->msgType == foundation::kWireScheduledVoice) return kVoiceRowHeight;
  if (!model->topString.isEmpty()) return textMeasure(model->topString, width) + kTextRowExtra;
  return 0;
}

// Judged from the data alone, without the mode. Scheduled files and voice messages count even with
// no text and no image key.
bool ReminderMessageTableView::showsSomething(const RowObject& object) {
  if (const QVariantMap* record = merows::reminderOf(object))
    return !textOf(*record).isEmpty() || !imageKeyOf(*record).isEmpty();
  const auto model = merows::messageOf(object);
  if (!model) return false;
  return !model->topString.isEmpty() || !model->topImageKey.isEmpty() || model->isAlbum ||
         model->msgType == foundation::kWireScheduledFile || model->msgType == foundation::kWireScheduledVoice;
}

void ReminderMessageTableView::setupTableViewCell(std::vector<RowObject> data) {
  dataArray_ = std::move(data);
  // The old index may point at a different message, or past the end, in the new data. The mode is
  // not touched here and has to be set through setCurrentDataMode.
  hoveredRow_ = -1;
}

// Leaving a row clears the hover only if that row still holds it, so a late leave of row 2 does
// not undo an enter of row 3. With an index out of range, leaving clears any hover and entering
// changes nothing.
void ReminderMessageTableView::changeRowMoreButtonShow(bool inside, int row) {
  if (row < 0 || row >= numberOfRows()) {
    if (!inside) hoveredRow_ = -1;
    return;
  }
  if (!showsSomething(dataArray_.at(static_cast<size_t>(row)))) return;
  if (inside)
    hoveredRow_ = row;
  else if (hoveredRow_ == row)
    hoveredRow_ = -1;
}

QRect ReminderMessageTableView::rowRect(int row, const QRect& tableRect) const {
  if (row < 0 || row >= numberOfRows()) return {};
  double top = 0;
  for (int i = 0; i < row; ++i)
    top += rowHeight(dataArray_.at(static_cast<size_t>(i)), currentDataMode_, tableRect.width());
  const double height = rowHeight(dataArray_.at(static_cast<size_t>(row)), currentDataMode_, tableRect.width());
  const int y = tableRect.top() + static_cast<int>(std::floor(top));
  return QRect(tableRect.left(), y, tableRect.width(),
               static_cast<int>(std::ceil(top + height)) - (y - tableRect.top()));
}

int ReminderMessageTableView::rowAt(const QPoint& point, const QRect& tableRect) const {
  if (!tableRect.contains(point)) return -1;
  double top = tableRect.top();
  for (int i = 0; i < numberOfRows(); ++i) {
    const double height = rowHeight(dataArray_.at(static_cast<size_t>(i)), currentDataMode_, tableRect.width());
    // Compares with the unrounded sums, and the lower edge belongs to the next row. With heights
    // 100.5 and 80.25 from 0, y 100 is in row 0 and y 101 in row 1. A row of height 0 can never
    // match.
    if (point.y() >= top && point.y() < top + height) return i;
    top += height;
  }
  return -1;
}

void ReminderMessageTableView::paint(QPainter* painter, const QRect& tableRect, ReminderRowPictures* pictures) const {
  // Without clipping the rectangle stays invalid, which turns the skip test below off and paints
  // the rows in full.
  const QRect clip = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : QRect();
  double top = tableRect.top();
  for (int i = 0; i < numberOfRows(); ++i) {
    const double height = rowHeight(dataArray_.at(static_cast<size_t>(i)), currentDataMode_, tableRect.width());
    const QRect rect(tableRect.left(), static_cast<int>(std::floor(top)), tableRect.width(),
                     static_cast<int>(std::ceil(height)));
    // Advanced before the skip, so rows outside the clip still push the later ones down. The
    // hairline below relies on it as well, as top is then the row's lower edge.
    top += height;
    if (height <= 0 || (clip.isValid() && !clip.intersects(rect))) continue;
    paintRow(painter, i, rect, pictures);
    // A hairline between two messages.
    if (i + 1 < numberOfRows()) {
      painter->save();
      painter->setPen(QPen(palette::selectedBackground(), 1));
      // One pixel above the lower edge, inside the row just painted: a first row 100.5 high in a
      // table at 0 gets its line at 99.
      const int y = static_cast<int>(std::floor(top)) - 1;
      painter->drawLine(rect.left() + 16, y, rect.right() - 16, y);
      painter->restore();
    }
  }
}

void ReminderMessageTableView::paintRow(QPainter* painter, int row, const QRect& rect,
                                        ReminderRowPictures* pictures) const {
  const RowObject& object = dataArray_.at(static_cast<size_t>(row));
  const bool hovered = hoveredRow_ == row;
  const CellKind kind = cellKindFor(object, currentDataMode_);
  const bool bound = withBoundCell(kind, object, hovered, rect.width(), [&](auto& cell) {
    // The lambda is compiled for every cell type, and if constexpr drops the setPicture call where
    // the cell is not a photo cell. Without `pictures` the photo cell keeps its empty picture and
    // paints a plain fill.
    if constexpr (std::is_same_v<std::decay_t<decltype(cell)>, ReminderPhotoTableCellView>) {
      if (pictures) cell.setPicture(pictures->pictureFor(object));
    }
    cell.paint(painter, rect);
  });
  if (bound || kind != CellKind::Summary) return;
  // Needs no null check, since cellKindFor returns Summary only after it has found a message.
  const auto model = merows::messageOf(object);
  if (model->isAlbum) {
    BVMeSummaryAlbumTableCellView::paint(painter, rect, *model, hovered, [&](int index) {
      return pictures ? pictures->albumTile(*model, index) : QImage();
    });
  } else if (!model->topImageKey.isEmpty()) {
    BVMeSummaryPhotoTableCellView::paint(painter, rect, *model, hovered,
                                         pictures ? pictures->summaryPhoto(*model) : QImage());
  } else {
    BVMeSummaryTextTableCellView::paint(painter, rect, *model, hovered);
  }
}

Hit ReminderMessageTableView::hitTest(const QPoint& point, const QRect& tableRect, int* row) const {
  const int at = rowAt(point, tableRect);
  // Written even when the result is None, so the caller learns the row under the point although no
  // control was hit.
  if (row) *row = at;
  if (at < 0) return Hit::None;
  return hitRow(at, rowRect(at, tableRect), point);
}

// Binds with the same kind rule, hover state and rectangle width as paintRow, so a control that
// shows only on hover can be hit only on the hovered row.
Hit ReminderMessageTableView::hitRow(int row, const QRect& rect, const QPoint& point) const {
  const RowObject& object = dataArray_.at(static_cast<size_t>(row));
  const bool hovered = hoveredRow_ == row;
  const CellKind kind = cellKindFor(object, currentDataMode_);
  Hit hit = Hit::None;
  if (withBoundCell(kind, object, hovered, rect.width(), [&](auto& cell) { hit = cell.hitTest(rect, point); }))
    return hit;
  if (kind != CellKind::Summary) return Hit::None;
  const auto model = merows::messageOf(object);
  // Cleared first so that a hit on a summary photo or text does not keep the tile of an earlier
  // album hit.
  hitTile_ = -1;
  if (model->isAlbum) return BVMeSummaryAlbumTableCellView::hitTest(rect, point, *model, hovered, &hitTile_);
  if (!model->topImageKey.isEmpty()) return BVMeSummaryPhotoTableCellView::hitTest(rect, point, hovered);
  return BVMeSummaryTextTableCellView::hitTest(rect, point, hovered);
}

void ReminderMessageTableView::perform(Hit hit, int row, const QPoint& globalPos) {
  // A row that is no longer in the table is ignored.
  if (row < 0 || row >= numberOfRows()) return;
  // A copy, because a callback may lead to setupTableViewCell replacing dataArray_, which would
  // leave a reference dangling while the callback still uses it.
  const RowObject object = dataArray_.at(static_cast<size_t>(row));
  switch (hit) {
    case Hit::More: {
      // An album tile's control names its photo.
      const auto model = merows::messageOf(object);
      // An album never falls through to furtherActionByObject, even when no tile was hit. With
      // three medias, tiles 0 to 2 are reported, and -1 or 3 does nothing.
      if (currentDataMode_ == merows::kSummaryMode && model && model->isAlbum) {
        const int tile = hitTile_;
        if (tile >= 0 && tile < static_cast<int>(model->medias.size()) && onMoreButtonByObject)
          onMoreButtonByObject(object, model->medias.at(static_cast<size_t>(tile)));
        break;
      }
      if (furtherActionByObject) furtherActionByObject(object, globalPos);
      break;
    }
    case Hit::Expand: {
      // Passes on the whole text from the data rather than what fitted into the row, whose text
      // measure is capped. An empty text is not reported.
      QString text;
      if (const QVariantMap* record = merows::reminderOf(object))
        text = textOf(*record);
      else if (const auto model = merows::messageOf(object))
        text = model->topString;
      if (!text.isEmpty() && expandObjectText) expandObjectText(text);
      break;
    }
    case Hit::Open:
      if (openFilesByObject) openFilesByObject(object);
      break;
    case Hit::None:
    case Hit::RoomMore:
      break;
  }
}
