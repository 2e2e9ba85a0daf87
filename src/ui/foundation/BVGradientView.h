#pragma once
// A plain view on a layer that paints a linear gradient.
#include <QList>
#include <QWidget>
#include <optional>

#include "ui/foundation/ViewLayer.h"

class BVGradientView : public QWidget {
  Q_OBJECT

 public:
  explicit BVGradientView(QWidget* parent = nullptr);
  ~BVGradientView() override;

  // Gradient colours, first to last; std::nullopt or an empty list draws no gradient.
  // Only stores: call redrawView() afterwards.
  const std::optional<QList<QColor>>& colorArray() const { return colorArray_; }
  void setColorArray(const std::optional<QList<QColor>>& colors) { colorArray_ = colors; }

  // The axis ends as fractions of the width and height; heights count up from the bottom edge.
  double startWidthRatio() const { return startWidthRatio_; }
  void setStartWidthRatio(double ratio) { startWidthRatio_ = ratio; }
  double startHeightRatio() const { return startHeightRatio_; }
  void setStartHeightRatio(double ratio) { startHeightRatio_ = ratio; }
  double widthRatio() const { return widthRatio_; }
  void setWidthRatio(double ratio) { widthRatio_ = ratio; }
  double heightRatio() const { return heightRatio_; }
  void setHeightRatio(double ratio) { heightRatio_ = ratio; }
  // Fill the whole frame with the last colour first.
  bool fillAllColor() const { return fillAllColor_; }
  void setFillAllColor(bool fill) { fillAllColor_ = fill; }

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
  double startWidthRatio_ = 0;
  double startHeightRatio_ = 1;
  double widthRatio_ = 1;
  double heightRatio_ = 0.76;
  bool fillAllColor_ = true;
  foundation::ViewLayer layer_;
};
