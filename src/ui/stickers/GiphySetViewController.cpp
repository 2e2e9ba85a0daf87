// The GIF page's views: building them, their places within 441 x 440 and their styling.
#include "ui/stickers/GiphySetViewController.h"

#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "core/shell/FeatureControl.h"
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
constexpr int kSegmentWidth = 40;
constexpr int kSegmentInset = 2;
constexpr int kSegmentIconSide = 20;
constexpr int kBodyTop = kMargin + kBarHeight + kMargin;
constexpr int kGridInset = 5;
constexpr int kSearchIconSide = 16;
constexpr int kClearSide = 16;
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
  // An edition without custom stickers offers stickers and GIFs only.
  if (!FeatureControl::instance().supportCustomSticker()) {
    delete switchCustomStickerButtonContentView_;
    switchCustomStickerButtonContentView_ = nullptr;
    switchCustomStickerButton_ = nullptr;
    switchCustomStickerButtonImageView_ = nullptr;
  }
  layoutViews();
  stickerServicer_ = servicerLookup() ? servicerLookup()() : DNMRStickerServicer::current();
  leftBarCollectionView_->reloadData();
  leftBarCollectionView_->selectItem(0);
  setGiphyHistorySet(stickerServicer_ ? stickerServicer_->giphyHistory() : nullptr);
  observeNotifications();
}

void GiphySetViewController::setupUi() {
  switchButtonView_ = new foundation::LayerView(this);
  const auto makeSegment = [this](QWidget*& content, QLabel*& image, CursorButton*& button) {
    content = new QWidget(switchButtonView_);
    button = new CursorButton(content);
    image = new QLabel(content);
    image->setAlignment(Qt::AlignCenter);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
  };
  makeSegment(switchStickerButtonContentView_, switchStickerButtonImageView_, switchStickerButton_);
  makeSegment(switchCustomStickerButtonContentView_, switchCustomStickerButtonImageView_, switchCustomStickerButton_);
  makeSegment(switchGIFButtonContentView_, switchGIFButtonImageView_, switchGIFButton_);
  connect(switchStickerButton_, &QPushButton::clicked, this, &GiphySetViewController::onSwitchStickerButton);
  connect(switchCustomStickerButton_, &QPushButton::clicked, this,
          &GiphySetViewController::onSwtichCustomStickerButton);

  searchbarView_ = new foundation::LayerView(this);
  searchIconView_ = new QLabel(searchbarView_);
  searchTextField_ = new QLineEdit(searchbarView_);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  connect(searchTextField_, &QLineEdit::textEdited, this, &GiphySetViewController::controlTextDidChange);
  clearTextButton_ = new CursorButton(searchbarView_);
  connect(clearTextButton_, &QPushButton::clicked, this, &GiphySetViewController::onClearTextButton);
  // Shown while there is text to clear.
  connect(searchTextField_, &QLineEdit::textChanged, clearTextButton_,
          [this](const QString& text) { clearTextButton_->setVisible(!text.isEmpty()); });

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
  switchButtonView_->setLayerBackgroundColor(hex(kSwitchBackground));
  switchButtonView_->setLayerCornerRadius(10);
  switchStickerButton_->setLayerBackgroundColor(hex(kSwitchBackground));
  switchStickerButton_->setLayerCornerRadius(10);
  switchStickerButtonImageView_->setPixmap(icon(kStickerSegmentImage, kSegmentIconSide, hex(kIconTint)));
  switchCustomStickerButton_->setColorArray(std::nullopt);
  switchCustomStickerButton_->redrawView();
  switchCustomStickerButton_->setLayerBackgroundColor(Qt::transparent);
  switchCustomStickerButtonImageView_->setPixmap(icon(kCustomSegmentImage, kSegmentIconSide, hex(kIconTint)));
  // The GIF segment is the page shown.
  switchGIFButton_->setLayerBackgroundColor(hex(kSelectedSegmentColor));
  switchGIFButton_->setColorArray(StyleUtil::getGradientColorArray());
  switchGIFButton_->setLayerCornerRadius(10);
  addShadow(switchGIFButton_);
  switchGIFButton_->redrawView();
  switchGIFButtonImageView_->setPixmap(icon(kGIFSegmentImage, kSegmentIconSide, hex(DNMR_HEX_WHITE)));
  for (QWidget* content :
       {switchStickerButtonContentView_, switchCustomStickerButtonContentView_, switchGIFButtonContentView_}) {
    content->setAttribute(Qt::WA_NoSystemBackground);
  }

  searchbarView_->setLayerBackgroundColor(hex(kSearchBackground));
  searchbarView_->setLayerCornerRadius(10);
  addShadow(searchbarView_);
  searchIconView_->setPixmap(icon(kSearchImage, kSearchIconSide, hex(kHintColor)));
  searchTextField_->setPlaceholderText(foundation::localized(QString::fromUtf8(kSearchPlaceholder)));
  searchTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; color: #" DNMR_HEX_MAIN_TEXT "; font-size: 13px; }"));
  clearTextButton_->setIcon(icon(kClearImage, kClearSide));
  clearTextButton_->setIconSize(QSize(kClearSide, kClearSide));
  clearTextButton_->setFlat(true);
  clearTextButton_->setCursor(Qt::PointingHandCursor);
  clearTextButton_->hide();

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
  const int segments = switchCustomStickerButtonContentView_ ? 3 : 2;
  switchButtonView_->setGeometry(kMargin, kMargin, segments * kSegmentWidth + 2 * kSegmentInset, kBarHeight);
  int x = kSegmentInset;
  for (QWidget* content :
       {switchStickerButtonContentView_, switchCustomStickerButtonContentView_, switchGIFButtonContentView_}) {
    if (!content) continue;
    content->setGeometry(x, kSegmentInset, kSegmentWidth, kBarHeight - 2 * kSegmentInset);
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->setGeometry(content->rect());
    x += kSegmentWidth;
  }
  const int searchLeft = switchButtonView_->geometry().right() + 1 + kMargin;
  searchbarView_->setGeometry(searchLeft, kMargin, width - kMargin - searchLeft, kBarHeight);
  searchIconView_->setGeometry(10, (kBarHeight - kSearchIconSide) / 2, kSearchIconSide, kSearchIconSide);
  clearTextButton_->setGeometry(searchbarView_->width() - 8 - kClearSide, (kBarHeight - kClearSide) / 2, kClearSide,
                                kClearSide);
  searchTextField_->setGeometry(32, 0, clearTextButton_->x() - 4 - 32, kBarHeight);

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
