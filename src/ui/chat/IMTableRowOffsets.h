#pragma once
// The heights of a message list's rows and their running offsets. Offsets are brought up to date
// lazily from the first row that changed, so a batch of edits costs one pass, and finding the row
// at a position is a binary search.
#include <vector>

namespace chatview {

class IMTableRowOffsets {
 public:
  void reset(std::vector<double> heights);
  int count() const { return static_cast<int>(heights_.size()); }
  double height(int row) const { return heights_[row]; }
  // The top of `row`, for 0 <= row <= count(); top(count()) is the total height.
  double top(int row) const;
  double total() const { return top(count()); }

  void setHeight(int row, double height);
  // `rows`: sorted, distinct positions in the new numbering, each below count() + rows.size();
  // heights[i] goes to rows[i]. The rows that were there move down.
  void insert(const std::vector<int>& rows, const std::vector<double>& heights);
  // `rows`: sorted, distinct positions below count().
  void remove(const std::vector<int>& rows);

  // The row whose span [top, top + height) holds y; -1 above the first row or at and past the
  // total. Rows of zero height hold no position.
  int rowAt(double y) const;

 private:
  void update() const;

  std::vector<double> heights_;
  mutable std::vector<double> offsets_{0.0};
  mutable int dirtyFrom_ = 0;
};

}  // namespace chatview
