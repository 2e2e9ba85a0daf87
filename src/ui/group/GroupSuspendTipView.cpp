/*
 * Paints the bar itself and leaves the text to a child label, which is fitted again at each
 * resize. The label's colour and font are set once, at construction.
 */
#include "ui/group/GroupSuspendTipView.h"

#include <QLabel>
#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
const QString kSuspendedKey = QStringLiteral("This group cannot be used anymore as it has been suspended.");
}  // namespace

GroupSuspendTipView::GroupSuspendTipView(QWidget* parent) : QWidget(parent) {
  label_ = new QLabel(foundation::localized(kSuspendedKey), this);
  label_->setAlignment(Qt::AlignCenter);
  // One line, as the bar is; a translation longer than the bar is cut, not wrapped.
  label_->setWordWrap(false);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, palette::mainText());
  label_->setPalette(palette);
  QFont font = label_->font();
  font.setPixelSize(15);
  label_->setFont(font);
}

GroupSuspendTipView::~GroupSuspendTipView() = default;

void GroupSuspendTipView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette::windowBackground());
  // Drawn after the background, which would otherwise cover it.
  painter.fillRect(QRect(0, 0, width(), 1), palette::separator());
}

void GroupSuspendTipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Starts one pixel down to keep the separator visible: a 400 by 80 bar gives a label 376 wide
  // and 79 high.
  label_->setGeometry(rect().adjusted(12, 1, -12, 0));
}
