#pragma once
// The translucent white mask of a disabled DisableStyleView. An ordinary view over the content:
// clicks over it reach the mask (and go on up the parents), never the controls beneath; it shows
// the "not allowed" cursor.
#include <QWidget>

#include "ui/foundation/ViewLayer.h"

class DisableMaskView : public QWidget {
  Q_OBJECT

 public:
  explicit DisableMaskView(QWidget* parent = nullptr);
  ~DisableMaskView() override;

  const foundation::ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  foundation::ViewLayer layer_;
};
