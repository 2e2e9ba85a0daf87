/*
 * Paints one list row from plain members: the setters fill them, and paint and the hit-area
 * methods only read them. Both take the row's rectangle from the caller, so the places drawn and
 * the places clicked must be changed together. Three setters write the same state icon, so the
 * last one called decides it. Pictures come from a shared cache and, when absent there, from a
 * load that ends in a repaint request.
 */
#include "ui/stickers/StickerTableCellView.h"

#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerStoreLists.h"
#include "ui/stickers/StickerStorePictures.h"

namespace {

constexpr int kTextGap = 12;
constexpr int kTrailing = 16;
constexpr int kNewMarkSide = 8;
constexpr int kDeleteSide = 20;

QImage namedImage(const QString& name) {
  return StyleUtil::getImageByName(name);
}

}  // namespace

void StickerTableCellView::setData(const StickerSetPtr& set, int localeLanguage) {
  // A null set changes nothing, so a reused row would go on showing its former set unless
  // prepareForReuse ran first. A set without localized texts likewise leaves the title as it was.
  if (!set) return;
  setSticker(set->main);
  if (set->hasLocalizedTexts()) {
    title_ = stickerstore::localeText(*set, stickerstore::rowLanguageKey(localeLanguage), QStringLiteral("title"));
  }
  countText_ = stickerstore::countText(set->downloadCount);
}

void StickerTableCellView::setSticker(const StickerPtr& sticker) {
  reloadKey_ = stickerstore::reloadKeyOf(sticker);
  avatar_ = stickerstore::cachedPicture(sticker);
  // An empty key means there is nothing to load, and the row is then painted without a picture.
  if (!avatar_.isNull() || reloadKey_.isEmpty()) return;
  // The list binds rows anew for every paint, so the picture lands in the shared cache and the
  // row asks for a repaint; the next bind finds it there.
  auto arrived = pictureArrived;
  // The callback holds a copy of pictureArrived and nothing of the cell, so it still works when
  // the cell has been rebound or destroyed by the time the picture comes. A handler set after this
  // call is not used for this load.
  stickerstore::loadPicture(sticker, [arrived](const QImage& picture) {
    if (!picture.isNull() && arrived) arrived();
  });
}

void StickerTableCellView::setIsDownloaded(bool downloaded) {
  downloaded_ = downloaded;
  stateIcon_ =
      downloaded ? QStringLiteral("icon_navigation_check_gradient") : QStringLiteral("icon_me_download_gradient");
}

void StickerTableCellView::setEditMode(bool editMode) {
  editMode_ = editMode;
  // Turning edit mode off does not bring the download or check icon back; setIsDownloaded has to
  // run again for that.
  if (editMode) stateIcon_ = QStringLiteral("ic_sticker_arrange");
}

void StickerTableCellView::setFetch(Fetch fetch, const QString& progress) {
  fetch_ = fetch;
  progressText_ = fetch == Fetch::Fetching ? progress : QString();
  // In edit mode the drag handle stays through every fetch state, and secondLine carries the
  // progress instead.
  if (editMode_) return;
  if (fetch == Fetch::Fetching) stateIcon_.clear();
  if (fetch == Fetch::Failed) stateIcon_ = QStringLiteral("icon_me_download_gradient");
}

QString StickerTableCellView::secondLine() const {
  if (fetch_ == Fetch::Failed) return foundation::localized(QStringLiteral("msg_sticker_set_download_failed"));
  if (fetch_ == Fetch::Fetching && editMode_) return progressText_;
  return countText_;
}

void StickerTableCellView::prepareForReuse() {
  title_.clear();
  progressText_.clear();
  fetch_ = Fetch::None;
  countText_.clear();
  avatar_ = QImage();
  stateIcon_.clear();
  reloadKey_.clear();
  editMode_ = false;
  downloaded_ = false;
  newMarkHidden_ = true;
}

QRect StickerTableCellView::downloadButtonRect(const QRect& rect) const {
  if (editMode_ || fetch_ == Fetch::Fetching) return {};
  // Wider than the icon and as high as the row: in a row spanning x 0 to 359 the icon covers 320
  // to 343, while the hit area starts at 311 and runs through the row's right edge.
  return QRect(rect.right() - kTrailing - kIconSide - 8, rect.top(), kIconSide + 16 + kTrailing, rect.height());
}

