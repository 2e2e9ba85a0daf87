#pragma once
// A text box that outlines its bounds in `boarderColor` (red while the box is being edited,
// clear once it is a placed text item) and grows with its text up to its maximum size.
#include <QColor>
#include <QSizeF>
#include <QTextEdit>

class BorderedTextView : public QTextEdit {
  Q_OBJECT

 public:
  explicit BorderedTextView(QWidget* parent = nullptr);
  ~BorderedTextView() override;

  QColor boarderColor() const { return boarderColor_; }
  void setBoarderColor(const QColor& color);

  // The box the text may grow into, measured from the view's origin.
  QSizeF maxSize() const { return maxSize_; }
  void setMaxSize(const QSizeF& size);
  // The size the view never shrinks below.
  QSizeF minSize() const { return minSize_; }
  void setMinSize(const QSizeF& size);

  // Plain, undo-less, transparent, centred text in the font and colour, without scroll bars;
  // editable and selectable when `editable`.
  void setupBox(const QFont& font, const QColor& textColor, bool editable);
  QColor textColor() const { return textColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Fits the frame to the text, between minSize and maxSize.
  void fitToText();

  QColor boarderColor_ = QColor(Qt::red);
  QColor textColor_ = QColor(Qt::black);
  QSizeF maxSize_;
  QSizeF minSize_;
};
