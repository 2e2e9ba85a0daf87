#pragma once
// One label per row with a check mark, for lists of the search's kind (the panel itself places
// none): the label's title on its palette colour in a rounded band, the check mark when chosen.
// A painted item. GUI thread only.
#include <QColor>
#include <QRectF>
#include <QString>

#include "core/kanban/KanbanData.h"

class QPainter;

class BoardSearchTagCellView {
 public:
  static constexpr int kFontSize = 14;
  static constexpr double kBandHeight = 28;
  static constexpr double kCheckSize = 20;
  static constexpr double kLeading = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchTagCellView"); }

  void setData(const BoardTag& tag, bool selected);
  const QString& title() const { return title_; }
  const QColor& bandColor() const { return bandColor_; }
  bool checkMarkShown() const { return selected_; }

  void paint(QPainter* painter, const QRectF& rect) const;

 private:
  QString title_;
  QColor bandColor_;
  bool selected_ = false;
};