QRect StickerTableCellView::deleteButtonRect(const QRect& rect) const {
  if (!editMode_) return {};
  // 41 points wide, ending 4 points short of the picture, which starts at 45 in edit mode.
  return QRect(rect.left(), rect.top(), kLeadingEdit - 4, rect.height());
}

QRect StickerTableCellView::dragHandleRect(const QRect& rect) const {
  if (!editMode_) return {};
  return QRect(rect.right() - kTrailing - kIconSide - 8, rect.top(), kIconSide + 16 + kTrailing, rect.height());
}

void StickerTableCellView::paint(QPainter* painter, const QRect& rect, bool clicked) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (clicked) painter->fillRect(rect, palette::inkShadow());

  if (editMode_) {
    // QRect::center() rounds down for even sizes, hence the + 1 here and below: in a row at y 0 to
    // 63 the centre is 31, and the 20-point icon lies at 22 to 41.
    const QRect deleteRect(rect.left() + (kLeadingEdit - kDeleteSide) / 2, rect.center().y() - kDeleteSide / 2 + 1,
                           kDeleteSide, kDeleteSide);
    painter->drawImage(deleteRect, namedImage(QStringLiteral("ic_list_delete")));
  }

  const QRect avatarRect(rect.left() + avatarLeading(), rect.top() + (rect.height() - kAvatarSide) / 2, kAvatarSide,
                         kAvatarSide);
  if (!avatar_.isNull()) {
    // The picture keeps its proportions inside the square: 100 x 50 becomes 44 x 22 and is
    // centred, leaving 11 points above and below.
    const QSize fitted = avatar_.size().scaled(avatarRect.size(), Qt::KeepAspectRatio);
    const QRect target(avatarRect.center().x() - fitted.width() / 2 + 1,
                       avatarRect.center().y() - fitted.height() / 2 + 1, fitted.width(), fitted.height());
    painter->drawImage(target, avatar_);
  }
  if (!newMarkHidden_) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::danger());
    painter->drawEllipse(
        QRect(avatarRect.right() - kNewMarkSide / 2, avatarRect.top() - 1, kNewMarkSide, kNewMarkSide));
  }

  const int textLeft = avatarRect.right() + 1 + kTextGap;
  const QRect iconRect(rect.right() - kTrailing - kIconSide + 1, rect.center().y() - kIconSide / 2 + 1, kIconSide,
                       kIconSide);
  // In a 360-point row the text starts at 72 and gets 236 points; in edit mode the picture moves
  // right, so it starts at 101 and gets 207.
  const int textWidth = iconRect.left() - kTextGap - textLeft;
  const QFont titleFont = DefaultStyle::systemFont(15);
  const QFont countFont = DefaultStyle::systemFont(12);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics countMetrics(countFont);
  const int blockHeight = titleMetrics.height() + 4 + countMetrics.height();
  const int titleTop = rect.top() + (rect.height() - blockHeight) / 2;
  painter->setFont(titleFont);
  painter->setPen(palette::mainText());
  painter->drawText(QRect(textLeft, titleTop, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(title_, Qt::ElideRight, textWidth));
  painter->setFont(countFont);
  painter->setPen(fetch_ == Fetch::Failed ? palette::danger() : palette::inkMedium());
  painter->drawText(QRect(textLeft, titleTop + titleMetrics.height() + 4, textWidth, countMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, countMetrics.elidedText(secondLine(), Qt::ElideRight, textWidth));

  if (!stateIcon_.isEmpty()) painter->drawImage(iconRect, namedImage(stateIcon_));
  if (!editMode_ && fetch_ == Fetch::Fetching) {
    // Right-aligned on the icon's right edge, so a wider count grows into the text's margin.
    painter->setPen(palette::inkMedium());
    painter->drawText(QRect(iconRect.right() - 60 + 1, iconRect.top(), 60, iconRect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, progressText_);
  }

  // The separator is the row's last pixel line and starts at the text, so it shifts with the
  // picture in edit mode.
  painter->fillRect(QRect(textLeft, rect.bottom(), rect.right() - textLeft + 1, 1), palette::inkLine());
  painter->restore();
}
