// The picker page's views: building them, their places within 441 x 440, their styling and the
// switch control's look.
#include "ui/stickers/StickerSetPageViewController.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QResizeEvent>

#include "core/foundation/BundleEx.h"
#include "core/shell/FeatureControl.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerBottomBarItem.h"
#include "ui/stickers/StickerSetPageTexts.h"

namespace {

using namespace stickerpage;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// Places within the page (points).
constexpr int kMargin = 10;
constexpr int kBarHeight = 32;
constexpr int kSegmentWidth = 40;
constexpr int kSegmentInset = 2;
constexpr int kSegmentIconSide = 20;
constexpr int kAddSide = 32;
constexpr int kGridTop = kMargin + kBarHeight + kMargin;
constexpr int kArrowWidth = 24;
constexpr int kSearchIconSide = 16;
constexpr int kClearSide = 16;
constexpr int kNotFoundSide = 80;

QPixmap icon(const char* name, int side, const QColor& tint = QColor()) {
  return StyleUtil::getPixmapByName(QString::fromLatin1(name), side, tint);
}

}  // namespace

StickerSetPageViewController::StickerSetPageViewController(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  resize(kWidth, kHeight);
  setupUi();
  // Loading: the servicer is taken once, the first set selected, the search emptied.
  stickerServicer_ = servicerLookup() ? servicerLookup()() : DNMRStickerServicer::current();
  setTabSelectIndex(0);
  searchResultStickerSet_ = std::make_shared<StickerSet>();
  styleViews();
  hidePreview();
  evaluateNotFoundLabel();
  searchString_.clear();
  applySwitchState();
  // An edition without custom stickers offers stickers and GIFs only.
  if (!FeatureControl::instance().supportCustomSticker()) {
    delete switchCustomStickerButtonContentView_;
    switchCustomStickerButtonContentView_ = nullptr;
    switchCustomStickerButton_ = nullptr;
    switchCustomStickerButtonImageView_ = nullptr;
  }
  observeNotifications();
  layoutViews();
}

