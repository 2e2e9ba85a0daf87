/*
 * Builds the panel's child widgets, keeps them in step with the current set, and paints the
 * background and the set's picture itself. setIsDownloaded and setFetch store their state and
 * derive the button and the failure label from it in applyButtonLook. Changes of text, visibility
 * or panel size end in layoutContent, which places the children by hand from top to bottom. For a
 * new set call setCurrentStickerSet, then setIsDownloaded, then setFetch: the first clears the
 * fetch state, and the button ignores a fetch while the set is not marked downloaded.
 */
#include "ui/stickers/StickerInfoView.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RoundedGradientButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerContentItem.h"
#include "ui/stickers/StickerStoreLists.h"
#include "ui/stickers/StickerStorePictures.h"

namespace {

constexpr int kMargin = 20;
constexpr int kTextGap = 14;
constexpr int kCloseSide = 24;
constexpr int kButtonWidth = 132;
// The button's title keeps 16 inside each side.
constexpr int kButtonPadding = 22;
constexpr int kButtonHeight = 32;
constexpr int kButtonRadius = 8;

}  // namespace

StickerInfoView::StickerInfoView(QWidget* parent) : QWidget(parent) {
  stickerTitleLabel_ = new QLabel(this);
  stickerTitleLabel_->setFont(DefaultStyle::systemFont(17, true));
  stickerTitleLabel_->setWordWrap(true);
  // Plain text is forced because a QLabel otherwise detects markup by itself and would render tags
  // in a set's title as formatting.
  stickerTitleLabel_->setTextFormat(Qt::PlainText);
  stickerTitleLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT "; background: transparent;"));

  stickerInfoLabel_ = new QLabel(this);
  StyleUtil::styleLabel(stickerInfoLabel_, 13, QStringLiteral(DNMR_HEX_INK_MEDIUM));
  stickerInfoLabel_->setWordWrap(true);
  stickerInfoLabel_->setTextFormat(Qt::PlainText);

  fetchFailedLabel_ = new QLabel(this);
  StyleUtil::styleLabel(fetchFailedLabel_, 12, QStringLiteral(DNMR_HEX_DANGER));
  fetchFailedLabel_->setWordWrap(true);
  fetchFailedLabel_->setTextFormat(Qt::PlainText);
  fetchFailedLabel_->setText(foundation::localized(QStringLiteral("msg_sticker_set_download_failed")));
  fetchFailedLabel_->hide();

  closeButton_ = new CursorButton(this);
  closeButton_->setFlat(true);
  closeButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close")))));
  closeButton_->setIconSize(QSize(kCloseSide, kCloseSide));
  closeButton_->setFixedSize(kCloseSide, kCloseSide);
  closeButton_->setFocusPolicy(Qt::NoFocus);

  // Its fill keeps to its rounded corners, as its layer's background does.
  downloadButton_ = new RoundedGradientButton(this);
  downloadButton_->setFixedSize(kButtonWidth, kButtonHeight);
  downloadButton_->setLayerCornerRadius(kButtonRadius);
  downloadButton_->setFocusPolicy(Qt::NoFocus);

  stickerCollectionView_ = new StickerCollectionView(this);
  stickerCollectionView_->setLayout(QSize(kItemSide, kItemSide), 0, 0);
  stickerCollectionView_->setFrameShape(QFrame::NoFrame);
  stickerCollectionView_->setStyleSheet(QStringLiteral("background: transparent;"));
  // The viewport fills nothing, so the background drawn in paintEvent shows behind the grid.
  stickerCollectionView_->viewport()->setAutoFillBackground(false);

  // Must come after all the children exist: it runs applyButtonLook and layoutContent, which use
  // the labels, the buttons and the grid.
  setIsDownloaded(false);
}

StickerInfoView::~StickerInfoView() = default;

// Clears the fetch state without touching the button, whose look follows at the next
// setIsDownloaded or setFetch. A null set clears the picture and hides both texts.
void StickerInfoView::setCurrentStickerSet(const StickerSetPtr& set, int localeLanguage) {
  currentStickerSet_ = set;
  fetch_ = {};
  fillStickerImageView(set ? set->main : nullptr);
  const bool hasTexts = set && set->hasLocalizedTexts();
  if (hasTexts) {
    const QString key = stickerstore::detailLanguageKey(localeLanguage);
    stickerTitleLabel_->setText(stickerstore::localeText(*set, key, QStringLiteral("title")));
    stickerInfoLabel_->setText(stickerstore::localeText(*set, key, QStringLiteral("description")));
  }
  stickerTitleLabel_->setVisible(hasTexts);
  stickerInfoLabel_->setVisible(hasTexts);
  layoutContent();
}

void StickerInfoView::setIsDownloaded(bool downloaded) {
  isDownloaded_ = downloaded;
  applyButtonLook();
}

void StickerInfoView::setFetch(const stickerstore::SetFetchShown& fetch) {
  fetch_ = fetch;
  applyButtonLook();
}

