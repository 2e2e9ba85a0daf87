#pragma once
// The send button at the right end of a chat view's input area: a small vertical track with the
// send icon at its bottom. A click sends; while the pointer is over the icon the track grows and
// lights up; dragging the icon upwards slides it along the track and reports the height reached
// as a fraction 0..1 (the chat view turns it into the font size of the message being typed), and
// releasing sends in that size. It knows nothing of fonts or messages. GUI thread only.
#include <QPointer>
#include <QWidget>

class BVGradientView;
class CursorButton;
class DragCursorButton;
class QMouseEvent;
class SendMsgButton;

// Every operation is optional.
class SendMsgButtonDelegate {
 public:
  virtual ~SendMsgButtonDelegate() = default;
  virtual void sendMsgButtonMouseIN(SendMsgButton* /*button*/) {}
  virtual void sendMsgButtonMouseOut(SendMsgButton* /*button*/) {}
  virtual void sendMsgButtonMouseDrag(SendMsgButton* /*button*/, double /*dragOffset*/) {}
  virtual void sendMsgButtonMouseDown(SendMsgButton* /*button*/) {}
  virtual void sendMsgButtonMouseUp(SendMsgButton* /*button*/) {}
  // The object whose lifetime bounds the delegate; a gone object gets nothing.
  virtual QObject* sendMsgButtonDelegateObject() = 0;
};

class SendMsgButton : public QWidget {
  Q_OBJECT

 public:
  explicit SendMsgButton(QWidget* parent = nullptr);
  ~SendMsgButton() override;

  // Track height while the pointer is over the icon, and otherwise (points).
  static double getMaxHeight() { return 200; }
  static double getSmallHeight() { return 36; }
  static constexpr double kRestOffset = 4;
  static constexpr double kGripOffset = 16;
  static constexpr double kDragRange = 168;

  void setDelegate(SendMsgButtonDelegate* delegate);
  bool mouseDetectEnable() const;
  void setMouseDetectEnable(bool enable);
  // Back to rest: the rest icon 4 above the bottom, no track colour, no press or drag going on.
  void resetUI();
  // Moves the icon for a pointer at `point` (the button's coordinates, y downwards as in Qt) and
  // reports the fraction reached.
  void moveSendButtonToPoint(const QPointF& point);

  // Read by tests and by the chat view's layout.
  DragCursorButton* sendButton() const;
  BVGradientView* gradientView() const;
  // Distance of the icon's bottom above the track's bottom.
  double sendButtonBottomConstraint() const;
  bool buttonDraging() const;
  // The named image the icon shows now ("chatbar-send" or "chatbar-send_2").
  QString sendButtonImageName() const { return imageName_; }

  // The track's width; the icon's side.
  static constexpr int kTrackWidth = 36;
  static constexpr int kIconSize = 28;

  // Mouse delegate of sendButton.
  void cursorButtonMouseEntered(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseExited(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseDown(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseUp(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseDragged(CursorButton* button, QMouseEvent* event);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void awakeFromNib();
  void showImage(const QString& name);
  void placeSendButton();
  // The event's window position in this button's coordinates.
  QPointF pointInButton(const QMouseEvent* event) const;
  // The delegate while its object lives, else null.
  SendMsgButtonDelegate* liveDelegate() const;

  SendMsgButtonDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  BVGradientView* view_ = nullptr;
  DragCursorButton* sendButton_ = nullptr;
  double bottomOffset_ = kRestOffset;
  bool mouseDetectEnable_ = false;
  bool buttonDraging_ = false;
  QString imageName_;
};
