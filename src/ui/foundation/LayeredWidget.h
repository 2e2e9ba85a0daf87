#pragma once
// A widget of some Qt kind drawn on a ViewLayer (background, rounded corners, border): the one
// place the layer's setters live, each of which redraws the widget.
#include <QColor>

#include "ui/foundation/ViewLayer.h"

namespace foundation {

template <class Base>
class LayeredWidget : public Base {
 public:
  using Base::Base;

  const ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color) { setAndRedraw(layer_.backgroundColor, color); }
  void setLayerCornerRadius(qreal radius) { setAndRedraw(layer_.cornerRadius, radius); }
  void setLayerBorderWidth(qreal width) { setAndRedraw(layer_.borderWidth, width); }
  void setLayerBorderColor(const QColor& color) { setAndRedraw(layer_.borderColor, color); }

 protected:
  ViewLayer layer_;

 private:
  template <class T>
  void setAndRedraw(T& field, const T& value) {
    field = value;
    this->update();
  }
};

}  // namespace foundation
