#pragma once
// A plain view on a layer: a background colour, rounded corners and a border painted beneath its
// children (the boxes and button frames of small dialogs).
#include <QWidget>

#include "ui/foundation/ViewLayer.h"

namespace foundation {

class LayerView : public QWidget {
  Q_OBJECT

 public:
  explicit LayerView(QWidget* parent = nullptr);
  ~LayerView() override;

  // The setters repaint.
  const ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color);
  void setLayerCornerRadius(qreal radius);
  void setLayerBorderWidth(qreal width);
  void setLayerBorderColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ViewLayer layer_;
};

}  // namespace foundation
