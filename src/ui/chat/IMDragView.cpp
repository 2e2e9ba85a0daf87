/*
 * Paints a drop overlay and turns what is dropped on it into a list of objects. Showing the
 * overlay, or resizing it while shown, goes through updateShapLayer, which rebuilds the dashed
 * frame only for new bounds; paintEvent then draws that stored path. Drags are accepted without
 * looking at their contents. On a drop, performDragOperation reads the data with readDropObjects
 * and emits dragView if anything was found.
 */
#include "ui/chat/IMDragView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPen>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kSendTitleKey = QStringLiteral("Drag files here to send");
const QString kAddTitleKey = QStringLiteral("Drag files here to add");

}  // namespace

IMDragView::IMDragView(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  title_ = foundation::localized(kSendTitleKey);
  icon_ = StyleUtil::getImageByName(QStringLiteral("icon_chat_file"));
}

IMDragView::~IMDragView() = default;

QString IMDragView::addFilesTitle() {
  return foundation::localized(kAddTitleKey);
}

void IMDragView::setupTitle(const QString& title) {
  if (title.isEmpty()) return;
  title_ = title;
  update();
}

// The frame is updated first, so that the first paint after showing already has a path for the
// current size.
void IMDragView::setVisible(bool visible) {
  if (visible) updateShapLayer();
  QWidget::setVisible(visible);
}

void IMDragView::updateShapLayer() {
  // The count test matters for an overlay of zero size: its rect() equals the default
  // frameBounds_, so the comparison alone would skip the first build.
  if (frameBuilds_ > 0 && frameBounds_ == rect()) return;
  frameBounds_ = rect();
  QPainterPath path;
  path.addRect(QRectF(kFrameInset, kFrameInset, width() - 2 * kFrameInset, height() - 2 * kFrameInset));
  framePath_ = path;
  ++frameBuilds_;
  update();
}

void IMDragView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize while shown would leave the frame at the old size until the next showing.
  if (isVisible()) updateShapLayer();
}

QFont IMDragView::titleFont() const {
  QFont font = this->font();
  font.setPixelSize(kTitleFontSize);
  font.setBold(true);
  return font;
}

QSize IMDragView::titleSize() const {
  const QFontMetrics metrics(titleFont());
  return QSize(metrics.horizontalAdvance(title_) + 4, metrics.height());
}

// Icon, gap and title are centred as one block. With a 200 by 24 title in a 400 by 300 overlay the
// block is 240 by 30 at (80, 135); the icon sits there and the title at (120, 138).
QRect IMDragView::iconRect() const {
  const QSize text = titleSize();
  const int holderWidth = kIconSize + kIconTitleGap + text.width();
  const int holderHeight = std::max(kIconSize, text.height());
  const QPoint origin((width() - holderWidth) / 2, (height() - holderHeight) / 2);
  return QRect(origin.x(), origin.y() + (holderHeight - kIconSize) / 2, kIconSize, kIconSize);
}

// Repeats the block arithmetic of iconRect; change both together or the icon and the title drift
// apart.
QRect IMDragView::titleRect() const {
  const QSize text = titleSize();
  const int holderWidth = kIconSize + kIconTitleGap + text.width();
  const int holderHeight = std::max(kIconSize, text.height());
  const QPoint origin((width() - holderWidth) / 2, (height() - holderHeight) / 2);
  return QRect(origin.x() + kIconSize + kIconTitleGap, origin.y() + (holderHeight - text.height()) / 2, text.width(),
               text.height());
}

void IMDragView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette::whiteVeil());
  QPen pen(palette::inkMedium());
  pen.setWidthF(1);
  // Dash lengths of a QPen count in pen widths: 5 pt on, 5 pt off at width 1.
  pen.setDashPattern({kDashLength, kDashLength});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(framePath_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!icon_.isNull()) painter.drawImage(iconRect(), icon_);
  // Replaces the dashed frame pen, whose colour the title would otherwise take.
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(titleFont());
  painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void IMDragView::dragEnterEvent(QDragEnterEvent* event) {
  event->acceptProposedAction();
}

void IMDragView::dragMoveEvent(QDragMoveEvent* event) {
  event->acceptProposedAction();
}

QVariantList IMDragView::readDropObjects(const QMimeData* mime) {
  QVariantList objects;
  if (!mime) return objects;
  bool localFile = false;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) {
      objects << QVariant::fromValue(url);
      localFile = true;
    } else if (url.isValid() && !url.isEmpty()) {
      objects << QVariant(url.toString());
    }
  }
  // One local file settles the result: image data or text carried along with it is not reported a
  // second time.
  if (localFile) return objects;
  if (mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    // The picture replaces links collected above, so an image dragged together with its web
    // address yields the image alone.
    if (!image.isNull()) return QVariantList{QVariant::fromValue(image)};
  }
  // Links go before text, so a link that also carries its address as text is reported once.
  if (!objects.isEmpty()) return objects;
  if (mime->hasText() && !mime->text().isEmpty()) objects << QVariant(mime->text());
  return objects;
}

bool IMDragView::performDragOperation(const QMimeData* mime) {
  const QVariantList objects = readDropObjects(mime);
  if (!objects.isEmpty()) Q_EMIT dragView(this, objects);
  return true;
}

void IMDragView::dropEvent(QDropEvent* event) {
  if (performDragOperation(event->mimeData())) event->acceptProposedAction();
}
