#pragma once
// The member picker of the tag creation window: section headers (title and fold arrow, 30 high,
// on the header row background) and entry rows (tag, group or contact with its avatar, name and
// check box, 64 high, on the chooser's row background with its hover wash). The rows are painted;
// a click reports the row and never leaves a selection behind. GUI thread only.
#include <functional>

#include "core/tags/CreateTagPicker.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/foundation/PaintedListView.h"

namespace grouprows {
class GroupTableHeadView;
}

class TagPickerList : public PaintedListView {
  Q_OBJECT

 public:
  static constexpr int kEntryHeight = ContactChooseCellView::kRowHeight;
  static constexpr int kHeaderHeight = 30;

  explicit TagPickerList(QWidget* parent = nullptr);
  ~TagPickerList() override;

  // Set by the owner before the first reload.
  std::function<QList<tags::PickerEntry>()> shownEntries;
  std::function<bool(const tags::PickerEntry&)> isChosen;
  std::function<QString(const tags::PickerSection&)> sectionTitle;
  // A row (or its check box) was clicked.
  std::function<void(int row)> rowClicked;

  bool isHeaderRow(int row) const;
  // The entry row's cell as it is painted (false for a header or a row out of range).
  bool bindCell(ContactChooseCellView& cell, int row) const;
  // The header row's view as it is painted (false for an entry row).
  bool bindHeader(grouprows::GroupTableHeadView& header, int row) const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
};
