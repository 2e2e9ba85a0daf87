#pragma once
// Colours given through a widget's palette, as the lists and windows set them on their plain
// widgets (labels, fields, panels).
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace widgetcolors {

// A filled background: the widget's own area and, for fields and lists, their base.
inline void setBackground(QWidget* widget, const QColor& color) {
  widget->setAutoFillBackground(true);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  pal.setColor(QPalette::Base, color);
  widget->setPalette(pal);
}

// A filled background of the widget's own area only: fields inside keep their base colour.
inline void fillWindow(QWidget* widget, const QColor& color) {
  widget->setAutoFillBackground(true);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  widget->setPalette(pal);
}

// The text colour of labels, fields and buttons.
inline void setTextColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::ButtonText, color);
  pal.setColor(QPalette::Text, color);
  widget->setPalette(pal);
}

}  // namespace widgetcolors
