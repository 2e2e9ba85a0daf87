#pragma once
// The painted parts of a message cell: what the system's cell keeps as labels, image views,
// buttons and overlays is here a plain value with its frame (cell coordinates), hidden flag and
// contents. Binding writes them, the kind's layout places them, painting and hit-testing read
// them. A kind holds only the optional parts its layout provides (std::optional: absent).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <Qt>
#include <optional>

#include "ui/cells/RichText.h"

class QPainter;

namespace cells {

// A text field: plain text, or styled text when `attributed` is set (it then wins).
struct CellLabel {
  QString text;
  std::optional<RichText> attributed;
  QColor textColor;
  QFont font;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QRectF frame;
  bool hidden = false;
  bool wraps = false;
  // The one-line text as last cut to its frame: painting every frame of a scroll need not
  // measure the same name again.
  struct Elided {
    QString text;
    QFont font;
    double width = -1;
    QString shown;
  };
  mutable Elided elided;

  void setText(const QString& value) {
    text = value;
    attributed.reset();
  }
  // The text shown (the styled one's plain text when there is one).
  QString shownText() const { return attributed ? attributed->plainText() : text; }
};

// An image view (or a plain coloured view when `image` is null and `background` is valid).
struct CellImage {
  QImage image;
  QString imageName;  // name the image came from; empty for a loaded picture
  QRectF frame;
  bool hidden = false;
  double cornerRadius = 0;
  QColor background;

  void setNamedImage(const QString& name, const QImage& img) {
    imageName = name;
    image = img;
  }
  void clearImage() {
    imageName.clear();
    image = QImage();
  }
};

// A button or a transparent click target: it takes presses inside its frame while shown.
struct CellButton {
  QRectF frame;
  bool hidden = false;
  QString imageName;
  QImage image;
  Qt::CursorShape cursor = Qt::PointingHandCursor;
};

// The circular transfer progress ring.
struct CellProgressRing {
  QRectF frame;
  bool hidden = true;
  double progress = 0;
  double lineWidth = 3;
  QColor tint;
};

// The spinning indicator shown while the chat view fetches a clicked picture.
struct CellSpinner {
  QRectF frame;
  bool hidden = true;
  bool spinning = false;
};

// The initials placeholder inside the avatar: a disc in `color` with `text` centred in white.
struct CellInitials {
  QString text;
  QColor color;
  bool hidden = false;
};

// Painting helpers shared by the cell and its kinds.
void paintLabel(QPainter& painter, const CellLabel& label);
void paintImage(QPainter& painter, const CellImage& image);
// Narrows the painter's clip to the frame with its corners rounded by `radius`.
void clipRounded(QPainter& painter, const QRectF& frame, double radius);
void paintRichText(QPainter& painter, const RichText& text, const QRectF& frame, Qt::Alignment alignment,
                   const QFont& font, const QColor& color);
// A named image from the resources, loaded once per name (GUI thread).
const QImage& cellImageNamed(const QString& name);
// A named image filled with one colour, kept per name and colour (GUI thread).
const QImage& cellImageNamed(const QString& name, const QColor& tint);

}  // namespace cells
