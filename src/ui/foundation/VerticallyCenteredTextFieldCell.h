#pragma once
// A text whose lines sit in the vertical middle of the control. Text taller than the control
// starts at the top and its last visible line ends in an ellipsis. On an emphasized (selected
// row) background a highlighted cell draws its text white.
#include <QLabel>
#include <QRectF>

class QPainter;

class VerticallyCenteredTextFieldCell : public QLabel {
  Q_OBJECT

 public:
  enum class BackgroundStyle { Normal, Emphasized };

  explicit VerticallyCenteredTextFieldCell(QWidget* parent = nullptr);
  ~VerticallyCenteredTextFieldCell() override;

  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(BackgroundStyle style);

  // The plain title rectangle (bounds less the margins), moved to the vertical middle of the
  // bounds and made as tall as the text when the text is shorter than it; unchanged otherwise.
  // No text measures 0 high: a zero-height rectangle in the middle.
  QRectF titleRectForBounds(const QRectF& bounds) const;
  // Draws the text, wrapped at words, into titleRectForBounds(frame).
  void drawInteriorWithFrame(const QRectF& frame, QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF plainTitleRect(const QRectF& bounds) const;
  double textHeight(double width) const;

  bool highlighted_ = false;
  BackgroundStyle backgroundStyle_ = BackgroundStyle::Normal;
};
