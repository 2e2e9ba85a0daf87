#pragma once
// A text laid out as QPainter::drawText(rect, text, option) lays it out, kept per text, font,
// rectangle size and option, so that painting it again shapes nothing: the labels of cells, the
// quote of a reply, a link preview's lines. Its colour emoji stand in as in message texts
// (LayoutStandIns), but in right-to-left text. What this does not follow of drawText (tabs,
// length variants, right-aligned right-to-left lines) is drawn by drawText itself. GUI thread
// only.
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <vector>

#include "ui/cells/LayoutStandIns.h"

class QPainter;

class DrawnText {
 public:
  // `wraps`: lines break at the rectangle's width (drawText with an option wrapping, or the flag
  // Qt::TextWordWrap).
  DrawnText(const QString& text, const QFont& font, const QSizeF& size, const QTextOption& option, bool wraps);

  // Draws in the painter's pen where drawText would in `rect` (of the size laid out at), clipped
  // to it when the text reaches past it.
  void paint(QPainter& painter, const QRectF& rect) const;

  // The kept text of these; laid out now when there is none.
  static const DrawnText& cached(const QString& text, const QFont& font, const QSizeF& size, const QTextOption& option,
                                 bool wraps);
  // As painter.drawText(rect, text, option) in the font.
  static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   const QTextOption& option);
  // As painter.drawText(rect, flags, text) in the font; alignment, Qt::TextWordWrap and
  // Qt::TextSingleLine only.
  static void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font);
  // Texts laid out by cached(), over the program's life.
  static int made();

 private:
  QString text_;  // as given, for drawText
  QFont font_;
  QTextOption option_;
  bool wraps_ = false;
  bool direct_ = false;
  QTextLayout layout_;
  std::vector<double> lineLefts_;
  double left_ = 0;  // the lines' bounds, from the rectangle's top-left
  double top_ = 0;
  double width_ = 0;
  double height_ = 0;
  LayoutStandIns emoji_;
};
