#pragma once
// A borderless button on a layer that paints a linear gradient over itself and shows its title
// in a white centred label above the gradient.
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <optional>

#include "ui/foundation/AttributedTitle.h"
#include "ui/foundation/ViewLayer.h"

class BVGradientButton : public QPushButton {
  Q_OBJECT

 public:
  explicit BVGradientButton(QWidget* parent = nullptr);
  ~BVGradientButton() override;

  // Gradient colours, first to last. std::nullopt is "no colours" (the label hides); an empty
  // list keeps the label as it is; either way no gradient is drawn.
  const std::optional<QList<QColor>>& colorArray() const { return colorArray_; }
  void setColorArray(const std::optional<QList<QColor>>& colors);

  // The axis ends as fractions of the width and height; heights count up from the bottom edge.
  // Plain stores: call redrawView() afterwards.
  double startWidthRatio() const { return startWidthRatio_; }
  void setStartWidthRatio(double ratio) { startWidthRatio_ = ratio; }
  double startHeightRatio() const { return startHeightRatio_; }
  void setStartHeightRatio(double ratio) { startHeightRatio_ = ratio; }
  double widthRatio() const { return widthRatio_; }
  void setWidthRatio(double ratio) { widthRatio_ = ratio; }
  double heightRatio() const { return heightRatio_; }
  void setHeightRatio(double ratio) { heightRatio_ = ratio; }
  // Fill the whole frame with the last colour first, covering what lies outside the axis.
  bool fillAllColor() const { return fillAllColor_; }
  void setFillAllColor(bool fill) { fillAllColor_ = fill; }

  // The white centred title label. Reading it creates it while colorArray holds a colour;
  // otherwise it stays absent (null).
  QLabel* label();
  // The label if it exists, without creating it.
  QLabel* existingLabel() const { return label_; }

  // With a label the text goes to the label (a null text shows as empty) and the button's own
  // title is left alone; without one it becomes the button's title.
  void setTitle(const QString& title);
  QString title() const { return text(); }
  // With a label, a centred white copy goes to the label; the button takes the text unchanged
  // either way.
  void setAttributedTitle(const foundation::AttributedTitle& title);
  // The attributed title last given to the button itself (none after a plain title).
  const std::optional<foundation::AttributedTitle>& attributedTitle() const { return attributedTitle_; }

  void setupView();
  void redrawView();

  // The backing layer; the setters redraw.
  const foundation::ViewLayer& layer() const { return layer_; }
  void setLayerBackgroundColor(const QColor& color);
  void setLayerCornerRadius(qreal radius);
  void setLayerBorderWidth(qreal width);
  void setLayerBorderColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The button's own drawing over the layer background: image and title, then the gradient.
  virtual void drawRect(QPainter& painter);

 private:
  void drawImageAndTitle(QPainter& painter);
  void showOnLabel(const QString& text);
  void showOnLabel(const foundation::AttributedTitle& title);
  void layoutLabel();

  std::optional<QList<QColor>> colorArray_;
  double startWidthRatio_ = 0;
  double startHeightRatio_ = 1;
  double widthRatio_ = 1;
  double heightRatio_ = 0;
  bool fillAllColor_ = true;
  QPointer<QLabel> label_;
  QFont labelFont_;
  std::optional<foundation::AttributedTitle> attributedTitle_;
  foundation::ViewLayer layer_;
};
