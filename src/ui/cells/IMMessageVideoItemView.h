#pragma once
// The painted content of a video item: what the system keeps as a container view with image
// views and labels is here a set of parts with frames in the content's coordinates (origin
// top-left), built by the item and painted by one MessageItemView.
#include <QColor>
#include <QRectF>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/AnimatedPicture.h"

struct IMMessageVideoItem::Parts {
  QSizeF size;          // the container (cacheView)
  bool masked = false;  // the expired layout: thumbnail, dark cover and expired icon only
  cells::CellImage tempImageView;

  // Masked layout.
  QRectF expiredCover;
  cells::CellImage expiredIcon;

  // Normal layout, in painting order.
  QRectF tint;
  std::optional<cells::CellImage> forwardIcon;
  std::optional<cells::CellLabel> forwardLabel;
  cells::CellImage inProgressImageView;
  foundation::AnimatedPicturePtr inProgressAnimation;  // "icon_mark_video_cancel_80", played by the frame clock
  cells::CellImage playIconImageView;
  cells::CellLabel timeLabel;
  QRectF fileSizeLabelBGView;
  bool fileSizeLabelBGHidden = false;
  cells::CellLabel fileSizeLabel;
  cells::CellLabel progressLabel;
};

namespace videoitem {

// The content view of the item; it reads the item's parts when painted.
std::unique_ptr<MessageItemView> makeContentView(IMMessageVideoItem& item);

// A new player of the in-progress animation; null when the picture cannot be read.
foundation::AnimatedPicturePtr makeInProgressAnimation();

}  // namespace videoitem
