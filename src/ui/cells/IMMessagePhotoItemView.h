#pragma once
// The painted bubble of a photo row, laid out once by its item: the dimmed frame, the inner
// rounded area with the bubble gradient, the light backdrop and the picture on it, the forwarded
// band across the top, the caption under the picture, or the expired placeholder. The picture
// part is what the item updates when a picture arrives after the bubble was built; a GIF picks
// its frame from the frame clock each time it is painted.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/MessageItemView.h"
#include "ui/cells/RichText.h"
#include "ui/foundation/AnimatedPicture.h"

class QPainter;
class QTextLayout;

namespace photoview {

// The picture view: the GIF when there is one, else the still picture, scaled down to fit (never
// up) and centred in its frame.
struct PictureView {
  QRectF frame;
  double cornerRadius = 0;
  QImage image;
  foundation::AnimatedPicturePtr gif;
};

// The forwarded-from band: 50 high, from clear at its bottom to 30 % black at its top, with the
// white forward icon and the white line of who forwarded.
struct ForwardBand {
  QRectF frame;
  QRectF iconFrame;
  QRectF labelFrame;
  RichText text;
  QFont font;
};

struct CaptionLabel {
  QString text;
  QFont font;
  QColor textColor;
  QRectF frame;
  // Laid out once at the frame's width when the label is made; every paint draws it.
  std::shared_ptr<QTextLayout> laidOut;
};

// Lays a caption out at the width (word wrap, inside a word where it must); the used height. The
// one layout both measuring and painting go through.
double layoutCaption(QTextLayout& layout, const QString& text, const QFont& font, double width);

// Builds the forwarded band over `reference` (in the bubble's coordinates).
ForwardBand makeForwardBand(const QRectF& reference, const RichText& text);
void paintForwardBand(QPainter& painter, const ForwardBand& band);
// Draws the picture scaled down to fit and centred in `frame` (clip set by the caller).
void paintPicture(QPainter& painter, const QRectF& frame, const QImage& image,
                  const foundation::AnimatedPicturePtr& gif);

class IMMessagePhotoItemView : public MessageItemView {
 public:
  enum class Layout { Normal, Expired, ForwardExpired };

  Layout layout = Layout::Normal;
  QSizeF size;
  QRectF innerFrame;  // normal layout: the rounded area 2 inside the bubble
  // The item's bubble background (its colours follow the highlight); normal layout only.
  const BubbleBackground* gradient = nullptr;
  QRectF backdropFrame;
  PictureView picture;
  std::optional<ForwardBand> forward;
  std::optional<CaptionLabel> caption;
  bool expiredOverlay = false;

  void paint(QPainter& painter, const QRectF& rect) const override;
  bool isAnimating() const override { return picture.gif && picture.gif->isAnimated(); }
};

}  // namespace photoview
