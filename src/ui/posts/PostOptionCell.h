#pragma once
// One entry of the room post list's kind picker ("All", "Post", "Album"): a painted row showing
// the kind's name; a click on it is reported by the list. GUI thread only.
#include <QRect>
#include <QString>
#include <memory>

class QPainter;

class PostOptionCellView {
 public:
  static constexpr int kCellHeight = 41;
  static int cellHeight() { return kCellHeight; }
  static QString cellReuseIdentifier() { return QStringLiteral("PostOptionCellView"); }

  QString title;
  // The picked kind is marked.
  bool picked = false;
  void paint(QPainter* painter, const QRect& rowRect, bool hovered) const;
};
using PostOptionCellViewPtr = std::shared_ptr<PostOptionCellView>;
