#pragma once
// A clip view (the visible part of a larger document view) that keeps the document centred
// while it is smaller than the visible area, and otherwise never shows a gap past any edge of
// the document and its content insets.
//
// The bounds are the visible rectangle in document coordinates: their origin is the scroll
// position, their size the view's own size. Coordinates run from the top, so the top inset is
// the one at the small-y side.
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class CenterClipView : public QWidget {
  Q_OBJECT

 public:
  explicit CenterClipView(QWidget* parent = nullptr);
  ~CenterClipView() override;

  // The view becomes a child; its frame in document coordinates is its geometry at the time.
  QWidget* documentView() const { return documentView_; }
  void setDocumentView(QWidget* view);

  QMarginsF contentInsets() const { return contentInsets_; }
  void setContentInsets(const QMarginsF& insets);

  QRectF bounds() const;
  // The document view's frame in document coordinates (empty without one).
  QRectF documentFrame() const;
  // Scrolls to the point as far as constrainBoundsRect() allows.
  void scrollToPoint(const QPointF& point);

  // The rectangle the bounds may take for a proposed one: the proposed size, with the origin
  // centring a smaller document or keeping a larger one from leaving a gap at an edge. Edges
  // are moved to the nearest device pixel. Without a document view the proposal is kept.
  QRectF constrainBoundsRect(const QRectF& proposed) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyBounds(const QRectF& bounds);

  QPointer<QWidget> documentView_;
  QMarginsF contentInsets_;
  QPointF boundsOrigin_;
  bool applying_ = false;
};
