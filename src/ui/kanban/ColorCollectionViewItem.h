#pragma once
// One round colour swatch of the colour grids (label editor, card-cover picker): a plain disc of
// its colour, or, for the colour in use, a white disc with a ring and a dot of the colour. A small
// widget: its grids show a fixed handful of colours. GUI thread only.
#include <QColor>
#include <QWidget>

class ColorCollectionViewItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBorderWidth = 2;
  static constexpr double kDotRatio = 0.4;

  static QString cellReuseIdentifier() { return QStringLiteral("ColorCollectionViewItem"); }

  explicit ColorCollectionViewItem(QWidget* parent = nullptr);

  void setColor(const QColor& color);
  const QColor& color() const { return color_; }
  void setIsCurrentCover(bool current);
  bool isCurrentCover() const { return isCurrentCover_; }
  // The pickers call it after taking an item; the circles follow the size by themselves.
  void updateCornerRadius() {}
  // Back to white, not current.
  void prepareForReuse();

  // What the circles are filled with now.
  QColor largeCircleFill() const { return isCurrentCover_ ? QColor(Qt::white) : color_; }
  QColor largeCircleBorder() const { return color_; }
  QColor smallCircleFill() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_ = Qt::white;
  bool isCurrentCover_ = false;
};
