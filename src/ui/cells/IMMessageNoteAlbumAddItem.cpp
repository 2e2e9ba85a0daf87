/*
 * Shows a note album message as a bubble with a heading, the album name and a cover picture. The
 * first mediaView() lays out the parts, creates the view, and then uses the message's own cover or
 * starts a download. The downloader is one function shared by all items and has to be set before a
 * card is built for that card to fetch its cover. The view reads the cover from the item at each
 * paint, so an arriving picture needs only needsDisplay().
 */
#include "ui/cells/IMMessageNoteAlbumAddItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Equals the radius that bubbleGradientView() gives the bubble, so the clip and the background
// follow one outline.
constexpr double kCornerRadius = 16;

QFont headingFont() {
  return DefaultStyle::systemFont(14);
}
QFont nameFont() {
  return DefaultStyle::systemFont(14, true);
}

// A function-local static is constructed at its first use, so setCoverDownload() does not depend
// on the order in which globals are initialised. Until it is set the function is empty, which
// startCoverDownload() tests for.
IMMessageNoteAlbumAddItem::CoverDownload& coverDownload() {
  static IMMessageNoteAlbumAddItem::CoverDownload download;
  return download;
}

class NoteAlbumView : public cells::KanbanBubbleView<IMMessageNoteAlbumAddItem> {
 public:
  NoteAlbumView(IMMessageNoteAlbumAddItem& item, QSizeF size) : KanbanBubbleView(item), size_(size) {}

 protected:
  void paintParts(QPainter& painter, QPointF o, const IMMessageNoteAlbumAddItem::Parts& parts) const override {
    // Clips everything drawn below, so the cover's square corners follow the rounded bubble.
    cells::clipRounded(painter, QRectF(o, size_), kCornerRadius);
    item_.bubbleGradientView().paint(painter, o);
    const QImage& cover = item_.coverImage();
    if (!cover.isNull()) {
      // Aspect fill: the cover covers its whole area, centred, cut at the sides.
      const QRectF area = parts.coverImageView.translated(o);
      // For a 200 x 200 area a 400 x 200 cover keeps its size and loses 100 at each side.
      const QSizeF filled = QSizeF(cover.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
      painter.save();
      painter.setClipRect(area, Qt::IntersectClip);
      painter.drawImage(QRectF(area.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), cover);
      painter.restore();
    }
    parts.topLabel.paint(painter, o);
    parts.subLabel.paint(painter, o);
  }

 private:
  QSizeF size_;
};

}  // namespace

IMMessageNoteAlbumAddItem::IMMessageNoteAlbumAddItem() = default;
IMMessageNoteAlbumAddItem::~IMMessageNoteAlbumAddItem() = default;

void IMMessageNoteAlbumAddItem::setCoverDownload(CoverDownload download) {
  coverDownload() = std::move(download);
}

QString IMMessageNoteAlbumAddItem::getPayloadContent() const {
  if (!noteMessageInfo) return QStringLiteral("");
  const QString name = noteMessageInfo->getPayloadContent();
  // The result is never null: a missing message or a null name gives an empty string.
  return name.isNull() ? QStringLiteral("") : name;
}

QRectF IMMessageNoteAlbumAddItem::getPayloadContentRect() const {
  const QString name = getPayloadContent();
  if (name.isEmpty()) return {};
  // Measured in the bold font the name is drawn in, at most two lines.
  const QSizeF used = cells::KanbanTextBlock::measure(name, nameFont(), kNameMaxWidth, 2);
  return QRectF(0, 0, std::ceil(used.width()), std::ceil(used.height()));
}

QSizeF IMMessageNoteAlbumAddItem::mediaViewDisplaySize() {
  // A missing name has an empty rectangle and adds no height.
  return {kWidth, getPayloadContentRect().height() + 49 + kCoverHeight};
}

MessageItemView* IMMessageNoteAlbumAddItem::mediaView() {
  if (!noteMessageInfo) return nullptr;
  if (!cachedView_) {
    const QSizeF size = mediaViewDisplaySize();
    cells::placeKanbanBubble(*this, size);

    Parts p;
    const double inner = kWidth - 2 * kTextInset;
    p.topLabel.text = getTopText();
    p.topLabel.font = headingFont();
    p.topLabel.color = textColor();
    p.topLabel.frame = QRectF(kTextInset, kTextInset, inner, kHeadingHeight);
    p.subLabel.text = getPayloadContent();
    p.subLabel.font = nameFont();
    p.subLabel.color = textColor();
    p.subLabel.maxLines = 2;
    // Uses the name height that mediaViewDisplaySize() also adds, so the cover below moves down by
    // as much as the bubble grows.
    p.subLabel.frame = QRectF(kTextInset, p.topLabel.frame.bottom() + 8, inner, getPayloadContentRect().height());
    p.coverImageView = QRectF(0, p.subLabel.frame.bottom() + 8, kWidth, kCoverHeight);
    parts_ = std::move(p);
    cachedView_ = std::make_unique<NoteAlbumView>(*this, size);

    // The choice between a ready cover and a download is made once, here.
    if (!noteMessageInfo->coverImage.isNull())
      coverImage_ = noteMessageInfo->coverImage;
    else
      startCoverDownload();
  }
  return cachedView_.get();
}

void IMMessageNoteAlbumAddItem::startCoverDownload() {
  const std::optional<cells::NoteMessageFields::CoverRequest> request = noteMessageInfo->coverRequest();
  if (!request) {
    // A message without a file has no cover to expect, so only one with a file is worth a warning.
    if (noteMessageInfo->file) DLogWarn("album cover ids are missing or malformed; the cover is not fetched");
    return;
  }
  if (!coverDownload()) {
    DLogInfo("post files cannot be fetched yet; the album cover is not fetched");
    return;
  }
  // Set only once a download really starts, and cleared when it ends, with or without a usable
  // picture.
  loadingCover_ = true;
  QPointer<IMMessageNoteAlbumAddItem> weakSelf(this);
  coverDownload()(*request, [weakSelf](const std::optional<QByteArray>& data) {
    // Decoded where the bytes arrived, applied on the GUI thread while the item exists.
    QImage image;
    // Missing, empty and undecodable data all leave the image null, so the single null check below
    // handles every failure. QImage, unlike QPixmap, may be created off the GUI thread.
    if (data && !data->isEmpty()) image = QImage::fromData(*data);
    platform::DispatchQueue::main()->async([weakSelf, image] {
      // Checked here and not where the bytes arrive: the item lives on the GUI thread, so it
      // cannot be destroyed between this test and its use.
      if (!weakSelf) return;
      weakSelf->loadingCover_ = false;
      if (image.isNull()) return;
      weakSelf->coverImage_ = image;
      Q_EMIT weakSelf->needsDisplay();
    });
  });
}

void IMMessageNoteAlbumAddItem::setTextColor(const QColor& color) {
  // The base keeps the colour for a card not built yet, as mediaView() reads textColor(). An
  // existing card has its own copies in the labels, which are updated below.
  IMMessageItem::setTextColor(color);
  if (!parts_) return;
  parts_->topLabel.color = color;
  parts_->subLabel.color = color;
}
