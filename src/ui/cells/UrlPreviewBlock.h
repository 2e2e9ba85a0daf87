#pragma once
// The link preview card of a text bubble, painted as a block: a top line, the page's title (one
// line, or up to three when there is no description), its description (up to two lines) and,
// when the preview has one, a 48-point picture in the top-right corner. A click anywhere on the
// card hands the preview to the delegate.
#include <QColor>
#include <QRectF>

#include "core/linkpreview/LinkPreviewInfo.h"

class QPainter;

class IMURLPreviewView;

class IMURLPreviewViewDelegate {
 public:
  virtual ~IMURLPreviewViewDelegate() = default;
  virtual void urlPreviewView(IMURLPreviewView* view, const LinkPreviewInfoPtr& info) = 0;
};

class IMURLPreviewView {
 public:
  void setInfo(const LinkPreviewInfoPtr& info) { info_ = info; }
  const LinkPreviewInfoPtr& info() const { return info_; }
  // Both texts take this colour.
  QColor textColor;
  IMURLPreviewViewDelegate* delegate = nullptr;
  // Set by the owner, in its coordinates (origin top-left).
  QRectF frame;

  void paint(QPainter& painter) const;
  // A press at a point of the owner's coordinates; true when it landed on the card.
  bool click(const QPointF& pos);

  static double titleLabelRequiredHeight();
  static double descLabelRequiredHeight();
  static double previewViewNeedHeight();
  static double previewViewNeedWidth(const LinkPreviewInfo* info, double maxWidth);

 private:
  LinkPreviewInfoPtr info_;
};
