#pragma once
// Pictures, pointer gestures and a holding window for the capture editor's tests.
#include <QApplication>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "TestSupport.h"
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptorImageView.h"
#include "ui/capture/ScreenCaptureEditViewController.h"

namespace capturetest {

// A light grey-blue picture with a darker band, so drawn strokes stand out in pixels.
inline QImage picture(int width = 480, int height = 320) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0xd8, 0xe2, 0xee));
  QPainter painter(&image);
  painter.fillRect(QRect(0, height / 2 - 20, width, 40), QColor(0x9a, 0xa8, 0xba));
  painter.setPen(QColor(0x40, 0x48, 0x58));
  QFont font;
  font.setPixelSize(16);
  painter.setFont(font);
  painter.drawText(QRect(0, 12, width, 24), Qt::AlignCenter, QStringLiteral("Quarterly figures"));
  return image;
}

inline void send(QWidget* widget, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
                 Qt::MouseButtons buttons) {
  QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A left-button drag through the points, in the widget's coordinates (one point: a click).
inline void drag(QWidget* widget, const QList<QPointF>& points) {
  send(widget, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i < points.size(); ++i) send(widget, QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton);
  send(widget, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// A click on a drawn item: its recognizer acts once the press has been delivered.
inline void clickItem(QWidget* item, const QPointF& point) {
  send(item, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
  send(item, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
  testsupport::spinFor(0);
}

// The editor in a shown top-level window, as its owners hold it.
struct Host {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  ScreenCaptureEditViewController* editor = new ScreenCaptureEditViewController(window.get());

  explicit Host(const QImage& image = picture()) {
    editor->setupImageWithImage(image);
    window->resize(editor->sizeHint());
    editor->setGeometry(QRect(QPoint(0, 0), window->size()));
    window->show();
    testsupport::spinFor(0);
  }
  PaintableView* canvas() const { return editor->paintableView(); }
  // The items on the picture, bottom to top (the canvas left out).
  QList<QWidget*> items() const {
    QList<QWidget*> found;
    for (QObject* child : editor->imageView()->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget && !widget->isHidden() && widget != editor->paintableView()) found.append(widget);
    }
    return found;
  }
};

// Whether some pixel of the rectangle is close to the colour.
inline bool hasColorNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRect inside = area.intersected(rgb.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = rgb.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
          std::abs(c.blue() - color.blue()) <= tolerance)
        return true;
    }
  return false;
}

}  // namespace capturetest
