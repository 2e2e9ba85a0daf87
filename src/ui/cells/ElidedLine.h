#pragma once
// One line of text cut with an ellipsis at a width (a chat row's name or preview), laid out once
// per text, font, width and coloured ranges and kept, so painting it again shapes nothing. Its
// colour emoji stand in as in message texts (EmojiPictureCache), but in right-to-left lines.
// The cut is the one QFontMetricsF::elidedText makes. GUI thread only.
#include <QCache>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include "ui/cells/LayoutStandIns.h"

class QPainter;

class ElidedLine {
 public:
  struct ColouredRange {
    int start = 0;
    int length = 0;
    QColor color;
  };

  ElidedLine(const QString& text, const QFont& font, double width, const QList<ColouredRange>& ranges);

  // The text as drawn: whole, or cut with the ellipsis.
  QString text() const { return layout_.text(); }
  // Draws the line in the painter's pen, vertically centred in the box, from its left edge.
  void paint(QPainter& painter, const QRectF& box) const;

  // The kept line of these; laid out now when there is none. A text beyond
  // foundation::kPreviewTextLimit is laid out as its start and an ellipsis.
  static const ElidedLine& cached(const QString& text, const QFont& font, double width,
                                  const QList<ColouredRange>& ranges);
  // Lines laid out by cached(), over the program's life.
  static int made();

 private:
  void layOut(const QString& text, const QFont& font, double width, const QList<ColouredRange>& ranges);

  QTextLayout layout_;
  double height_ = 0;
  LayoutStandIns emoji_;
};
