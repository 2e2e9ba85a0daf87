/*
 * A timer advances a phase counter by one spoke per tick and asks the indicator to repaint; the
 * overlay catches that paint event in its event filter and draws the spokes itself. Both
 * constructors end in setupUi, which makes the child widgets and starts the timer. After that,
 * hide events stop the timer and show events start it again, with the phase kept in between.
 */
#include "ui/foundation/DNMRProgressView.h"

#include <QEvent>
#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kDimHex = QStringLiteral(DNMR_HEX_BLACK);
constexpr double kDimAlpha = 0.2;

constexpr int kIndicatorSize = 32;
constexpr int kSpokeCount = 12;
constexpr int kTurnMs = 1000;  // one full turn
const QColor kSpokeColor(0x40, 0x40, 0x40);

}  // namespace

DNMRProgressView::DNMRProgressView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

DNMRProgressView::DNMRProgressView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setupUi();
}

DNMRProgressView::~DNMRProgressView() = default;

void DNMRProgressView::setupUi() {
  view_ = new QWidget(this);
  indicator_ = new QWidget(view_);
  indicator_->setFixedSize(kIndicatorSize, kIndicatorSize);
  // The indicator is a plain QWidget with no paint code of its own, so without this filter it
  // would stay blank.
  indicator_->installEventFilter(this);
  layoutContent();

  // Integer division: 1000 / 12 gives 83 ms a step, so a turn really takes 996 ms.
  animationTimer_.setInterval(kTurnMs / kSpokeCount);
  connect(&animationTimer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % kSpokeCount;
    indicator_->update();
  });
  animationTimer_.start();
}

void DNMRProgressView::layoutContent() {
  // Guards against a layout call that comes before setupUi has made the children.
  if (!view_) return;
  view_->setGeometry(rect());
  indicator_->move((view_->width() - indicator_->width()) / 2, (view_->height() - indicator_->height()) / 2);
}

void DNMRProgressView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

// A hidden overlay draws nothing, so its timer need not wake the GUI thread.
void DNMRProgressView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  animationTimer_.start();
}

void DNMRProgressView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  animationTimer_.stop();
}

void DNMRProgressView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), StyleUtil::colorWithHex(kDimHex, kDimAlpha));
}

bool DNMRProgressView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == indicator_ && event->type() == QEvent::Paint) {
    paintIndicator();
    // True ends the event here, so the indicator's own paint handling does not run.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void DNMRProgressView::paintIndicator() {
  QPainter painter(indicator_);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(indicator_->width(), indicator_->height());
  painter.translate(indicator_->width() / 2.0, indicator_->height() / 2.0);
  QPen pen(kSpokeColor, side / 11.0, Qt::SolidLine, Qt::RoundCap);
  for (int i = 0; i < kSpokeCount; ++i) {
    // The spoke at the phase is darkest; the ones behind it fade out.
    const int age = (phase_ - i + kSpokeCount) % kSpokeCount;
    QColor color = kSpokeColor;
    // Alpha falls from 1.0 at age 0 to 0.25 at age 11. With phase_ 2, spoke 1 has age 1, while
    // spoke 3 has age (2 - 3 + 12) % 12 = 11 and is the faintest.
    color.setAlphaF(1.0 - 0.75 * age / (kSpokeCount - 1));
    pen.setColor(color);
    painter.setPen(pen);
    painter.save();
    // The origin is the centre and y grows downwards, so spoke 0 points up and the angles run
    // clockwise: spoke 3 is turned 90 degrees and points right.
    painter.rotate(360.0 * i / kSpokeCount);
    painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    painter.restore();
  }
}
