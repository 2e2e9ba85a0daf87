/*
 * Draws a ring of white spokes that appears to turn while a timer runs. Each tick advances step_
 * and asks for a repaint, and paintEvent derives every spoke's opacity from its distance behind
 * step_. The timer is also the on/off state: when it is stopped, painting returns early.
 */
#include "ui/shell/ProgressIndicatorView.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr int kSpokes = 12;
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr int kStepMs = 80;
}  // namespace

ProgressIndicatorView::ProgressIndicatorView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(kStepMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

ProgressIndicatorView::~ProgressIndicatorView() = default;

// step_ is not reset, so the animation resumes at the spoke where it stopped.
void ProgressIndicatorView::startAnimation() {
  timer_.start();
  update();
}

void ProgressIndicatorView::stopAnimation() {
  timer_.stop();
  // Without this repaint the last drawn spokes would stay on screen.
  update();
}

void ProgressIndicatorView::paintEvent(QPaintEvent* /*event*/) {
  if (!isAnimating()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  painter.translate(width() / 2.0, height() / 2.0);
  QPen pen(Qt::white);
  pen.setWidthF(side / 12.0);
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke of the current step is opaque; the ones behind it fade out.
    const int age = (step_ - i + kSpokes) % kSpokes;
    QColor colour(Qt::white);
    // With step_ 2, spoke 1 has age 1 and alpha about 0.93, while spoke 3 has age (2 - 3 + 12) %
    // 12 = 11 and alpha about 0.27. Adding kSpokes keeps the remainder from going negative.
    colour.setAlphaF(1.0 - 0.8 * age / kSpokes);
    pen.setColor(colour);
    painter.setPen(pen);
    painter.save();
    painter.rotate(i * 360.0 / kSpokes);
    // The outer end plus half the pen width reaches about 0.49 of the side, so the round caps stay
    // inside the view.
    painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    painter.restore();
  }
}
