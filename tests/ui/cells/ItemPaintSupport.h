#pragma once
// Painting helpers of the message-list tests: a widget that paints through a function (so a
// painted item or label can be saved as a PNG with testsupport::saveSnapshot), and a plain
// painter of RichText runs on one line.
#include <QPainter>
#include <QWidget>
#include <functional>

#include "TestSupport.h"
#include "ui/cells/RichText.h"

namespace itempaint {

class PaintedWidget : public QWidget {
 public:
  PaintedWidget(QSize size, std::function<void(QPainter&)> paint) : paint_(std::move(paint)) {
    resize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// Saves what `paint` draws on a white canvas of the size as <name>.png; the file's path.
inline QString snapshot(QSize size, const QString& name, std::function<void(QPainter&)> paint) {
  PaintedWidget widget(size, std::move(paint));
  return testsupport::saveSnapshot(&widget, name);
}

// Draws the runs one after another on the base line at `origin`; answers the drawn width.
inline double paintRuns(QPainter& painter, const RichText& text, QPointF origin) {
  double x = origin.x();
  for (const RichTextRun& run : text.runs) {
    if (run.isAttachment()) {
      const QRectF target = run.attachmentBounds.translated(x, origin.y());
      painter.drawImage(target, run.attachment);
      x += run.attachmentBounds.width();
      continue;
    }
    QFont font = run.font.value_or(text.font.value_or(QFont()));
    painter.setFont(font);
    painter.setPen(run.color.value_or(text.color.value_or(Qt::black)));
    painter.drawText(QPointF(x, origin.y()), run.text);
    x += QFontMetricsF(font).horizontalAdvance(run.text);
  }
  return x - origin.x();
}

}  // namespace itempaint
