#pragma once
// The likes window's list: one painted contact row (ContactTableCellView over a
// ContactNSTableRowView background) per liker, 64 high, with hover and a single selection that
// the list keeps. A click chooses its row; choosing the chosen row again changes nothing.
// GUI thread only.
#include <QList>
#include <functional>

#include "core/rooms/Contact.h"
#include "ui/foundation/PaintedListView.h"

class BVPostLikeTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit BVPostLikeTableView(QWidget* parent = nullptr);
  ~BVPostLikeTableView() override;

  // Set by the owner before the first reload: the rows shown.
  std::function<QList<ContactPtr>()> likeUsers;
  // The selection changed to `row` (-1: none).
  std::function<void(int row)> selectionDidChange;

  int selectedRow() const { return selectedRow_; }
  // Chooses the row (-1: none); tells selectionDidChange only when the choice changes.
  void selectRow(int row);
  // Reloads the rows; a reload forgets the selection without telling.
  void reloadRows();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
  int selectedRow_ = -1;
};
