#pragma once
// A section title with a line under it, for lists of the search's kind (the panel itself places
// none). A painted item. GUI thread only.
#include <QRectF>
#include <QString>

class QPainter;

class BoardSearchHeaderCellView {
 public:
  static constexpr int kFontSize = 15;
  static constexpr double kLeading = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchHeaderCellView"); }

  void setTitle(const QString& title) { title_ = title; }
  const QString& title() const { return title_; }

  void paint(QPainter* painter, const QRectF& rect) const;

 private:
  QString title_;
};
