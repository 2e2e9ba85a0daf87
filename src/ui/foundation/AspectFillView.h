#pragma once
// Shows an image scaled to fill the view, cropping what overflows (centred), or a plain
// colour (kanban card covers). The colour lies behind the image.
#include <QColor>
#include <QImage>
#include <QWidget>

class AspectFillView : public QWidget {
  Q_OBJECT

 public:
  explicit AspectFillView(QWidget* parent = nullptr);
  ~AspectFillView() override;

  // An invalid colour means none (the view is clear); a null image means none.
  void setupWithColor(const QColor& color, const QImage& image);
  void setupWithColor(const QColor& color);
  void setupWithImage(const QImage& image);

  // The image shown; a null image when there is none.
  QImage getCurrentImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor backgroundColor_;
  QImage contents_;
};
