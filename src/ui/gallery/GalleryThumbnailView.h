#pragma once
// The gallery's painted thumbnails: the strip under the picture (one row of 60-point cells, the
// current one ringed and the others dimmed) or the grid page (126-point cells in rows). Cells ask
// the owner for their picture only when painted; the owner repaints when a late picture lands.
// GUI thread only.
#include <QImage>
#include <functional>

#include "ui/foundation/PaintedListView.h"

class GalleryThumbnailView : public PaintedListView {
  Q_OBJECT

 public:
  enum class Mode { Strip, Grid };
  struct Cell {
    QImage picture;  // null: not there yet
    bool video = false;
    bool expired = false;
  };

  explicit GalleryThumbnailView(Mode mode, QWidget* parent = nullptr);
  ~GalleryThumbnailView() override;

  Mode mode() const { return mode_; }
  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  std::function<Cell(int row)> cellAt;
  // The strip's current cell (-1: none).
  void setCurrentRow(int row);
  int currentRow() const { return current_; }
  // Brings the cell into the middle of the strip.
  void scrollToRow(int row);

 Q_SIGNALS:
  void cellClicked(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
  Mode mode_;
  int current_ = -1;
};
