// The message list's rows: reloads, rows inserted, removed and changed in place, and the rows
// still at their estimated height measured as they come near.
#include <QScrollBar>
#include <algorithm>

#include "ui/chat/IMTableView.h"

namespace {

std::vector<int> sortedUnique(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Sorted, distinct positions of a numbering of `count` rows.
std::vector<int> rowsWithin(const std::vector<int>& rows, int count) {
  std::vector<int> sorted = sortedUnique(rows);
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [count](int r) { return r < 0 || r >= count; }),
               sorted.end());
  return sorted;
}

}  // namespace

double IMTableView::askHeight(int row) {
  ++asks_.heights;
  return dataSource_->tableViewHeightOfRow(this, row);
}

void IMTableView::reloadData() {
  const int oldY = scrollY();
  const int oldCount = rows_.count();
  const bool wasAtEnd = oldCount > 0 && isAtBottom();
  for (const auto& [row, cell] : realised_) recycle(cell);
  realised_.clear();
  const int count = dataSource_ ? std::max(0, dataSource_->numberOfRowsInTableView(this)) : 0;
  std::vector<double> heights(count);
  for (int row = 0; row < count; ++row) heights[row] = askHeight(row);
  rows_.reset(std::move(heights));
  estimated_.assign(static_cast<size_t>(count), false);
  estimatedCount_ = 0;
  // The same rows measured again (a sent picture's or file's record changed, its thumbnail was
  // read): a list resting at its end stays there, where it used to keep the old top and push the
  // grown newest row under the foot. Other rows (a jump, a page) are placed by their caller.
  restoreAnchor({}, wasAtEnd && count == oldCount);
  layoutCells();
  viewport()->update();
  afterScroll(oldY);
}

void IMTableView::reloadDataForRowIndexes(const std::vector<int>& rows) {
  bool any = false;
  for (const int row : sortedUnique(rows)) {
    const auto it = realised_.find(row);
    if (it == realised_.end()) continue;
    recycle(it->second);
    realised_.erase(it);
    bindRow(row);
    viewport()->update(rowRectInViewport(row).toAlignedRect());
    any = true;
  }
  if (any) trimPools();
}

void IMTableView::noteHeightOfRowsWithIndexesChanged(const std::vector<int>& rows) {
  if (!dataSource_) return;
  const Anchor before = anchor();
  // Also a list shorter than the view: a newest row growing past the view's foot stays whole.
  const bool atBottom = rows_.count() > 0 && isAtBottom();
  const int oldY = scrollY();
  bool changed = false;
  for (const int row : rowsWithin(rows, rows_.count())) {
    if (remeasure(row)) changed = true;
  }
  if (!changed) return;
  settle(before, atBottom, oldY);
}

void IMTableView::insertRowsAtIndexes(const std::vector<int>& rows) {
  if (!dataSource_) return;
  // Positions past the end of the new numbering cannot be rows.
  const std::vector<int> sorted = rowsWithin(rows, rows_.count() + static_cast<int>(sortedUnique(rows).size()));
  if (sorted.empty()) return;
  if (dataSource_->numberOfRowsInTableView(this) != rows_.count() + static_cast<int>(sorted.size())) {
    // The data source and the list disagree: start again from the data source.
    reloadData();
    return;
  }
  Anchor before = anchor();
  const int oldY = scrollY();
  putIn(sorted, before);
  settle(before, false, oldY);
}

void IMTableView::removeRowsAtIndexes(const std::vector<int>& rows) {
  const std::vector<int> sorted = rowsWithin(rows, rows_.count());
  if (sorted.empty()) return;
  if (dataSource_ && dataSource_->numberOfRowsInTableView(this) != rows_.count() - static_cast<int>(sorted.size())) {
    reloadData();
    return;
  }
  Anchor before = anchor();
  const int oldY = scrollY();
  takeOut(sorted, before);
  settle(before, false, oldY);
}

void IMTableView::changeRows(const IMTableRowChanges& changes) {
  if (!dataSource_) return;
  const std::vector<int> removed = rowsWithin(changes.removed, rows_.count());
  const int kept = rows_.count() - static_cast<int>(removed.size());
  const std::vector<int> inserted =
      rowsWithin(changes.inserted, kept + static_cast<int>(sortedUnique(changes.inserted).size()));
  if (dataSource_->numberOfRowsInTableView(this) != kept + static_cast<int>(inserted.size())) {
    reloadData();
    return;
  }
  const bool atEnd = rows_.count() > 0 && isAtBottom();
  Anchor before = anchor();
  const int oldY = scrollY();
  takeOut(removed, before);
  putIn(inserted, before);
  for (const int row : rowsWithin(changes.changed, rows_.count())) {
    if (std::binary_search(inserted.begin(), inserted.end(), row)) continue;
    remeasure(row);
    // Bound again by the layout below when on screen.
    if (const auto it = realised_.find(row); it != realised_.end()) {
      recycle(it->second);
      realised_.erase(it);
    }
  }
  settle(before, atEnd, oldY);
}

