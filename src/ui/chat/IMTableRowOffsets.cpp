/*
 * Edits change only the heights and lower a dirty mark to the first changed row; the next lookup
 * that needs sums from there on rebuilds them from that mark. Row arguments are used unchecked, so
 * they must already be in range.
 */
#include "ui/chat/IMTableRowOffsets.h"

#include <algorithm>

namespace chatview {

namespace {

// Negative or non-finite heights would break the ordering the search needs.
double sane(double height) {
  // NaN fails both comparisons and so becomes 0 too.
  return height > 0.0 && height < 1e9 ? height : 0.0;
}

}  // namespace

void IMTableRowOffsets::reset(std::vector<double> heights) {
  heights_ = std::move(heights);
  for (double& h : heights_) h = sane(h);
  dirtyFrom_ = 0;
}

double IMTableRowOffsets::top(int row) const {
  if (dirtyFrom_ <= row) update();
  return offsets_[row];
}

void IMTableRowOffsets::setHeight(int row, double height) {
  heights_[row] = sane(height);
  dirtyFrom_ = std::min(dirtyFrom_, row);
}

void IMTableRowOffsets::insert(const std::vector<int>& rows, const std::vector<double>& heights) {
  if (rows.empty()) return;
  std::vector<double> merged;
  merged.reserve(heights_.size() + rows.size());
  size_t old = 0;
  size_t added = 0;
  const size_t total = heights_.size() + rows.size();
  for (size_t i = 0; i < total; ++i) {
    // Rows {0, 2} put into heights {a, b} give {new0, a, new1, b}.
    if (added < rows.size() && static_cast<size_t>(rows[added]) == i) {
      merged.push_back(sane(heights[added++]));
    } else {
      merged.push_back(heights_[old++]);
    }
  }
  heights_ = std::move(merged);
  dirtyFrom_ = std::min(dirtyFrom_, rows.front());
}

void IMTableRowOffsets::remove(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // Survivors slide down in place: removing {1, 3} from {a, b, c, d} leaves {a, c}.
  size_t out = static_cast<size_t>(rows.front());
  size_t next = 0;
  for (size_t i = out; i < heights_.size(); ++i) {
    if (next < rows.size() && static_cast<size_t>(rows[next]) == i) {
      ++next;
      continue;
    }
    heights_[out++] = heights_[i];
  }
  heights_.resize(out);
  dirtyFrom_ = std::min(dirtyFrom_, rows.front());
}

int IMTableRowOffsets::rowAt(double y) const {
  if (y < 0.0 || heights_.empty()) return -1;
  update();
  // The last row whose top is at or above y, then past rows of zero height.
  const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), y);
  // Heights {10, 0, 20} have offsets {0, 10, 10, 30}: y = 10 gives row 2, skipping the empty row
  // 1, and y = 30 gives 3, the count, hence -1.
  const int row = static_cast<int>(it - offsets_.begin()) - 1;
  if (row >= count()) return -1;
  return row;
}

void IMTableRowOffsets::update() const {
  const int n = count();
  offsets_.resize(n + 1);
  if (dirtyFrom_ > n) return;
  int from = std::max(0, dirtyFrom_);
  if (from == 0) offsets_[0] = 0.0;
  for (int i = from; i < n; ++i) offsets_[i + 1] = offsets_[i] + heights_[i];
  // Past the largest row top() takes, so lookups skip the rebuild until an edit lowers it.
  dirtyFrom_ = n + 1;
}

}  // namespace chatview
