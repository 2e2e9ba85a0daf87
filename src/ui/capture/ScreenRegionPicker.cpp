/*
 * Grabs one screen, shows the grab dimmed in a full-screen window and returns the part the user
 * drags out. The press sets an anchor, moves update the current point, and the release crops the
 * grab or cancels when the drag is too small. The mouse works in logical window coordinates while
 * the crop is in grab pixels, and selectionInGrab converts between them. Every ending goes through
 * finish, or through the destructor when the picker is deleted first, and finished_ keeps the
 * answer to a single one.
 */
#include "ui/capture/ScreenRegionPicker.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QtDebug>
#include <utility>

namespace {
const QColor kDim(0, 0, 0, 128);
// White reads on every dimmed picture.
const QColor kBorder(255, 255, 255);
const QColor kLabelBackground(0, 0, 0, 190);
// Added on both sides of the text's width but only once to its height, which leaves 3 pixels above
// and below.
constexpr int kLabelPadding = 6;
constexpr int kLabelGap = 6;
constexpr int kLabelFontPixels = 13;
}  // namespace

// Grabs the screen under the pointer, or the primary one, before the picker's window exists, so
// the window is not in its own picture. On a null return the completion has not been called and
// the caller must answer.
QPointer<ScreenRegionPicker> ScreenRegionPicker::pick(Completion completion) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QPixmap pixmap = screen ? screen->grabWindow(0) : QPixmap();
  if (pixmap.isNull()) {
    qWarning("screen region: the screen could not be grabbed");
    return nullptr;
  }
  auto* picker = new ScreenRegionPicker(pixmap.toImage(), screen->geometry(), std::move(completion));
  picker->setScreen(screen);
  picker->start();
  return picker;
}

// The window has no parent to delete it; finish schedules its deletion.
ScreenRegionPicker::ScreenRegionPicker(const QImage& grab, const QRect& screenGeometry, Completion completion)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      grab_(grab),
      screenGeometry_(screenGeometry),
      completion_(std::move(completion)) {
  setObjectName(QStringLiteral("ScreenRegionPicker"));
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(screenGeometry_);
}

ScreenRegionPicker::~ScreenRegionPicker() {
  // Deleted by its owner before answering: the caller still hears that nothing was picked.
  if (!finished_) {
    finished_ = true;
    if (completion_) std::exchange(completion_, nullptr)(std::nullopt);
  }
}

void ScreenRegionPicker::start() {
  setGeometry(screenGeometry_);
  showFullScreen();
  activateWindow();
  setFocus();
  // On X11, Esc must reach the picker wherever the window manager puts the focus.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    raise();
    grabKeyboard();
  }
}

// Turns the two drag points into a rectangle whatever the direction: a press at (100, 50) and a
// release at (40, 90) give left 40, top 50, width 60 and height 40. Equal points give an empty
// rectangle.
QRect ScreenRegionPicker::selection() const {
  const int left = std::min(anchor_.x(), current_.x());
  const int top = std::min(anchor_.y(), current_.y());
  return QRect(left, top, std::abs(current_.x() - anchor_.x()), std::abs(current_.y() - anchor_.y()));
}

QRect ScreenRegionPicker::selectionInGrab() const {
  const QRect chosen = selection();
  if (chosen.isEmpty() || screenGeometry_.isEmpty()) return {};
  // The grab covers the screen; its pixels per logical pixel follow from the two sizes.
  const double sx = double(grab_.width()) / screenGeometry_.width();
  const double sy = double(grab_.height()) / screenGeometry_.height();
  // The edges are rounded, not the size, so neighbouring selections meet exactly. At scale 1.5,
  // left 11 and width 3 give edges 16.5 and 21, rounded to 17 and 21, so 4 pixels; rounding the
  // width 4.5 by itself would give 5.
  const int left = qRound(chosen.left() * sx);
  const int top = qRound(chosen.top() * sy);
  const int right = qRound((chosen.left() + chosen.width()) * sx);
  const int bottom = qRound((chosen.top() + chosen.height()) * sy);
  return QRect(left, top, right - left, bottom - top).intersected(grab_.rect());
}

