#pragma once
// A scroll view whose document can be magnified: the wheel zooms in steps of 10% around the
// pointer between the owner's limits, a drag pans while magnified (where the document does not
// take the press itself), a right click returns to the natural size. Magnification is off until
// the owner allows it; a touchpad pinch zooms too. The document is a widget shown at the magnification.
#include <QGraphicsView>
#include <QPointF>
#include <QPointer>
#include <optional>

class QGraphicsProxyWidget;

class MagnifyingScrollView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit MagnifyingScrollView(QWidget* parent = nullptr);
  ~MagnifyingScrollView() override;

  // The shown widget (not owned before it is set; owned by the view's scene after).
  QWidget* documentView() const { return document_; }
  void setDocumentView(QWidget* view);

  bool allowsMagnification() const { return allowsMagnification_; }
  void setAllowsMagnification(bool allows);
  qreal minMagnification() const { return minMagnification_; }
  void setMinMagnification(qreal value) { minMagnification_ = value; }
  qreal maxMagnification() const { return maxMagnification_; }
  void setMaxMagnification(qreal value) { maxMagnification_ = value; }
  qreal magnification() const { return magnification_; }
  // Clamped to the limits; the document point under `point` (view coordinates) stays there.
  void setMagnification(qreal magnification, const QPointF& point);

  // Where a pan drag began, in document coordinates; absent outside a drag.
  std::optional<QPointF> initialLocationInScrollView() const { return initialLocation_; }

  // The open hand over the whole view while magnified, the arrow otherwise (when allowed).
  void updateCursorRect();

 Q_SIGNALS:
  // The visible part of the document changed through magnification.
  void boundsDidChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // A touchpad pinch zooms around the fingers.
  bool viewportEvent(QEvent* event) override;

 private:
  void updateSceneRect();

  QPointer<QWidget> document_;
  QGraphicsProxyWidget* proxy_ = nullptr;
  bool allowsMagnification_ = false;
  qreal minMagnification_ = 0.25;
  qreal maxMagnification_ = 4;
  qreal magnification_ = 1;
  std::optional<QPointF> initialLocation_;
};
