#pragma once
// The background of one chooser row: the row's background colour and, while the pointer is over
// the row, a light grey wash over the whole row. No selection highlight is drawn; whether the
// row's entry is chosen is kept for the list but does not change the drawing. The list sets
// `mouseInside` from the hover it tracks (enter and leave) and repaints the row when it changes.
#include <QColor>
#include <QRect>

#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/Palette.h"

class QPainter;

class ContactChooseTableRowView {
 public:
  // Black at alpha 0x0D.
  static constexpr const char* kHoverColor = DNMR_HEX_INK_HOVER;

  void setContactIsSelected(bool selected) { contactIsSelected_ = selected; }
  bool contactIsSelected() const { return contactIsSelected_; }
  // True when the value changed (the row needs a repaint).
  bool setMouseInside(bool inside);
  bool mouseInside() const { return mouseInside_; }

  QColor backgroundColor = Qt::transparent;

  void drawBackground(QPainter* painter, const QRect& rect) const;

 private:
  bool contactIsSelected_ = false;
  bool mouseInside_ = false;
};
