#pragma once
// A small pick list: one bordered row per choice with an icon and a title. Choosing a row sends
// its index; the owner closes the host window and acts on the choice. The owner sets the arrays
// (again before each showing) and connects menuSelectedIndexWithIndex().
#include <QStandardItemModel>
#include <QStringList>
#include <QWidget>

class BVSelectMenuTableViewCell;
class QListView;

class BVSelectMenuViewController : public QWidget {
  Q_OBJECT

 public:
  // Every row is this high, whatever its title.
  static constexpr int kRowHeight = 64;
  // Space between rows across and down, half of it on each side of a row.
  static constexpr int kIntercellSpacingAcross = 16;
  static constexpr int kIntercellSpacingDown = 8;

  explicit BVSelectMenuViewController(QWidget* parent = nullptr);
  ~BVSelectMenuViewController() override;

  QListView* tableView() const { return tableView_; }

  // Parallel arrays: entry i of each describes row i; titleArray gives the number of rows.
  // Setting either reloads the list (and clears its selection).
  QStringList iconArray() const { return iconArray_; }
  void setIconArray(const QStringList& icons);
  QStringList titleArray() const { return titleArray_; }
  void setTitleArray(const QStringList& titles);

  int numberOfRowsInTableView() const { return static_cast<int>(titleArray_.size()); }
  // The row's height (kRowHeight for every row).
  int heightOfRow(int row) const;
  // The row's view (null for a row the list does not have).
  BVSelectMenuTableViewCell* cellAtRow(int row) const;

 Q_SIGNALS:
  // The delegate operation (BVSelectMenuViewControllerDelegate): the chosen row.
  void menuSelectedIndexWithIndex(qint64 index);

 private:
  void setupUi();
  void reloadData();
  // Builds row i: title i and, when iconArray has entry i, its named image.
  BVSelectMenuTableViewCell* viewForTableColumn(int row);
  void tableViewSelectionDidChange();

  QListView* tableView_ = nullptr;
  QStandardItemModel model_;
  QStringList iconArray_;
  QStringList titleArray_;
};
