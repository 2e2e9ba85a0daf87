#pragma once
// A table view that reports left and right clicks on rows, after its own selection handling.
// Each press reports once, so a double click reports the row twice. Clicks outside every row
// (such as the empty area below the last one) report nothing.
#include <QTableView>

class DNMRTableView : public QTableView {
  Q_OBJECT

 public:
  explicit DNMRTableView(QWidget* parent = nullptr);
  ~DNMRTableView() override;

 Q_SIGNALS:
  void tableViewDidClickedRow(DNMRTableView* tableView, int row);
  void tableViewDidRightClickedRow(DNMRTableView* tableView, int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The row under the press, the view's own handling, then the report.
  template <typename Handle>
  void pressed(QMouseEvent* event, Handle handle);

  // The view's double-click handling may run its press handling for the same press.
  bool inDoubleClick_ = false;
};
