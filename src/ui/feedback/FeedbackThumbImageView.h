#pragma once
// One picture slot of the feedback form: empty it shows "add" inside a green frame, filled it
// shows its picture on black under a dimming delete mask with "close_40_white". The pointer over
// the slot and a press darken it; a release inside tells the delegate (userClickUpInside). It
// refuses anything dragged onto it.
#include <QColor>
#include <QImage>
#include <QWidget>

class FeedbackThumbImageView : public QWidget {
  Q_OBJECT

 public:
  // How the slot looks in its current state (see currentLook()).
  struct Look {
    bool showsAdd = false;
    QColor background;  // transparent for clear
    int borderWidth = 0;
    QColor borderColor;
    double deleteMaskAlpha = 0;  // 0: the mask is hidden
  };
  static constexpr int kCornerRadius = 12;

  explicit FeedbackThumbImageView(QWidget* parent = nullptr);
  ~FeedbackThumbImageView() override;

  // The picture shown; a null image empties the slot.
  const QImage& thumbImage() const { return thumbImage_; }
  void setThumbImage(const QImage& image);
  bool isFilled() const { return !thumbImage_.isNull(); }

  bool isHovered() const { return hovered_; }
  bool isPressed() const { return pressed_; }
  Look currentLook() const;

  QSize sizeHint() const override { return {96, 96}; }

 Q_SIGNALS:
  // FeedbackThumbImageViewDelegate
  void userClickUpInside(FeedbackThumbImageView* view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage thumbImage_;
  bool hovered_ = false;
  bool pressed_ = false;
};
