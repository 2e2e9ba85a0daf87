#pragma once
// A plain view on a layer: a background colour, rounded corners and a border painted beneath its
// children (the boxes and button frames of small dialogs).
#include <QWidget>

#include "ui/foundation/LayeredWidget.h"

namespace foundation {

class LayerView : public LayeredWidget<QWidget> {
  Q_OBJECT

 public:
  explicit LayerView(QWidget* parent = nullptr);
  ~LayerView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace foundation