void StickerInfoView::applyButtonLook() {
  using stickerstore::SetFetch;
  // A fetch counts only for a set marked downloaded; otherwise the button stays with the plain
  // download offer, whatever fetch_ holds.
  const SetFetch fetch = isDownloaded_ ? fetch_.fetch : SetFetch::None;
  fetchFailedLabel_->setVisible(fetch == SetFetch::Failed);
  downloadButton_->setEnabled(fetch != SetFetch::Fetching);
  // Deleting is offered only when the set is downloaded and no fetch is running or failed.
  const bool downloaded = isDownloaded_ && fetch == SetFetch::None;
  QString text = foundation::localized(downloaded ? QStringLiteral("Delete") : QStringLiteral("Free Download"));
  const QColor titleColor = palette::white();
  if (fetch == SetFetch::Fetching) {
    // Disabled, with how many pictures have arrived; grey enough for the white title.
    text = fetch_.progress;
    const QColor waiting = palette::stickerWaiting();
    downloadButton_->setLayerBackgroundColor(waiting);
    // A list of one colour replaces the gradient, so the button is filled evenly.
    downloadButton_->setColorArray(QList<QColor>{waiting});
  } else if (downloaded) {
    const QColor red = palette::danger();
    downloadButton_->setLayerBackgroundColor(red);
    downloadButton_->setColorArray(QList<QColor>{red});
  } else {
    if (fetch == SetFetch::Failed) text = foundation::localized(QStringLiteral("Download Again"));
    downloadButton_->setLayerBackgroundColor(palette::accent());
    downloadButton_->setColorArray(StyleUtil::getGradientColorArray());
  }
  // The same font measures the title and draws it. A title 100 wide needs 100 + 2 * 22 = 144, so
  // the button grows; one 80 wide needs 124 and the button keeps its 132.
  const QFont font = DefaultStyle::systemFont(14);
  // Wide enough for a longer title (a translation, the second try) with its side margins.
  downloadButton_->setFixedWidth(
      std::max(kButtonWidth, QFontMetrics(font).horizontalAdvance(text) + 2 * kButtonPadding));
  downloadButton_->setAttributedTitle(foundation::AttributedTitle{text, titleColor, font, Qt::AlignHCenter});
  downloadButton_->redrawView();
  // The failure label may have appeared or gone, which moves the top of the grid.
  layoutContent();
}
void StickerInfoView::fillStickerImageView(const StickerPtr& sticker) {
  // The panel shows whatever arrives for the set it still shows.
  imageKey_ = stickerstore::reloadKeyOf(sticker);
  // Replaces the old picture at once, with nothing if the cache has none, so the previous set's
  // picture does not stay up during a load.
  stickerImage_ = stickerstore::cachedPicture(sticker);
  update();
  if (!stickerImage_.isNull() || !sticker) return;
  QPointer<StickerInfoView> self(this);
  // The key is copied into the callback and compared with imageKey_ on arrival. If the panel has
  // moved on to a sticker with another key, the late picture is dropped; the QPointer covers a
  // panel destroyed meanwhile.
  const QString key = imageKey_;
  stickerstore::loadPicture(sticker, [self, key](const QImage& picture) {
    if (!self || picture.isNull() || self->imageKey_ != key) return;
    self->stickerImage_ = picture;
    self->update();
  });
}

void StickerInfoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

// Works from the current width and the labels' hidden flags, and can be run again at any time.
// Each row starts below the one before it, so the order of the steps matters.
void StickerInfoView::layoutContent() {
  const int w = width();
  closeButton_->move(w - kMargin / 2 - kCloseSide - 2, kMargin / 2 + 2);
  // Texts start at 20 + 80 + 14 = 114. In a panel 400 wide they get 400 - 114 - 20 - 12 = 254.
  const int textLeft = kMargin + kPictureSide + kTextGap;
  // Made before the window gives it a size: a width of nothing, never a negative one.
  const int textWidth = std::max(0, w - textLeft - kMargin - kCloseSide / 2);
  int y = kMargin;
  for (QLabel* label : {stickerTitleLabel_, stickerInfoLabel_}) {
    // isHidden tells only whether the label itself was hidden; isVisible would also be false while
    // the panel is not on screen yet, and the texts would be left out of the layout.
    if (label->isHidden()) continue;
    label->setFixedWidth(textWidth);
    // A label that does not wrap has no height for a width (-1): its own height then.
    const int height = label->heightForWidth(textWidth);
    label->setFixedHeight(height >= 0 ? height : label->sizeHint().height());
    label->move(textLeft, y);
    y += label->height() + 4;
  }
  // With no or short texts the button's bottom lines up with the picture's: 20 + 80 - 32 = 68,
  // ending at 100. Longer texts push it down: if they end at y = 98, it starts at 104.
  const int buttonTop = std::max(y + 6, kMargin + kPictureSide - kButtonHeight);
  downloadButton_->move(textLeft, buttonTop);
  int bottom = buttonTop + kButtonHeight;
  // The failure text under the button, as wide as the texts above it.
  if (!fetchFailedLabel_->isHidden()) {
    const int failedWidth = std::max(0, w - textLeft - kMargin);
    fetchFailedLabel_->setFixedWidth(failedWidth);
    const int failedHeight = fetchFailedLabel_->heightForWidth(failedWidth);
    fetchFailedLabel_->setFixedHeight(failedHeight >= 0 ? failedHeight : fetchFailedLabel_->sizeHint().height());
    fetchFailedLabel_->move(textLeft, bottom + 6);
    // QRect's bottom() is top + height - 1, so one is added to get the first free row.
    bottom = fetchFailedLabel_->geometry().bottom() + 1;
  }
  // The grid starts below the picture or the button and failure text, whichever reaches lower:
  // with both ending at 100 it starts at 110.
  const int gridTop = std::max(kMargin + kPictureSide, bottom) + kMargin / 2;
  stickerCollectionView_->setGeometry(kGridInset, gridTop, w - 2 * kGridInset,
                                      std::max(0, height() - gridTop - kGridInset));
}

void StickerInfoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(path, palette::windowBackground());
  // Draws nothing while the picture is null, which leaves the plain background during a load.
  paintFitted(painter, stickerImage_, QRectF(kMargin, kMargin, kPictureSide, kPictureSide));
}
