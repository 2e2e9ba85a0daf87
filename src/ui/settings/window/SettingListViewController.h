#pragma once
// The fixed list of setting pages on the left of the settings window: ten rows, 60 points
// high, each mapped to a page index that the delegate is told when the row is chosen. The
// chosen row's arrow reads "top", every other "down". GUI thread.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class SettingItemTableRowView;

// One entry of the list.
struct SettingItem {
  QString title;
  bool isSub = false;
  bool haveArrow = false;
};

class SettingListViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SettingListViewController(QWidget* parent = nullptr);
  ~SettingListViewController() override;

  // The ten entries, in order (titles looked up now).
  static QList<SettingItem> createDefaultItems();
  // The page index of a row (0-based), -1 for no row.
  static int pageIndexForRow(int row);

  const QList<SettingItem>& items() const { return items_; }
  QList<SettingItemTableRowView*> rowViews() const;
  int lastSelectedRow() const { return lastSelectedRow_; }

  // A row chosen: rows redrawn, then the page index sent (the table's selection change).
  void tableViewSelectionDidChange(int row);
  // Sends the page index of the last selected row; none for no selection.
  void itemSelect();

  // SettingListViewControllerDelegate
  std::function<void(int pageIndex)> delegate;

 private:
  void reloadData();

  QList<SettingItem> items_;
  int lastSelectedRow_ = -1;
  QVBoxLayout* list_ = nullptr;
};