QRect ScreenRegionPicker::sizeLabelRect(const QString& text) const {
  QFont labelFont = font();
  labelFont.setPixelSize(kLabelFontPixels);
  const QFontMetrics metrics(labelFont);
  const QSize size(metrics.horizontalAdvance(text) + 2 * kLabelPadding, metrics.height() + kLabelPadding);
  const QRect chosen = selection();
  // Above the selection; inside its top when there is no room above.
  QPoint at(chosen.left(), chosen.top() - kLabelGap - size.height());
  // With the selection's top at 10 and a label 22 high, the place above would be -18, so the label
  // goes to 16, inside the selection.
  if (at.y() < 0) at.setY(chosen.top() + kLabelGap);
  // The inner max keeps the upper bound from falling below 0 when the label is wider than the
  // window; std::clamp is undefined for reversed bounds.
  at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
  at.setY(std::clamp(at.y(), 0, std::max(0, height() - size.height())));
  return QRect(at, size);
}

void ScreenRegionPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), grab_, grab_.rect());
  p.fillRect(rect(), kDim);
  const QRect chosen = selection();
  if (chosen.isEmpty()) return;
  // The chosen part is drawn again from the grab over the dimmed copy, which makes it appear at
  // full brightness.
  p.drawImage(chosen, grab_, selectionInGrab());
  p.setPen(QPen(kBorder, 1));
  p.setBrush(Qt::NoBrush);
  // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the border is
  // shrunk to stay inside the selection.
  p.drawRect(chosen.adjusted(0, 0, -1, -1));

  // The label shows the size of the resulting picture in grab pixels, which on a scaled screen
  // differs from the logical size dragged.
  const QRect pixels = selectionInGrab();
  const QString text = QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
  const QRect label = sizeLabelRect(text);
  // Switched on only after the border, whose thin straight lines would otherwise be blended over
  // neighbouring pixels.
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath background;
  background.addRoundedRect(QRectF(label), 4, 4);
  p.fillPath(background, kLabelBackground);
  QFont labelFont = font();
  labelFont.setPixelSize(kLabelFontPixels);
  p.setFont(labelFont);
  p.setPen(Qt::white);
  p.drawText(label, Qt::AlignCenter, text);
}

void ScreenRegionPicker::mousePressEvent(QMouseEvent* event) {
  if (finished_) return;
  if (event->button() == Qt::RightButton) {
    finish(std::nullopt);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  anchor_ = current_ = event->position().toPoint();
  dragging_ = true;
  update();
}

void ScreenRegionPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || finished_) return;
  const QPoint at = event->position().toPoint();
  // While the button is held, the pointer can leave the window. The limit is width() and not
  // width() - 1 because the selection ends just before the current point; otherwise the last
  // column could not be chosen.
  current_ = QPoint(std::clamp(at.x(), 0, width()), std::clamp(at.y(), 0, height()));
  update();
}

void ScreenRegionPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || finished_ || event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  current_ = QPoint(std::clamp(at.x(), 0, width()), std::clamp(at.y(), 0, height()));
  dragging_ = false;
  const QRect chosen = selection();
  // One short side is enough to cancel, so a plain click or a thin accidental drag yields no
  // picture.
  if (chosen.width() < kMinimumDrag || chosen.height() < kMinimumDrag) {
    finish(std::nullopt);
    return;
  }
  QImage cropped = grab_.copy(selectionInGrab());
  // The picture keeps the screen's own pixels.
  cropped.setDevicePixelRatio(1.0);
  finish(cropped);
}

void ScreenRegionPicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    finish(std::nullopt);
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenRegionPicker::closeEvent(QCloseEvent* event) {
  if (!finished_) finish(std::nullopt);
  event->accept();
}

// The flag is set first because later steps can lead back here, for instance through closeEvent.
// Deletion is deferred since this usually runs inside one of the picker's own event handlers. The
// completion comes last, with the keyboard released and the window hidden, and is emptied before
// the call so it cannot run twice.
void ScreenRegionPicker::finish(const std::optional<QImage>& image) {
  if (finished_) return;
  finished_ = true;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) releaseKeyboard();
  hide();
  deleteLater();
  if (completion_) std::exchange(completion_, nullptr)(image);
}
