#pragma once
// A list whose rows its delegate paints from the owner's data: the model only counts the rows
// (and may answer data such as tool tips), the list keeps no selection of its own, tracks the
// hover, scrolls by pixel and takes presses and double clicks, so that only a release acts.
// GUI thread only.
#include <QListView>
#include <QVariant>
#include <functional>

class PaintedListView : public QListView {
  Q_OBJECT

 public:
  using RowCount = std::function<int()>;
  using RowData = std::function<QVariant(const QModelIndex& index, int role)>;

  explicit PaintedListView(QWidget* parent = nullptr);
  ~PaintedListView() override;

  // Lays the rows out anew and repaints.
  void reloadData();
  int numberOfRowsShown() const;
  QRect rowRect(int row) const;

 protected:
  // Called once by the subclass's constructor, when what `count` reads exists.
  void setUpRows(RowCount count, RowData data = {});
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  class Model;
  Model* model_ = nullptr;
};