bool IMTableView::remeasure(int row) {
  if (estimated_[row]) {
    estimated_[row] = false;
    --estimatedCount_;
  }
  const double height = askHeight(row);
  if (height == rows_.height(row)) return false;
  rows_.setHeight(row, height);
  return true;
}

void IMTableView::putIn(const std::vector<int>& sorted, Anchor& anchor) {
  if (sorted.empty()) return;
  std::vector<double> heights;
  std::vector<bool> estimates;
  heights.reserve(sorted.size());
  for (const int row : sorted) {
    const std::optional<double> estimate = dataSource_->tableViewEstimatedHeightOfRow(this, row);
    heights.push_back(estimate ? *estimate : askHeight(row));
    estimates.push_back(estimate.has_value());
    if (estimate) ++estimatedCount_;
  }
  rows_.insert(sorted, heights);
  // Ascending in the new numbering, so each lands where the rows before it already stand.
  for (size_t i = 0; i < sorted.size(); ++i) {
    const size_t at = std::min(static_cast<size_t>(sorted[i]), estimated_.size());
    estimated_.insert(estimated_.begin() + static_cast<std::ptrdiff_t>(at), estimates[i]);
  }

  // The realised rows move down by the inserted rows at or above them; so does the anchor.
  auto shifted = [&sorted](int old) {
    int row = old;
    for (const int inserted : sorted) {
      if (inserted <= row)
        ++row;
      else
        break;
    }
    return row;
  };
  std::map<int, IMTableCellView*> moved;
  for (const auto& [row, cell] : realised_) moved.emplace(shifted(row), cell);
  realised_ = std::move(moved);
  if (anchor.row >= 0) anchor.row = shifted(anchor.row);
}

void IMTableView::takeOut(const std::vector<int>& sorted, Anchor& anchor) {
  if (sorted.empty()) return;
  rows_.remove(sorted);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    if (static_cast<size_t>(*it) >= estimated_.size()) continue;
    if (estimated_[*it]) --estimatedCount_;
    estimated_.erase(estimated_.begin() + *it);
  }

  // Rows that stay move up by the removed rows above them; a removed anchor row gives way to
  // the row that takes its place.
  auto removedAbove = [&sorted](int old) {
    return static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), old) - sorted.begin());
  };
  auto isRemoved = [&sorted](int old) { return std::binary_search(sorted.begin(), sorted.end(), old); };
  std::map<int, IMTableCellView*> kept;
  for (const auto& [row, cell] : realised_) {
    if (isRemoved(row)) {
      recycle(cell);
    } else {
      kept.emplace(row - removedAbove(row), cell);
    }
  }
  realised_ = std::move(kept);
  if (anchor.row >= 0) {
    if (isRemoved(anchor.row)) anchor.offset = 0.0;
    anchor.row -= removedAbove(anchor.row);
    if (anchor.row >= rows_.count()) anchor.row = -1;
  }
}

void IMTableView::settle(const Anchor& anchor, bool atEnd, int oldY) {
  restoreAnchor(anchor, atEnd);
  layoutCells();
  viewport()->update();
  afterScroll(oldY);
}

// ---- Estimated heights ---------------------------------------------------------------------

void IMTableView::measureEstimated(int row) {
  estimated_[row] = false;
  --estimatedCount_;
  rows_.setHeight(row, askHeight(row));
}

bool IMTableView::measureEstimatedNear() {
  if (estimatedCount_ <= 0 || !dataSource_) return false;
  bool changed = false;
  const bool atBottom = restsAtBottom();
  // Each pass measures what the estimates put near; measured rows may bring others near.
  for (int pass = 0; pass < 8; ++pass) {
    const QRectF visible = visibleRect();
    const double margin = visible.height();
    const IMTableRowRange near = rowsInRect(visible.adjusted(0.0, -margin, 0.0, margin));
    Anchor keep;
    const IMTableRowRange shown = rowsInRect(visible);
    for (int row = shown.location; row < shown.location + shown.length; ++row) {
      if (!estimated_[row]) {
        keep = {row, scrollY() - rows_.top(row)};
        break;
      }
    }
    if (keep.row < 0) keep = anchor();
    bool any = false;
    for (int row = near.location; row < near.location + near.length; ++row) {
      if (!estimated_[row]) continue;
      measureEstimated(row);
      any = true;
    }
    if (!any) break;
    changed = true;
    restoreAnchor(keep, atBottom);
  }
  return changed;
}

void IMTableView::measureAllEstimated() {
  if (estimatedCount_ <= 0 || !dataSource_) return;
  const Anchor keep = anchor();
  const bool atBottom = restsAtBottom();
  for (int row = 0; row < rows_.count() && estimatedCount_ > 0; ++row) {
    if (estimated_[row]) measureEstimated(row);
  }
  restoreAnchor(keep, atBottom);
  layoutCells();
  viewport()->update();
}