void StickerSetPageViewController::setupUi() {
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
  connect(switchStickerButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onSwitchStickerButton);
  connect(switchCustomStickerButton_, &QPushButton::clicked, this,
          &StickerSetPageViewController::onSwtichCustomStickerButton);
  connect(switchGIFButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onGIFButton);

  searchbarView_ = new foundation::LayerView(this);
  searchIconView_ = new QLabel(searchbarView_);
  searchTextField_ = new QLineEdit(searchbarView_);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // The page takes Esc itself while the field has text (the application's key monitor hands it on).
  connect(searchTextField_, &QLineEdit::textChanged, this, &StickerSetPageViewController::onSearchTextChanged);
  clearTextButton_ = new CursorButton(searchbarView_);
  connect(clearTextButton_, &QPushButton::clicked, this, &StickerSetPageViewController::clearTextButton);

  addButton_ = new QPushButton(this);
  addButton_->setFlat(true);
  connect(addButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onAddButton);
  stickerRedDotView_ = new foundation::LayerView(addButton_);
  stickerRedDotView_->setAttribute(Qt::WA_TransparentForMouseEvents);

  contentCollectionView_ = new StickerCollectionView(this);
  contentCollectionView_->setLayout(QSize(kItemSide, kItemSide), 5, 0);
  contentCollectionView_->setItemFactory([] { return new StickerContentItem(); });
  contentCollectionView_->setDataSource(this);
  // Selections in the grid do nothing.
  contentCollectionView_->setSelectable(false);
  connect(contentCollectionView_, &StickerCollectionView::boundsDidChange, this, [this] { hidePreview(); });

  bottomTabCollectionView_ = new StickerCollectionView(this);
  bottomTabCollectionView_->setLayout(QSize(kTabWidth, kTabHeight), 0, 0, StickerCollectionView::Direction::Horizontal);
  bottomTabCollectionView_->setItemFactory([] { return new StickerBottomBarItem(); });
  bottomTabCollectionView_->setDataSource(this);
  connect(bottomTabCollectionView_, &StickerCollectionView::didSelectItem, this, [this](int index) {
    hidePreview();
    searchTextField_->clear();
    searchString_.clear();
    setTabSelectIndex(index);
    evaluateNotFoundLabel();
  });
  leftButton_ = new QPushButton(this);
  rightButton_ = new QPushButton(this);
  for (QPushButton* arrow : {leftButton_, rightButton_}) {
    arrow->setFlat(true);
    arrow->setCursor(Qt::PointingHandCursor);
  }
  connect(leftButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onLeftButton);
  connect(rightButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onRightButton);

  noRecordLabel_ = new QLabel(this);
  notfoundImageView_ = new QLabel(this);
  notfoundLabel_ = new QLabel(this);
  for (QLabel* label : {noRecordLabel_, notfoundImageView_, notfoundLabel_}) {
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  noRecordLabel_->setWordWrap(true);
  notfoundLabel_->setWordWrap(true);

  previewStickerButton_ = new CursorButton(this);
  previewStickerButton_->setMouseTracking(true);
  previewStickerButton_->installEventFilter(this);
  connect(previewStickerButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onPreviewStickerButton);
}

void StickerSetPageViewController::styleViews() {
  setStyleSheet(QStringLiteral("StickerSetPageViewController { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  QFont noRecordFont = font();
  noRecordFont.setPixelSize(14);
  noRecordLabel_->setFont(noRecordFont);
  QPalette noRecordPalette = noRecordLabel_->palette();
  noRecordPalette.setColor(QPalette::WindowText, hex(kNoRecordColor));
  noRecordLabel_->setPalette(noRecordPalette);
  noRecordLabel_->setText(foundation::localized(QString::fromUtf8(kNoRecordText)));
  notfoundLabel_->setFont(noRecordFont);
  notfoundLabel_->setPalette(noRecordPalette);
  notfoundLabel_->setText(foundation::localized(QString::fromUtf8(kNotFoundText)));
  notfoundImageView_->setPixmap(icon(kNotFoundImage, kNotFoundSide));

  previewStickerButton_->resize(kPreviewSide, kPreviewSide);
  previewStickerButton_->setLayerCornerRadius(8);
  previewStickerButton_->setLayerBorderWidth(0.5);
  previewStickerButton_->setLayerBorderColor(hex(kShadowColor));
  previewStickerButton_->setLayerBackgroundColor(hex(DNMR_HEX_WHITE));

  switchButtonView_->setLayerBackgroundColor(hex(kSwitchBackground));
  switchButtonView_->setLayerCornerRadius(10);
  switchGIFButton_->setLayerBackgroundColor(Qt::transparent);
  switchGIFButton_->setLayerCornerRadius(10);
  switchGIFButtonImageView_->setPixmap(icon(kGIFSegmentImage, kSegmentIconSide, hex(kIconTint)));

  searchbarView_->setLayerBackgroundColor(hex(DNMR_HEX_WINDOW_BACKGROUND));
  searchbarView_->setLayerCornerRadius(10);
  auto* shadow = new QGraphicsDropShadowEffect(searchbarView_);
  shadow->setColor(hex(kShadowColor));
  shadow->setOffset(0, 1);
  shadow->setBlurRadius(2);
  searchbarView_->setGraphicsEffect(shadow);
  searchIconView_->setPixmap(icon(kSearchImage, kSearchIconSide, hex(kNoRecordColor)));
  searchTextField_->setPlaceholderText(foundation::localized(QString::fromUtf8(kSearchPlaceholder)));
  searchTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; color: #" DNMR_HEX_MAIN_TEXT "; font-size: 13px; }"));
  clearTextButton_->setIcon(icon(kClearImage, kClearSide));
  clearTextButton_->setIconSize(QSize(kClearSide, kClearSide));
  clearTextButton_->setFlat(true);
  // Shown while there is text to clear.
  clearTextButton_->hide();

  addButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #" DNMR_HEX_WINDOW_BACKGROUND "; border: none; }"));
  addButton_->setIcon(icon(kAddImage, 24, hex(kIconTint)));
  addButton_->setIconSize(QSize(24, 24));
  addButton_->setCursor(Qt::PointingHandCursor);
  stickerRedDotView_->setLayerBackgroundColor(hex(kRedDotColor));
  stickerRedDotView_->setLayerCornerRadius(3);
  stickerRedDotView_->hide();

  leftButton_->setIcon(icon(kLeftArrowImage, 16, hex(kIconTint)));
  rightButton_->setIcon(icon(kRightArrowImage, 16, hex(kIconTint)));
}

void StickerSetPageViewController::layoutViews() {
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
  addButton_->setGeometry(width - kMargin - kAddSide, kMargin, kAddSide, kBarHeight);
  stickerRedDotView_->setGeometry(addButton_->width() - 10, 5, 6, 5);
  const int searchLeft = switchButtonView_->geometry().right() + 1 + kMargin;
  const int searchRight = addButton_->isHidden() ? width - kMargin : addButton_->x() - kMargin / 2;
  searchbarView_->setGeometry(searchLeft, kMargin, searchRight - searchLeft, kBarHeight);
  searchIconView_->setGeometry(10, (kBarHeight - kSearchIconSide) / 2, kSearchIconSide, kSearchIconSide);
  clearTextButton_->setGeometry(searchbarView_->width() - 8 - kClearSide, (kBarHeight - kClearSide) / 2, kClearSide,
                                kClearSide);
  searchTextField_->setGeometry(32, 0, clearTextButton_->x() - 4 - 32, kBarHeight);

  const int stripTop = height - kTabHeight;
  const QRect grid(0, kGridTop, width, stripTop - 1 - kGridTop);
  contentCollectionView_->setGeometry(grid);
  leftButton_->setGeometry(0, stripTop, kArrowWidth, kTabHeight);
  rightButton_->setGeometry(width - kArrowWidth, stripTop, kArrowWidth, kTabHeight);
  bottomTabCollectionView_->setGeometry(kArrowWidth, stripTop, width - 2 * kArrowWidth, kTabHeight);

  noRecordLabel_->setGeometry(grid.adjusted(40, 0, -40, 0));
  const int notFoundTop = grid.center().y() - (kNotFoundSide + 28) / 2;
  notfoundImageView_->setGeometry(grid.center().x() - kNotFoundSide / 2, notFoundTop, kNotFoundSide, kNotFoundSide);
  notfoundLabel_->setGeometry(grid.left() + 40, notFoundTop + kNotFoundSide + 8, grid.width() - 80, 20);
}

void StickerSetPageViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutViews();
}

void StickerSetPageViewController::styleSegment(CursorButton* button, QLabel* image, const char* imageName,
                                                bool selected) {
  if (!button || !image) return;
  if (selected) {
    button->setLayerBackgroundColor(hex(kSelectedSegmentColor));
    button->setColorArray(StyleUtil::getGradientColorArray());
    button->setLayerCornerRadius(8);
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setColor(hex(kShadowColor));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(2);
    button->setGraphicsEffect(shadow);
    image->setPixmap(icon(imageName, kSegmentIconSide, hex(DNMR_HEX_WHITE)));
  } else {
    image->setPixmap(icon(imageName, kSegmentIconSide, hex(kIconTint)));
    button->setColorArray(std::nullopt);
    button->redrawView();
    button->setLayerBackgroundColor(Qt::transparent);
    button->setGraphicsEffect(nullptr);
  }
  button->redrawView();
}

void StickerSetPageViewController::applySwitchState() {
  styleSegment(switchStickerButton_, switchStickerButtonImageView_, kStickerSegmentImage, !enableCustomStickerMode_);
  styleSegment(switchCustomStickerButton_, switchCustomStickerButtonImageView_, kCustomSegmentImage,
               enableCustomStickerMode_);
  addButton_->setHidden(enableCustomStickerMode_);
  searchbarView_->setHidden(enableCustomStickerMode_);
  layoutViews();
}

void StickerSetPageViewController::useCustomStickerMode(bool enable) {
  enableCustomStickerMode_ = enable;
  applySwitchState();
  reloadBoth();
  evaluateNoRecordLabel();
}

void StickerSetPageViewController::onSwitchStickerButton() {
  useCustomStickerMode(false);
}

void StickerSetPageViewController::onSwtichCustomStickerButton() {
  useCustomStickerMode(true);
}

void StickerSetPageViewController::onGIFButton() {
  Q_EMIT switchGIFVCUsingDelegate();
}

void StickerSetPageViewController::onAddButton() {
  stickerRedDotView_->hide();
  Q_EMIT showStoreVCUsingDelegate();
}
