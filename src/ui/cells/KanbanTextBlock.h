#pragma once
// A block of text inside the kanban and album bubbles: laid out with one font both when it is
// measured and when it is painted, wrapped at word boundaries (inside a word only where it must),
// limited to a number of lines with the last shown line cut with an ellipsis at its tail.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <Qt>

class QPainter;

namespace cells {

struct KanbanTextBlock {
  QString text;
  QFont font;
  QColor color;
  int maxLines = 1;  // 0: no limit
  Qt::Alignment alignment = Qt::AlignLeft;
  QRectF frame;  // in the content's coordinates
  bool hidden = false;

  // The used size of the text laid out at the width: the widest shown line and the height of the
  // shown lines; zero for an empty text. Painting shows exactly these lines.
  static QSizeF measure(const QString& text, const QFont& font, double width, int maxLines);
  // Paints into the frame moved by `origin`, cut at its sides.
  void paint(QPainter& painter, const QPointF& origin) const;
};

}  // namespace cells
