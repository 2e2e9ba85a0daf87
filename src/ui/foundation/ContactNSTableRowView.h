#pragma once
// The row background that the contact list and most other lists give every row: a flat colour by
// the row's state (highlighted, header, ordinary), a hover wash and a flat selection colour. A
// plain object: a list's item delegate makes one for each row it paints and sets what it needs;
// hover comes from the list (enter and leave of a row), which repaints the row when it changes.
#include <QColor>
#include <QRect>
#include <functional>

#include "ui/foundation/Palette.h"

class QPainter;

class ContactNSTableRowView {
 public:
  static constexpr const char* kHighlightColor = DNMR_HEX_ROW_HIGHLIGHT;
  static constexpr const char* kRowColor = DNMR_HEX_WINDOW_BACKGROUND;
  static constexpr const char* kHoverColor = DNMR_HEX_SOFT_FILL;
  static constexpr const char* kSelectionColor = DNMR_HEX_SELECTED_BACKGROUND;

  // Set for the rows of a list's new-contacts section and for groups marked for highlighting.
  bool highlight = false;
  bool isHeader = false;
  // Kept for the list's use; the drawing does not read them.
  bool isFavorite = false;
  bool isSelected = false;
  QColor customHoverColor;
  // Background of an ordinary row instead of the default (invalid: the default).
  QColor customBgColor;
  // Clear unless a list changes it.
  QColor backgroundColor = Qt::transparent;
  // Told each time mouseInside changes, with the new value.
  std::function<void(bool)> mouseInChanged;

  bool mouseInside() const { return mouseInside_; }
  // Does nothing when unchanged; else stores it, asks for a repaint and tells mouseInChanged.
  void setMouseInside(bool inside);
  // The pointer entered or left the row.
  void mouseEntered() { setMouseInside(true); }
  void mouseExited() { setMouseInside(false); }
  // Asked when the row needs painting again (the list repaints the row).
  std::function<void()> needsDisplay;

  void drawBackgroundInRect(QPainter* painter, const QRect& rect) const;
  // Nothing when the list shows no selection (selectionHighlightStyleNone).
  void drawSelectionInRect(QPainter* painter, const QRect& rect, bool selectionHighlightStyleNone = false) const;

 private:
  bool mouseInside_ = false;
};
