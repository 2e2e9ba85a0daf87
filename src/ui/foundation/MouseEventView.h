#pragma once
// A clickable light-grey tile with hover and press colours that reports clicks through its
// userClick signal (the add-contact entry of the global search).
#include <QWidget>

#include "ui/foundation/ViewLayer.h"

class QLabel;

class MouseEventView : public QWidget {
  Q_OBJECT

 public:
  // The cursor is QWidget's cursor()/setCursor(); with none set the parent's shows.
  explicit MouseEventView(QWidget* parent = nullptr);
  ~MouseEventView() override;

  // The set-up the tile gets when it is made from an interface file: views that stand for one
  // call it right after making the tile. Adds an empty image view over the bounds, the
  // pointing-hand cursor and the "f1f1f1" background.
  void awakeFromNib();

  const foundation::ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color);

 Q_SIGNALS:
  // The delegate (MouseEventViewDelegate): a press and release inside the tile.
  void userClick(MouseEventView* view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  foundation::ViewLayer layer_;
  QLabel* imageView_ = nullptr;
};
