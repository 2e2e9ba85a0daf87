/*
 * Turns the pointer events of the icon into delegate calls, a lit track and a sliding icon
 * position. The constructor wires the icon's five signals once; entering and leaving paint the
 * track, pressing and dragging set buttonDraging_, and a release reports to the delegate first and
 * then puts everything back to rest. The icon's place is derived from bottomOffset_ alone, so a
 * change to it must be followed by placeSendButton. The delegate has to be fetched through
 * liveDelegate at the moment of each call, since its object may go at any time.
 */
#include "ui/chat/SendMsgButton.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <cmath>

#include "core/shell/FeatureControl.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kRestImage = QStringLiteral("chatbar-send");
const QString kPressedImage = QStringLiteral("chatbar-send_2");

// Evaluated anew at every hover, so the colour set follows what FeatureControl answers at that
// moment.
QList<QColor> hoverColours() {
  const QStringList hexes =
      FeatureControl::isTessalorne()
          ? QStringList{QStringLiteral(DNMR_HEX_SEND_HOVER_BRANDED_1), QStringLiteral(DNMR_HEX_SEND_HOVER_BRANDED_2),
                        QStringLiteral(DNMR_HEX_SEND_HOVER_BRANDED_3)}
          : QStringList{QStringLiteral(DNMR_HEX_SEND_HOVER_1), QStringLiteral(DNMR_HEX_SEND_HOVER_2),
                        QStringLiteral(DNMR_HEX_SEND_HOVER_3)};
  QList<QColor> colours;
  for (const QString& hex : hexes) colours.append(StyleUtil::colorWithHex(hex));
  return colours;
}

}  // namespace

SendMsgButton::SendMsgButton(QWidget* parent) : QWidget(parent) {
  view_ = new BVGradientView(this);
  sendButton_ = new DragCursorButton(view_);
  // A click on the icon must not take the keyboard focus away from the widget that has it.
  sendButton_->setFocusPolicy(Qt::NoFocus);
  resize(kTrackWidth, static_cast<int>(getSmallHeight()));
  awakeFromNib();
}

SendMsgButton::~SendMsgButton() = default;

// Runs once, from the constructor: a second call would connect the signals again and every event
// would be handled twice. It places the children itself because Qt may hold back the resize event
// of a widget that is not shown yet.
void SendMsgButton::awakeFromNib() {
  mouseDetectEnable_ = true;
  view_->setGeometry(rect());
  // Half the width gives round ends: the 36 wide track gets a radius of 18, which makes it a full
  // circle at its resting height of 36.
  view_->setLayerCornerRadius(width() / 2.0);
  sendButton_->initialize();
  connect(sendButton_, &CursorButton::cursorButtonMouseEntered, this, &SendMsgButton::cursorButtonMouseEntered);
  connect(sendButton_, &CursorButton::cursorButtonMouseExited, this, &SendMsgButton::cursorButtonMouseExited);
  connect(sendButton_, &CursorButton::cursorButtonMouseDown, this, &SendMsgButton::cursorButtonMouseDown);
  connect(sendButton_, &CursorButton::cursorButtonMouseUp, this, &SendMsgButton::cursorButtonMouseUp);
  connect(sendButton_, &CursorButton::cursorButtonMouseDragged, this, &SendMsgButton::cursorButtonMouseDragged);
  showImage(kRestImage);
  placeSendButton();
}

QSize SendMsgButton::sizeHint() const {
  return QSize(kTrackWidth, static_cast<int>(getSmallHeight()));
}

void SendMsgButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
  view_->setLayerCornerRadius(width() / 2.0);
  placeSendButton();
}

void SendMsgButton::placeSendButton() {
  // Centred across the track, its bottom edge bottomOffset_ above the track's bottom.
  const int x = (width() - kIconSize) / 2;
  // At rest in a track 36 high this gives 36 - 4 - 28 = 4; with the largest offset in a track 200
  // high, 200 - 168 - 28 = 4, so the icon keeps the same gap at either end.
  const int y = height() - static_cast<int>(std::lround(bottomOffset_)) - kIconSize;
  sendButton_->setGeometry(x, y, kIconSize, kIconSize);
}

void SendMsgButton::showImage(const QString& name) {
  // The name is recorded even when no image is found; the icon is then empty and keeps its former
  // icon size.
  imageName_ = name;
  const QImage image = StyleUtil::getImageByName(name);
  sendButton_->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  if (!image.isNull()) sendButton_->setIconSize(image.deviceIndependentSize().toSize());
  sendButton_->update();
}

// A delegate that returns no object here counts as gone and receives no calls.
void SendMsgButton::setDelegate(SendMsgButtonDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->sendMsgButtonDelegateObject() : nullptr;
}

