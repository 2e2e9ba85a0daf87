// The GIF page's views: building them, their places within 441 x 440 and their styling.
#include "ui/stickers/GiphySetViewController.h"

#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/GiphySetTexts.h"
#include "ui/stickers/StickerBottomBarItem.h"

namespace {

using namespace giphypage;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

QPixmap icon(const char* name, int side, const QColor& tint = QColor()) {
  return StyleUtil::getPixmapByName(QString::fromLatin1(name), side, tint);
}

// Places within the page (points).
constexpr int kMargin = 10;
constexpr int kBarHeight = 32;
constexpr int kSegmentIconSide = 20;
constexpr int kBodyTop = kMargin + kBarHeight + kMargin;
constexpr int kGridInset = 5;
constexpr int kNotFoundSide = 80;
// Tab images are drawn at this side inside their 40 x 40 cells.
constexpr int kTabImageSide = 28;

void addShadow(QWidget* view) {
  auto* shadow = new QGraphicsDropShadowEffect(view);
  shadow->setColor(hex(kShadowColor));
  // Offset (0, -1) in a bottom-up frame: the shadow falls below.
  shadow->setOffset(0, 1);
  shadow->setBlurRadius(2);
  view->setGraphicsEffect(shadow);
}

}  // namespace

const QStringList& GiphySetViewController::emojiNames() {
  static const QStringList names{QStringLiteral("emoji_lol"),   QStringLiteral("emoji_rolleyes"),
                                 QStringLiteral("emoji_happy"), QStringLiteral("emoji_meme"),
                                 QStringLiteral("emoji_love"),  QStringLiteral("emoji_smile"),
                                 QStringLiteral("emoji_cry"),   QStringLiteral("emoji_cheer")};
  return names;
}

GiphySetViewController::GiphySetViewController(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  resize(kWidth, kHeight);
  tabSelected_.clear();
  debounce_.setSingleShot(true);
  debounce_.setInterval(kSearchDebounceMs);
  connect(&debounce_, &QTimer::timeout, this, [this] { setSearchString(debouncedText_); });
  setupUi();
  styleViews();
  clearContent_ = false;
  header_->dropCustomSegmentUnlessSupported();
  layoutViews();
  stickerServicer_ = servicerLookup() ? servicerLookup()() : DNMRStickerServicer::current();
  leftBarCollectionView_->reloadData();
  leftBarCollectionView_->selectItem(0);
  setGiphyHistorySet(stickerServicer_ ? stickerServicer_->giphyHistory() : nullptr);
  observeNotifications();
}

void GiphySetViewController::setupUi() {
  header_ = new StickerWindowPageHeader(this, [this] { emptyFieldAndShowTab(); });
  connect(header_, &StickerWindowPageHeader::stickerClicked, this, &GiphySetViewController::onSwitchStickerButton);
  connect(header_, &StickerWindowPageHeader::customStickerClicked, this,
          &GiphySetViewController::onSwtichCustomStickerButton);
  connect(header_->searchTextField(), &QLineEdit::textEdited, this, &GiphySetViewController::controlTextDidChange);
  connect(header_, &StickerWindowPageHeader::clearClicked, this, &GiphySetViewController::onClearTextButton);

  leftBarCollectionView_ = new StickerCollectionView(this);
  leftBarCollectionView_->setLayout(QSize(kTabSide, kTabSide), 0, 0);
  leftBarCollectionView_->setItemFactory([] { return new StickerBottomBarItem(); });
  leftBarCollectionView_->setDataSource(this);
  // The column's scroller is there but never seen.
  leftBarCollectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(leftBarCollectionView_, &StickerCollectionView::didSelectItem, this, &GiphySetViewController::selectTab);

  contentClipView_ = new QWidget(this);
  contentCollectionView_ = new StickerCollectionView(contentClipView_);
  contentCollectionView_->setItemFactory([] { return new GifCollectionViewItem(); });
  contentCollectionView_->setDataSource(this);
  contentCollectionView_->setSelectable(false);

  tipLabel_ = new QLabel(this);
  notfoundImageView_ = new QLabel(this);
  notfoundLabel_ = new QLabel(this);
  for (QLabel* label : {tipLabel_, notfoundImageView_, notfoundLabel_}) {
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
  }
  downloadQueue_ = new GifDownloadQueue(this);

  for (const QString& name : emojiNames()) emojiArr_.append(StyleUtil::getPixmapByName(name, kTabImageSide).toImage());
  historyImage_ = icon(kHistoryTabImage, kTabImageSide).toImage();
}

