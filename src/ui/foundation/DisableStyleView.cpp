/*
 * Covers its content with a child mask while disabled and takes the mask off again when enabled.
 * maskView_ decides whether one has to be made, and resizing fits the masks to the new size.
 */
#include "ui/foundation/DisableStyleView.h"

#include <QResizeEvent>

#include "ui/foundation/ColorHex.h"
#include "ui/foundation/DisableMaskView.h"
#include "ui/foundation/Palette.h"

namespace {
constexpr double kMaskAlpha = 0.6;
}  // namespace

DisableStyleView::DisableStyleView(QWidget* parent) : QWidget(parent) {}

DisableStyleView::~DisableStyleView() = default;

void DisableStyleView::setDisableStyle(bool disable) {
  disableStyle_ = disable;
  if (disable) {
    if (!maskView_) setupMaskView();
    return;
  }
  // The pointer is cleared and the mask detached at once, so a later resize no longer finds it;
  // deleteLater() leaves the object alive until control returns to the event loop.
  if (maskView_) {
    QWidget* mask = maskView_;
    maskView_ = nullptr;
    mask->hide();
    mask->setParent(nullptr);
    mask->deleteLater();
  }
}

void DisableStyleView::setupMaskView() {
  auto* mask = new DisableMaskView(this);
  mask->setGeometry(rect());  // pinned to all four edges
  mask->setLayerBackgroundColor(foundation::colorFromHex(QStringLiteral(DNMR_HEX_WHITE), kMaskAlpha));
  mask->raise();
  // A child added to a parent already on screen stays hidden until shown.
  mask->show();
  maskView_ = mask;
}

void DisableStyleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every mask follows the container's edges, also one replaced by a later setupMaskView().
  for (auto* mask : findChildren<DisableMaskView*>(Qt::FindDirectChildrenOnly)) mask->setGeometry(rect());
}
