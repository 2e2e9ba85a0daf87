#pragma once
// The bare side of the board benchmark: one QWidget that paints the same lists and cards as the
// board view (a rounded panel per list with its shadow line, its title, count icon and count and
// more icon, a rounded card per card with its wrapped title, the footer's add-card icon and text
// over the cards) with QPainter alone, scrolled by a horizontal offset and one vertical offset per
// list. Only what intersects the widget is drawn; card heights are measured on first use.
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace kanbanbench {

struct BareList {
  QString title;
  QStringList cards;
  std::vector<int> heights;  // measured on first use
  int offset = 0;
  int contentHeight = 0;
};

class BareBoard : public QWidget {
 public:
  static constexpr int kWidth = 315;
  static constexpr int kSpacing = 16;
  static constexpr int kInset = 16;

  explicit BareBoard(std::vector<BareList> lists);

  int contentWidth() const;
  int horizontal() const { return horizontal_; }
  void setHorizontal(int offset) { horizontal_ = offset; }
  // Scrolls every list on screen down by `step`, within its content; answers whether one moved.
  bool scrollVisibleLists(int step);
  void resetVertical();
  // Forgets the measured heights, so that the next paint measures the lists it shows.
  void forgetHeights();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void measure(BareList& list);
  std::vector<BareList> lists_;
  int horizontal_ = 0;
  QFont titleFont_;
  QFont countFont_;
  QFont cardFont_;
  QPixmap moreIcon_;
  QPixmap countIcon_;
  QPixmap addIcon_;
  QString addText_;
};

}  // namespace kanbanbench
