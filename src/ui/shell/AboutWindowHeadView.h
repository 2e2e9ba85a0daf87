#pragma once
// The drawn title band of the about window: a flat FAFAFA strip of the title band's height at the
// top of the view, with corners of radius 4. The view fills its window behind the content.
#include <QRect>
#include <QWidget>

class AboutWindowHeadView : public QWidget {
  Q_OBJECT

 public:
  explicit AboutWindowHeadView(const QRect& frame, QWidget* parent = nullptr);
  ~AboutWindowHeadView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
