/*
 * Picks the button's image, background colour or gradient from the pointer, the selection and the
 * enabled state. Enter and leave events emit their signal first and then change the look;
 * setSelected() and a change of the enabled state change it directly. The hover look also serves
 * as the selected look.
 */
#include "ui/foundation/BoardCursorButton.h"

#include <QEnterEvent>
#include <QPixmap>

BoardCursorButton::BoardCursorButton(QWidget* parent) : CursorButton(parent) {}

BoardCursorButton::~BoardCursorButton() = default;

void BoardCursorButton::initialize() {
  CursorButton::initialize();
  tracking_ = true;
}

void BoardCursorButton::resizeEvent(QResizeEvent* event) {
  CursorButton::resizeEvent(event);
  // Covers buttons on which initialize() was never called.
  tracking_ = true;  // every layout pass installs the tracking over the new bounds
}

void BoardCursorButton::setImage(const QImage& image) {
  image_ = image;
  if (image.isNull()) {
    setIcon(QIcon());
  } else {
    setIcon(QIcon(QPixmap::fromImage(image)));
    // Uses the size in logical units: an image 40 pixels wide with ratio 2 is shown 20 wide.
    setIconSize(image.deviceIndependentSize().toSize());
  }
  update();
}

void BoardCursorButton::setUnHoverImage(const QImage& image) {
  unHoverImage_ = image;
  setImage(image);
}

void BoardCursorButton::enterEvent(QEnterEvent* event) {
  if (!tracking_) return;
  auto crossing = crossingEvent(QEvent::Enter, event->position());
  Q_EMIT cursorButtonMouseEntered(this, crossing.get());

  const bool enabled = isEnabled();
  // Tries the gradient, then the colour, then the image, the reverse of showLook(); the order
  // matters when more than one is set.
  if (hoverColors_) {
    showGradient(hoverColors_, enabled);
  } else if (hoverColor_.isValid()) {
    setLayerBackgroundColor(enabled ? hoverColor_ : disableColor());
  } else if (!hoverImage_.isNull()) {
    setImage(enabled ? hoverImage_ : disableImage_);
  }
}

void BoardCursorButton::leaveEvent(QEvent*) {
  if (!tracking_) return;
  auto crossing = crossingEvent(QEvent::Leave, pointerPosition());
  Q_EMIT cursorButtonMouseExited(this, crossing.get());

  const bool enabled = isEnabled();
  if (unHoverColors_) {
    showGradient(unHoverColors_, enabled);
  } else if (unHoverColor_.isValid()) {
    // A selected button keeps its hover colour when the pointer leaves.
    setLayerBackgroundColor(!enabled ? disableColor() : selected_ ? hoverColor_ : unHoverColor_);
  } else if (!unHoverImage_.isNull()) {
    setImage(!enabled ? disableImage_ : selected_ ? hoverImage_ : unHoverImage_);
  }
}

void BoardCursorButton::changeEvent(QEvent* event) {
  CursorButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) enabledChanged(isEnabled());
}

void BoardCursorButton::enabledChanged(bool enabled) {
  if (enabled) return showLook(unHoverImage_, unHoverColor_, unHoverColors_);
  // The gradient goes even when neither a disabled image nor a colour is set.
  setColorArray(std::nullopt);
  if (!disableImage_.isNull())
    setImage(disableImage_);
  else if (disableColor().isValid())
    setLayerBackgroundColor(disableColor());
}

void BoardCursorButton::setSelected(bool selected) {
  selected_ = selected;
  if (selected)
    showLook(hoverImage_, hoverColor_, hoverColors_);
  else
    showLook(unHoverImage_, unHoverColor_, unHoverColors_);
}

// With nothing set, the present look stays.
void BoardCursorButton::showLook(const QImage& image, const QColor& color, const std::optional<QList<QColor>>& colors) {
  if (!image.isNull())
    setImage(image);
  else if (color.isValid())
    setLayerBackgroundColor(color);
  else if (colors)
    setColorArray(colors);
}

void BoardCursorButton::showGradient(const std::optional<QList<QColor>>& colors, bool enabled) {
  if (enabled) {
    setColorArray(colors);
    return;
  }
  setColorArray(std::nullopt);
  // disableColor() falls back to the un-hover colour, which may itself be unset.
  setLayerBackgroundColor(disableColor());
}
