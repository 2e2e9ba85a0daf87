/*
 * Lays out and paints rounded picture cells, either as one scrolling row or as a wrapping grid,
 * the mode being fixed at construction. The view keeps no pictures of its own: row count and cell
 * content are pulled through callbacks the owner fills in, so a repaint shows what the owner holds
 * at that moment. While painting, the delegate reads the mode and the current row back from the
 * view. A left click leaves as a signal carrying the row, and it is up to the owner to make that
 * row current.
 */
#include "ui/gallery/GalleryThumbnailView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/gallery/GalleryKeys.h"

namespace {

constexpr double kCorner = 12;
constexpr int kRing = 2;
constexpr int kPlayMark = 24;
constexpr int kExpiredMark = 30;

}  // namespace

class GalleryThumbnailView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(GalleryThumbnailView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int side = view_->mode() == Mode::Strip ? gallery::kStripCell : gallery::kGridCell;
    return {side, side};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!view_->cellAt) return;
    const Cell cell = view_->cellAt(index.row());
    // The inset keeps room for the ring inside the cell: a 60-point strip cell leaves a 56-point
    // picture with 2 points free on each side.
    const QRectF frame = QRectF(option.rect).adjusted(kRing, kRing, -kRing, -kRing);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(frame, kCorner, kCorner);
    // The black base stays visible while a picture has not arrived and behind the expired mark.
    painter->fillPath(clip, Qt::black);
    painter->setClipPath(clip);
    if (!cell.picture.isNull()) {
      painter->drawImage(frame, StyleUtil::cropItemImage(cell.picture, frame.size()));
    } else if (cell.expired) {
      static const QImage expired = StyleUtil::getImageByName(QStringLiteral("img_expired"));
      const QRectF mark(frame.center() - QPointF(kExpiredMark / 2.0, kExpiredMark / 2.0),
                        QSizeF(kExpiredMark, kExpiredMark));
      painter->drawImage(mark, expired);
    }
    if (cell.video) {
      static const QImage play = StyleUtil::getImageByName(QStringLiteral("play_video"));
      const QRectF mark(frame.center() - QPointF(kPlayMark / 2.0, kPlayMark / 2.0), QSizeF(kPlayMark, kPlayMark));
      painter->drawImage(mark, play);
    }
    const bool strip = view_->mode() == Mode::Strip;
    const bool current = strip && index.row() == view_->currentRow();
    // The half-transparent layer goes on last, so it dims the play mark together with the picture.
    if (strip && !current) painter->fillPath(clip, palette::mainText(0.5));
    // The ring lies outside the rounded clip and would be cut away if clipping stayed on.
    painter->setClipping(false);
    if (current) {
      QPen ring(palette::gallerySelection(), kRing);
      painter->setPen(ring);
      // A pen is centred on its path, so growing the frame by half the pen width, 1 point, makes
      // the 2-point stroke fill exactly the free border.
      painter->drawRoundedRect(frame.adjusted(-kRing / 2.0, -kRing / 2.0, kRing / 2.0, kRing / 2.0), kCorner, kCorner);
    }
    painter->restore();
  }

 private:
  GalleryThumbnailView* view_;
};

GalleryThumbnailView::GalleryThumbnailView(Mode mode, QWidget* parent) : PaintedListView(parent), mode_(mode) {
  // Without a rowCount callback the list counts as empty, so the view can exist before its owner
  // has set it up.
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(new Delegate(this));
  // Holds because sizeHint() depends on the mode alone and never on the row.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));
  if (mode == Mode::Strip) {
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setSpacing(gallery::kStripSpacing / 2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(gallery::kGridSpacing / 2);
    setViewportMargins(gallery::kGridInset, gallery::kGridInset, gallery::kGridInset, gallery::kGridInset);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
}

GalleryThumbnailView::~GalleryThumbnailView() = default;

// Neither scrolls nor checks the range: with -1 no row matches, so the whole strip is painted
// dimmed and without a ring.
void GalleryThumbnailView::setCurrentRow(int row) {
  current_ = row;
  viewport()->update();
}

void GalleryThumbnailView::scrollToRow(int row) {
  if (row < 0 || row >= numberOfRowsShown()) return;
  scrollTo(model()->index(row, 0),
           mode_ == Mode::Strip ? QAbstractItemView::PositionAtCenter : QAbstractItemView::PositionAtTop);
}

void GalleryThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  // The base class handler is not called, so cellClicked is the signal to listen to for clicks.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index.row() < numberOfRowsShown()) Q_EMIT cellClicked(index.row());
}