// delegate_ is a plain pointer that keeps its value after the delegate dies; only the guarded
// delegateObject_ tells whether it may still be used.
SendMsgButtonDelegate* SendMsgButton::liveDelegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

bool SendMsgButton::mouseDetectEnable() const {
  return mouseDetectEnable_;
}

void SendMsgButton::setMouseDetectEnable(bool enable) {
  mouseDetectEnable_ = enable;
}

DragCursorButton* SendMsgButton::sendButton() const {
  return sendButton_;
}

BVGradientView* SendMsgButton::gradientView() const {
  return view_;
}

double SendMsgButton::sendButtonBottomConstraint() const {
  return bottomOffset_;
}

bool SendMsgButton::buttonDraging() const {
  return buttonDraging_;
}

QPointF SendMsgButton::pointInButton(const QMouseEvent* event) const {
  return sendButton_->mapTo(this, event->position());
}

// Silent towards the delegate, and leaves mouseDetectEnable_ as it is. Clearing buttonDraging_
// also lets the exit handler work again.
void SendMsgButton::resetUI() {
  showImage(kRestImage);
  bottomOffset_ = kRestOffset;
  placeSendButton();
  view_->setLayerBackgroundColor(QColor(Qt::transparent));
  buttonDraging_ = false;
}

void SendMsgButton::moveSendButtonToPoint(const QPointF& point) {
  // Qt's y runs downwards: the pointer's height above the track's bottom is height - y.
  double offset = (height() - point.y()) - kGripOffset;
  // The clamp keeps the reported fraction within 0..1. In a track 200 high, y = 100 gives 200 -
  // 100 - 16 = 84 and so 0.5; y = 16 or less gives 1, y = 184 or more gives 0.
  if (offset > kDragRange)
    offset = kDragRange;
  else if (offset < 0)
    offset = 0;
  // Stored and placed before the delegate is told, so a delegate that reads the button sees the
  // new position.
  bottomOffset_ = offset;
  placeSendButton();
  if (SendMsgButtonDelegate* d = liveDelegate()) d->sendMsgButtonMouseDrag(this, offset / kDragRange);
}

void SendMsgButton::cursorButtonMouseEntered(CursorButton*, QMouseEvent*) {
  if (!mouseDetectEnable_) return;
  if (SendMsgButtonDelegate* d = liveDelegate()) d->sendMsgButtonMouseIN(this);
  view_->setColorArray(hoverColours());
  view_->setStartHeightRatio(0);
  view_->setFillAllColor(false);
  view_->setHeightRatio(1);
  view_->redrawView();
}

void SendMsgButton::cursorButtonMouseExited(CursorButton*, QMouseEvent*) {
  // During a drag the pointer can leave the icon, which stops at the ends of its range. The track
  // stays lit then, and the release clears it through resetUI.
  if (!mouseDetectEnable_ || buttonDraging_) return;
  if (SendMsgButtonDelegate* d = liveDelegate()) d->sendMsgButtonMouseOut(this);
  view_->setColorArray(QList<QColor>{QColor(Qt::transparent)});
  view_->redrawView();
}

void SendMsgButton::cursorButtonMouseDown(CursorButton*, QMouseEvent*) {
  if (SendMsgButtonDelegate* d = liveDelegate()) d->sendMsgButtonMouseDown(this);
  showImage(kPressedImage);
  // With detection on, a press already counts as a drag, so the release is reported wherever it
  // happens; with detection off it must fall inside the button.
  if (mouseDetectEnable_) buttonDraging_ = true;
}

void SendMsgButton::cursorButtonMouseDragged(CursorButton*, QMouseEvent* event) {
  if (!mouseDetectEnable_) return;
  const QPointF point = pointInButton(event);
  buttonDraging_ = true;
  showImage(kPressedImage);
  moveSendButtonToPoint(point);
}

void SendMsgButton::cursorButtonMouseUp(CursorButton*, QMouseEvent* event) {
  const QPointF point = pointInButton(event);
  // The delegate may move or hide the button when it sends: decide before telling it.
  // Inside as the bounds are: the far edges belong to what lies beyond.
  const bool inside = point.x() >= 0 && point.x() < width() && point.y() >= 0 && point.y() < height();
  const bool counts = inside || buttonDraging_;
  if (counts) {
    // The delegate may delete this button while handling the call; without the guard, resetUI
    // would then run on freed memory.
    const QPointer<SendMsgButton> self(this);
    if (SendMsgButtonDelegate* d = liveDelegate()) d->sendMsgButtonMouseUp(this);
    if (!self) return;
  }
  resetUI();
}
