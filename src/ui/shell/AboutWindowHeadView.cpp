#include "ui/shell/AboutWindowHeadView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/WindowChrome.h"

namespace {
constexpr qreal kCornerRadius = 4;
}  // namespace

AboutWindowHeadView::AboutWindowHeadView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

AboutWindowHeadView::~AboutWindowHeadView() = default;

void AboutWindowHeadView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The band, clipped by the rounded outline of the whole view: only its top corners round off.
  QPainterPath outline;
  outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.setClipPath(outline);
  painter.fillRect(QRectF(0, 0, width(), shell::kTitleBarHeight), palette::windowBackground());
}