void GiphySetViewController::styleViews() {
  setStyleSheet(QStringLiteral("GiphySetViewController { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  header_->switchButtonView()->setLayerBackgroundColor(hex(kSwitchBackground));
  header_->switchButtonView()->setLayerCornerRadius(10);
  const StickerWindowPageHeader::Segment& sticker = header_->stickerSegment();
  sticker.button->setLayerBackgroundColor(hex(kSwitchBackground));
  sticker.button->setLayerCornerRadius(10);
  sticker.image->setPixmap(icon(kStickerSegmentImage, kSegmentIconSide, hex(kIconTint)));
  const StickerWindowPageHeader::Segment& custom = header_->customSegment();
  custom.button->setColorArray(std::nullopt);
  custom.button->redrawView();
  custom.button->setLayerBackgroundColor(Qt::transparent);
  custom.image->setPixmap(icon(kCustomSegmentImage, kSegmentIconSide, hex(kIconTint)));
  // The GIF segment is the page shown.
  const StickerWindowPageHeader::Segment& gif = header_->gifSegment();
  gif.button->setLayerBackgroundColor(hex(kSelectedSegmentColor));
  gif.button->setColorArray(StyleUtil::getGradientColorArray());
  gif.button->setLayerCornerRadius(10);
  addShadow(gif.button);
  gif.button->redrawView();
  gif.image->setPixmap(icon(kGIFSegmentImage, kSegmentIconSide, hex(DNMR_HEX_WHITE)));
  for (QWidget* content : {sticker.content, custom.content, gif.content})
    content->setAttribute(Qt::WA_NoSystemBackground);

  header_->styleSearchBar(
      {foundation::localized(QString::fromUtf8(kSearchPlaceholder)), hex(kSearchBackground), hex(kHintColor)});
  header_->clearTextButton()->setCursor(Qt::PointingHandCursor);

  QFont hintFont = font();
  hintFont.setPixelSize(14);
  QPalette hintPalette = tipLabel_->palette();
  hintPalette.setColor(QPalette::WindowText, hex(kHintColor));
  for (QLabel* label : {tipLabel_, notfoundLabel_}) {
    label->setFont(hintFont);
    label->setPalette(hintPalette);
  }
  notfoundImageView_->setPixmap(icon(kNotFoundImage, kNotFoundSide));
  notfoundLabel_->hide();
  notfoundImageView_->hide();
}

void GiphySetViewController::layoutViews() {
  const int width = this->width();
  const int height = this->height();
  header_->layout(width - kMargin);

  const int bodyHeight = height - kBodyTop;
  leftBarCollectionView_->setGeometry(0, kBodyTop, kTabSide, bodyHeight);
  const QRect clip(kTabSide, kBodyTop, width - kTabSide, bodyHeight);
  contentClipView_->setGeometry(clip);
  const int side = clip.width() / 2 - 15;
  contentCollectionView_->setLayout(QSize(side, side), 5, 0);
  contentCollectionView_->setGeometry(
      contentClipView_->rect().adjusted(kGridInset, kGridInset, -kGridInset, -kGridInset));

  tipLabel_->setGeometry(clip.adjusted(30, 0, -30, 0));
  const int notFoundTop = clip.center().y() - (kNotFoundSide + 28) / 2;
  notfoundImageView_->setGeometry(clip.center().x() - kNotFoundSide / 2, notFoundTop, kNotFoundSide, kNotFoundSide);
  notfoundLabel_->setGeometry(clip.left() + 30, notFoundTop + kNotFoundSide + 8, clip.width() - 60, 40);
  notfoundLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void GiphySetViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutViews();
}

void GiphySetViewController::onSwitchStickerButton() {
  if (delegate.switchStickerVCUsingDelegate) delegate.switchStickerVCUsingDelegate(false);
}

void GiphySetViewController::onSwtichCustomStickerButton() {
  if (delegate.switchStickerVCUsingDelegate) delegate.switchStickerVCUsingDelegate(true);
}
