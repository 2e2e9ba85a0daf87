#pragma once
// The rounded box the edit fields draw: radius 8, a fill (clear or "f0f1f7") and a "03071A"
// border of 0 or 1 point.
#include <QColor>
#include <QWidget>

#include "ui/foundation/Palette.h"

class SettingInputBox : public QWidget {
  Q_OBJECT

 public:
  explicit SettingInputBox(QWidget* parent = nullptr);

  QColor background() const { return background_; }
  void setBackground(const QColor& color);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_ = palette::softFill();
  int borderWidth_ = 0;
};
