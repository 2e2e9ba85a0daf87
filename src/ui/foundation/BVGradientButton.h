#pragma once
// A borderless button on a layer that paints a linear gradient over itself and shows its title
// in a white centred label above the gradient.
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <optional>

#include "ui/foundation/AttributedTitle.h"
#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/LayeredWidget.h"

// The gradient's axis (GradientAxis) is stored only: call redrawView() after changing it.
class BVGradientButton : public foundation::LayeredWidget<QPushButton>, public foundation::GradientAxis {
  Q_OBJECT

 public:
  explicit BVGradientButton(QWidget* parent = nullptr);
  ~BVGradientButton() override;

  // Gradient colours, first to last. std::nullopt is "no colours" (the label hides); an empty
  // list keeps the label as it is; either way no gradient is drawn.
  const std::optional<QList<QColor>>& colorArray() const { return colorArray_; }
  void setColorArray(const std::optional<QList<QColor>>& colors);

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
  QPointer<QLabel> label_;
  QFont labelFont_;
  std::optional<foundation::AttributedTitle> attributedTitle_;
};
