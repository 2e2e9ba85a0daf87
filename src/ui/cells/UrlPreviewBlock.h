#pragma once
// The link preview card of a text bubble, painted as a block: a top line, the page's title (one
// line, or up to three when there is no description), its description (up to two lines) and,
// when the preview has one, a 48-point picture in the top-right corner. A click anywhere on the
// card hands the preview to the delegate.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>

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
  // A text's lines as last broken.
  struct Lines {
    QString text;
    QFont font;
    double width = -1;
    int maxLines = 0;
    QStringList shown;
    static QStringList of(const QString& text, const QFont& font, double width, int maxLines);
  };
  static void drawLines(QPainter& painter, Lines& lines, const QRectF& rect, const QString& text, const QFont& font,
                        int maxLines);

  LinkPreviewInfoPtr info_;
  mutable Lines titleLines_;
  mutable Lines descLines_;
};
