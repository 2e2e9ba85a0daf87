#pragma once
// Pointer events and pixel reads shared by the button and styled-view tests.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

namespace buttonstest {

inline void sendEnter(QWidget* widget, QPointF position = QPointF(5, 5)) {
  QEnterEvent event(position, widget->mapTo(widget->window(), position), widget->mapToGlobal(position));
  QCoreApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

// A mouse event as the window system delivers it; answers whether the widget accepted it.
inline bool sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::NoButton) {
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
  QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

inline void click(QWidget* widget, QPointF position = QPointF(5, 5)) {
  sendMouse(widget, QEvent::MouseButtonPress, position);
  sendMouse(widget, QEvent::MouseButtonRelease, position);
}

// The widget as it draws itself, on a known backdrop so that clear areas read as that colour.
inline QImage render(QWidget* widget, const QColor& backdrop = QColor(0, 0, 0)) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(backdrop);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Equal within a small tolerance per channel (antialiasing, gradient dithering).
inline bool near(const QColor& actual, const QColor& expected, int tolerance = 3) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace buttonstest

#define EXPECT_COLOR_NEAR(actual, expected)                                                      \
  EXPECT_TRUE(buttonstest::near((actual), (expected)))                                           \
      << #actual << " = " << QColor(actual).name(QColor::HexArgb).toStdString() << ", expected " \
      << QColor(expected).name(QColor::HexArgb).toStdString()
