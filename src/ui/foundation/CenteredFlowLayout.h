#pragma once
// A flow layout that spreads its items over evenly spaced columns: every row uses the same
// columns, and a short row (fewer items than columns) is centred with equal gaps before,
// between and after the items. Rows are made as a plain flow layout makes them; only the
// horizontal positions change. Items are expected to share one width (the first item's).
//
// The layout's contents margins are the section insets (zero at creation).
#include <QLayout>
#include <QList>
#include <QRectF>

class CenteredFlowLayout : public QLayout {
  Q_OBJECT

 public:
  struct LayoutAttributes {
    int item = 0;  // index of the item in the layout
    QRectF frame;
  };

  explicit CenteredFlowLayout(QWidget* parent = nullptr);
  ~CenteredFlowLayout() override;

  // The values of the last prepareLayout() with items; all zero at creation.
  quint64 itemCount() const { return itemCount_; }
  double itemWidth() const { return itemWidth_; }
  quint64 nColumns() const { return nColumns_; }
  double gridSpacing() const { return gridSpacing_; }

  // The plain flow's gaps between items of a row and between rows (10 each at creation).
  double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  double minimumLineSpacing() const { return minimumLineSpacing_; }
  void setMinimumLineSpacing(double spacing);

  // Works out the columns for the current geometry. Without items the previous values stay.
  void prepareLayout();
  // The item's column: item modulo nColumns (0 while no columns are known).
  quint64 columnForIndexPath(int item) const;
  // The plain flow's frames of the items meeting the rectangle, moved to their columns once
  // prepareLayout() has found any; unchanged before that.
  QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const;
  // Always true: every resize lays the items out again.
  bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

  // QLayout
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The plain flow: items left to right from the left inset, a new row when the next item would
  // pass the right inset, rows minimumLineSpacing apart.
  QList<LayoutAttributes> flowLayoutAttributes(const QRectF& bounds) const;
  QList<LayoutAttributes> centred(QList<LayoutAttributes> attributes) const;
  QSizeF itemSize(int index) const;

  QList<QLayoutItem*> items_;
  quint64 itemCount_ = 0;
  double itemWidth_ = 0;
  quint64 nColumns_ = 0;
  double gridSpacing_ = 0;
  double minimumInteritemSpacing_ = 10;
  double minimumLineSpacing_ = 10;
};
