#pragma once
// The painted click-reporting parts of message cells, reused by other lists: the picture view
// (IMTableCellImageView), the host of a bubble item's content (IMTableCellCutomView) and the
// expired mask laid over pictures (ImageMessageMaskView). They are values the owner places and
// paints; the owner hands them the mouse events that land in their frame.
//
// Click counts: a press with click count 1 is a click, 2 a double click, anything else nothing;
// a right press is a right click. Drops are refused (canAcceptDrop answers false).
#include <QImage>
#include <QRectF>
#include <Qt>
#include <optional>

#include "ui/cells/MessageItemView.h"
#include "ui/foundation/AnimatedPicture.h"

class QPainter;

class IMTableCellImageViewDelegate {
 public:
  virtual ~IMTableCellImageViewDelegate() = default;
  virtual void userClickImage() {}
  virtual void userDoubleClickImage() {}
  virtual void userRightClickImage() {}
};

class IMTableCellCutomViewDelegate {
 public:
  virtual ~IMTableCellCutomViewDelegate() = default;
  virtual void userClickCustomView() {}
  virtual void userDoubleClickCustomView() {}
  virtual void userRightClickCustomView() {}
};

namespace cells {
// What a press means to the two click-reporting views.
enum class PressMeaning { None, Click, DoubleClick, RightClick };
PressMeaning pressMeaning(const CellMouseEvent& event);
}  // namespace cells

struct IMTableCellImageView {
  IMTableCellImageViewDelegate* delegate = nullptr;  // not owned; cleared by its owner
  std::optional<Qt::CursorShape> cursor;             // none: the platform's default (arrow)
  QRectF frame;
  bool hidden = false;
  QImage image;
  QImage placeholderImage;  // shown while there is no image
  bool animates = false;
  // A moving picture (a GIF): while `animates` is on, painting shows its frame at the frame
  // clock's time instead of `image`.
  foundation::AnimatedPicturePtr animation;
  double cornerRadius = 0;

  // True while the view shows a picture that moves.
  bool isAnimating() const { return !hidden && animates && animation && animation->isAnimated(); }

  // A press (left or right) inside the view: reports it; true when the view took it (always:
  // the platform's own handling does not run).
  bool mouseDown(const CellMouseEvent& event);
  Qt::CursorShape cursorAt() const { return cursor.value_or(Qt::ArrowCursor); }
  static bool canAcceptDrop() { return false; }
  void paint(QPainter& painter) const;
};

struct IMTableCellCutomView {
  IMTableCellCutomViewDelegate* delegate = nullptr;  // not owned
  std::optional<Qt::CursorShape> cursor;
  QRectF frame;
  bool hidden = false;

  bool mouseDown(const CellMouseEvent& event);
  Qt::CursorShape cursorAt() const { return cursor.value_or(Qt::ArrowCursor); }
  static bool canAcceptDrop() { return false; }
};

// The mask over an expired picture: a grey cover with the expired image and its label, centred.
// Its owner sets the cover's colour (`viewBackground`) and the label's text.
struct ImageMessageMaskView {
  ImageMessageMaskView();
  explicit ImageMessageMaskView(const QRectF& frame);

  QRectF frame;
  bool hidden = false;
  // The content ("view" of the system's mask): present once the mask's look is loaded.
  bool hasView = true;
  QColor viewBackground;
  QImage expiredImage;  // "img_expired"
  QString expiredText;
  QColor expiredTextColor;  // "ffffff"

  void paint(QPainter& painter) const;
};
