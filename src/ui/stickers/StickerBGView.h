#pragma once
// The backdrop behind a sticker picker: it takes every press, entry and exit so that nothing
// behind it reacts, and reports a click completed inside it (pressed and released there).
// Draws nothing. GUI thread only.
#include <QWidget>

class StickerBGView : public QWidget {
  Q_OBJECT

 public:
  explicit StickerBGView(QWidget* parent = nullptr);

 Q_SIGNALS:
  void userClickStickerBGView();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
