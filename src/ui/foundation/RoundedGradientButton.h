#pragma once
// A cursor button whose gradient is cut to the layer's rounded corners as well, the way a rounded
// layer that clips its content shows it.
#include "ui/foundation/CursorButton.h"

class RoundedGradientButton : public CursorButton {
  Q_OBJECT

 public:
  using CursorButton::CursorButton;
  ~RoundedGradientButton() override;

 protected:
  void drawRect(QPainter& painter) override;
};
