#pragma once
// A plain view on a layer that paints a linear gradient.
#include <QList>
#include <QWidget>
#include <optional>

#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/ViewLayer.h"

// The gradient's axis (GradientAxis) is stored only: call redrawView() after changing it.
class BVGradientView : public QWidget, public foundation::GradientAxis {
  Q_OBJECT

 public:
  explicit BVGradientView(QWidget* parent = nullptr);
  ~BVGradientView() override;

  // Gradient colours, first to last; std::nullopt or an empty list draws no gradient.
  // Only stores: call redrawView() afterwards.
  const std::optional<QList<QColor>>& colorArray() const { return colorArray_; }
  void setColorArray(const std::optional<QList<QColor>>& colors) { colorArray_ = colors; }

  void setupView();
  void redrawView();

  const foundation::ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color);
  // Rounds the layer's corners; the gradient is cut to them as well.
  void setLayerCornerRadius(qreal radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QList<QColor>> colorArray_;
  foundation::ViewLayer layer_;
};
