/*
 * Paints the flat band that fills the strip above the alert's content. Its height is not stored:
 * each paint asks titleBarHeight, which looks up the enclosing alert window and subtracts the
 * content's height from the window's. Outside such a window the height is 0 and nothing is
 * painted.
 */
#include "ui/shell/PopupWindowHeadView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {
constexpr qreal kCornerRadius = 4;
}  // namespace

PopupWindowHeadView::PopupWindowHeadView(QWidget* parent) : QWidget(parent) {}

PopupWindowHeadView::PopupWindowHeadView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
}

PopupWindowHeadView::~PopupWindowHeadView() = default;

int PopupWindowHeadView::titleBarHeight() const {
  const auto* window = qobject_cast<const PopupAlertWindowController*>(this->window());
  // A window 202 high with content 180 high gives a band of 22.
  if (!window || !window->contentViewController()) return 0;
  // The window's whole height less that of its content.
  return window->height() - window->contentViewController()->height();
}

void PopupWindowHeadView::paintEvent(QPaintEvent* /*event*/) {
  const QRectF band(0, 0, width(), titleBarHeight());
  // Also covers content taller than the window, where the height comes out negative.
  if (band.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  QPainterPath clip;
  clip.addRect(band);
  // The rounded path spans the whole view, so intersecting it with the band rounds the top corners
  // and leaves the band's lower edge straight when the view reaches further down.
  painter.setClipPath(rounded.intersected(clip));
  const QColor colour = palette::windowBackground();
  painter.fillRect(band, colour);
  // Top to bottom; both ends the same colour, so the band is flat.
  QLinearGradient gradient(band.topLeft(), band.bottomLeft());
  gradient.setColorAt(0, colour);
  gradient.setColorAt(1, colour);
  painter.fillRect(band, gradient);
}
