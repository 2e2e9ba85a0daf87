#pragma once
// A button of the newer call window's tool bars: its picture above its title, the title
// centred and wrapped to at most two lines (elided beyond), so that long translations stay
// inside the button.
#include "ui/foundation/CursorButton.h"

class BVCallToolButton : public CursorButton {
  Q_OBJECT

 public:
  static constexpr int kImageSide = 56;
  static constexpr int kTitleSpacing = 6;

  explicit BVCallToolButton(QWidget* parent = nullptr);
  // The title's lines as laid out at the button's width (read by tests).
  QStringList titleLines() const;

 protected:
  void drawRect(QPainter& painter) override;
};
