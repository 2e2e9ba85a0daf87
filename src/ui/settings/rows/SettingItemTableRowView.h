#pragma once
// The row behind a settings-list cell: it tints itself while expanded, while the pointer is
// over it or while it stands for the chosen entry, and reports a click on itself or its cell.
// GUI thread.
#include <QWidget>
#include <functional>

class SettingItemCellView;

class SettingItemTableRowView : public QWidget {
  Q_OBJECT

 public:
  explicit SettingItemTableRowView(QWidget* parent = nullptr);

  // 0 a sub-entry, 1 otherwise; kept for the list, not used in drawing.
  int type() const { return type_; }
  void setType(int type) { type_ = type; }
  bool isExpand() const { return isExpand_; }
  void setIsExpand(bool expand);
  bool mouseInside() const { return mouseInside_; }
  void setMouseInside(bool inside);
  bool isSelecting() const { return isSelecting_; }
  void setIsSelecting(bool selecting);
  // The table's own selection highlight; drawn under the background tint.
  bool isSelected() const { return isSelected_; }
  void setSelected(bool selected);

  // The colour drawn over the row's background now, invalid when none.
  QColor tintColor() const;

  // The cell the row holds, filling it (owned by the row).
  void setCell(SettingItemCellView* cell);
  SettingItemCellView* cell() const { return cell_; }

  std::function<void()> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int type_ = 1;
  bool isExpand_ = false;
  bool mouseInside_ = false;
  bool isSelecting_ = false;
  bool isSelected_ = false;
  SettingItemCellView* cell_ = nullptr;
};
