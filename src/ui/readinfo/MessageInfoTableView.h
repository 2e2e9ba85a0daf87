#pragma once
// The read-info panel's list: cells only for the rows on screen, taken from a pool by reuse
// identifier and given back (prepareForReuse) when they scroll away or the list reloads.
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <functional>

class MessageInfoCellView;
class MessageInfoTableView;

class MessageInfoTableDataSource {
 public:
  virtual ~MessageInfoTableDataSource() = default;
  virtual int numberOfRowsInTableView(MessageInfoTableView& tableView) = 0;
  // The row's cell, from makeViewWithIdentifier, filled for the row.
  virtual MessageInfoCellView* tableView(MessageInfoTableView& tableView, int row) = 0;
  virtual int tableViewHeightOfRow(MessageInfoTableView& tableView, int row) = 0;
};

class MessageInfoTableView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit MessageInfoTableView(QWidget* parent = nullptr);
  ~MessageInfoTableView() override;

  void setDataSource(MessageInfoTableDataSource* dataSource) { dataSource_ = dataSource; }
  void registerNib(const QString& identifier, std::function<MessageInfoCellView*()> make);
  // A spare cell of the identifier, or a new one; null for an identifier never registered.
  MessageInfoCellView* makeViewWithIdentifier(const QString& identifier);
  void reloadData();

  int numberOfRows() const { return rowTops_.isEmpty() ? 0 : static_cast<int>(rowTops_.size()) - 1; }
  // The cell showing the row; null while the row is off screen.
  MessageInfoCellView* viewAtRow(int row) const { return visible_.value(row); }
  // The rows with a cell, in order.
  QList<int> visibleRows() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void layoutRows();
  void recycle(int row);

  MessageInfoTableDataSource* dataSource_ = nullptr;
  QHash<QString, std::function<MessageInfoCellView*()>> factories_;
  QList<MessageInfoCellView*> spare_;
  QHash<int, MessageInfoCellView*> visible_;
  QList<int> rowTops_;  // running tops; the last entry is the total height
};
