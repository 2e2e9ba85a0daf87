#pragma once
// The colour emoji of one QTextLayout standing in (EmojiPictureCache): their formats are set with
// the layout's own before its lines are made, where the lines put them is noted after, and they
// are painted over the lines as drawn. GUI thread only.
#include <QList>
#include <QPointF>
#include <QTextLayout>
#include <utility>
#include <vector>

#include "ui/cells/EmojiPictureCache.h"

class QPainter;

class LayoutStandIns {
 public:
  // Sets the formats on the layout, those of the stand-ins of its text (in its font) added when
  // `standIns` is set. Clusters meeting a range of `leftAlone` ([start, end)) are laid out as they
  // are.
  void setFormats(QTextLayout& layout, QList<QTextLayout::FormatRange> formats, bool standIns,
                  const QList<std::pair<int, int>>& leftAlone = {});
  // Notes where the layout's lines (made now) put the stand-ins; one past the lines is not drawn.
  void place(const QTextLayout& layout);
  // The emoji of line `line`, drawn at `origin` as QTextLine::draw takes it.
  void paintLine(QPainter& painter, int line, const QPointF& origin) const;
  // The emoji of every line, the layout drawn at `origin`.
  void paint(QPainter& painter, const QPointF& origin) const;
  bool isEmpty() const { return emoji_.empty(); }

  // In a line holding right-to-left text the pictures' pixels differed from the shaped emoji's at
  // a device pixel ratio of 2, so labels and cut lines keep such a text's emoji shaped.
  static bool holdsRightToLeft(const QString& text);

 private:
  struct Placed {
    emojistandin::StandIn standIn;
    int line = -1;         // -1: past the lines
    QPointF baseLineLeft;  // layout coordinates
  };
  std::vector<Placed> emoji_;
};
