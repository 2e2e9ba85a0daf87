#pragma once
// A drawing surface of the capture editor. As the canvas (with a delegate) it collects the
// freehand stroke, the rectangle being dragged or the text box being typed, and reports when a
// stroke or a text box ends; as a placed line or rectangle item (no delegate) it only draws its
// outline, whatever its mode, and leaves the mouse to its click recognizer.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/capture/CaptureEditTypes.h"

class BorderedTextView;

class PaintableView : public QWidget {
  Q_OBJECT

 public:
  explicit PaintableView(QWidget* parent = nullptr);
  ~PaintableView() override;

  const QList<QPointF>& points() const { return points_; }
  std::optional<QPointF> startPoints() const { return startPoints_; }
  std::optional<QPointF> endPoints() const { return endPoints_; }

  // The object told of ends (it connects to the signals below); none for item views.
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  const QPainterPath& path() const { return path_; }
  void setPath(const QPainterPath& path);
  qreal lineWidth() const { return lineWidth_; }
  void setLineWidth(qreal width);
  PaintableViewTextFontSize textFontSize() const { return textFontSize_; }
  void setTextFontSize(PaintableViewTextFontSize size) { textFontSize_ = size; }
  QColor lineColor() const { return lineColor_; }
  void setLineColor(const QColor& color);
  PaintableViewMode mode() const { return mode_; }
  void setMode(PaintableViewMode mode) { mode_ = mode; }

  // The live outline of a rectangle being dragged, and whether it is on the view.
  const QPainterPath& shapeLayerPath() const { return shapePath_; }
  bool shapeLayerAttached() const { return shapeAttached_; }

  // The text box being edited: never null; a hidden empty one until the first box opens.
  BorderedTextView* textView() const { return textView_; }
  // Takes the text box off the canvas and puts a hidden empty one in its place.
  void discardTextView();

  // Opens a new text box at the point (committing the previous one when it holds text).
  void beginTextBox(const QPointF& point);
  void attachShapeLayer();

  // The system font of the text box size: 20, 28 or 36 points.
  static QFont fontForSize(PaintableViewTextFontSize size);

 Q_SIGNALS:
  // The canvas's text box was left with text in it (read it from textView()).
  void onTextEditEnd();
  // A line or rectangle stroke ended.
  void onPaintEnd(const QPainterPath& path, const QList<QPointF>& points);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void replaceTextView(BorderedTextView* view);

  QList<QPointF> points_;
  std::optional<QPointF> startPoints_;
  std::optional<QPointF> endPoints_;
  QPointer<QObject> delegate_;
  QPainterPath path_;
  qreal lineWidth_ = 2;
  PaintableViewTextFontSize textFontSize_ = PaintableViewTextFontSize::Small;
  QColor lineColor_ = QColor(Qt::black);
  PaintableViewMode mode_ = PaintableViewMode::Line;
  QPainterPath shapePath_;
  bool shapeAttached_ = false;
  BorderedTextView* textView_ = nullptr;
};
