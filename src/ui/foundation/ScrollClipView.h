#pragma once
// A clip view whose coordinates run from the top, so that a document shorter than the view
// sits at the top. Qt's widgets already count from the top; isFlipped() states it for the
// code that asks.
#include <QWidget>

class ScrollClipView : public QWidget {
  Q_OBJECT

 public:
  explicit ScrollClipView(QWidget* parent = nullptr);
  ~ScrollClipView() override;

  bool isFlipped() const { return true; }
};
