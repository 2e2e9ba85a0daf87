#pragma once
// A button with one of three fixed looks chosen by number: 0 red, 1 bordered, 2 gradient
// (any other number: a plain button). Hover, selection and disabling switch the look through
// BoardCursorButton.
#include <QFont>

#include "ui/foundation/BoardCursorButton.h"

class BVStyleButton : public BoardCursorButton {
  Q_OBJECT

 public:
  explicit BVStyleButton(QWidget* parent = nullptr);
  ~BVStyleButton() override;

  // The look number of the last setupStyle(). Hides QWidget::style(); reach the widget style
  // through QWidget::style() explicitly.
  qint64 style() const { return style_; }

  // Hover tracking, then a layer with 8-point corners.
  void initialize() override;

  // Clears the previous look's colours and border, then applies the look.
  void setupStyle(qint64 style);
  // The title, white (dark on an enabled bordered button) in the system font of 14, centred.
  void setupTitle(const QString& title);
  void setupStyle(qint64 style, const QString& title);
  // The font setupTitle() gives the title.
  static QFont titleFont();

 private:
  qint64 style_ = 0;
};
