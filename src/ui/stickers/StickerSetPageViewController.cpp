// The picker page's views: building them, their places within 441 x 440, their styling and the
// switch control's look.
#include "ui/stickers/StickerSetPageViewController.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QResizeEvent>

#include "core/foundation/BundleEx.h"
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
constexpr int kSegmentIconSide = 20;
constexpr int kAddSide = 32;
constexpr int kGridTop = kMargin + kBarHeight + kMargin;
constexpr int kArrowWidth = 24;
constexpr int kNotFoundSide = 80;

QPixmap icon(const char* name, int side, const QColor& tint = QColor()) {
  return StyleUtil::getPixmapByName(QString::fromLatin1(name), side, tint);
}

}  // namespace

// The order counts: setupUi creates the views that the later steps use without null checks. No
// lists are loaded here, so the page starts without tabs or stickers; they arrive with the first
// show or with a sets notification.
StickerSetPageViewController::StickerSetPageViewController(QWidget* parent) : QWidget(parent) {
  // Without this attribute Qt does not paint a style sheet background for a QWidget subclass.
  setAttribute(Qt::WA_StyledBackground);
  // The page is still hidden, so Qt holds the resize event back until it is shown, and layoutViews
  // does not meet views that setupUi has yet to create.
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
  header_->dropCustomSegmentUnlessSupported();
  observeNotifications();
  // Laid out once more because the header may have lost its custom segment since applySwitchState.
  layoutViews();
}

void StickerSetPageViewController::setupUi() {
  header_ = new StickerWindowPageHeader(this, [this] { clearSearch(); });
  connect(header_, &StickerWindowPageHeader::stickerClicked, this,
          &StickerSetPageViewController::onSwitchStickerButton);
  connect(header_, &StickerWindowPageHeader::customStickerClicked, this,
          &StickerSetPageViewController::onSwtichCustomStickerButton);
  connect(header_, &StickerWindowPageHeader::gifClicked, this, &StickerSetPageViewController::onGIFButton);
  // textChanged also fires for changes made by code, so clearing a filled field when a tab is
  // chosen runs the search handler too.
  connect(header_->searchTextField(), &QLineEdit::textChanged, this,
          &StickerSetPageViewController::onSearchTextChanged);
  connect(header_, &StickerWindowPageHeader::clearClicked, this, &StickerSetPageViewController::clearTextButton);

  addButton_ = new QPushButton(this);
  addButton_->setFlat(true);
  connect(addButton_, &QPushButton::clicked, this, &StickerSetPageViewController::onAddButton);
  // A child of the add button, so it disappears along with the button and is placed in the
  // button's coordinates.
  stickerRedDotView_ = new foundation::LayerView(addButton_);
  stickerRedDotView_->setAttribute(Qt::WA_TransparentForMouseEvents);

  contentCollectionView_ = new StickerCollectionView(this);
  contentCollectionView_->setLayout(QSize(kItemSide, kItemSide), 5, 0);
  contentCollectionView_->setItemFactory([] { return new StickerContentItem(); });
  contentCollectionView_->setDataSource(this);
  // Selections in the grid do nothing.
  contentCollectionView_->setSelectable(false);
  // The preview was placed from the item's rectangle, which no longer holds once the grid has
  // scrolled or changed its size.
  connect(contentCollectionView_, &StickerCollectionView::boundsDidChange, this, [this] { hidePreview(); });

  bottomTabCollectionView_ = new StickerCollectionView(this);
  bottomTabCollectionView_->setLayout(QSize(kTabWidth, kTabHeight), 0, 0, StickerCollectionView::Direction::Horizontal);
  bottomTabCollectionView_->setItemFactory([] { return new StickerBottomBarItem(); });
  bottomTabCollectionView_->setDataSource(this);
  // The search is emptied before setTabSelectIndex, whose reload would otherwise show search
  // results instead of the chosen set. The not-found label is judged last, from the emptied text.
  connect(bottomTabCollectionView_, &StickerCollectionView::didSelectItem, this, [this](int index) {
    hidePreview();
    header_->searchTextField()->clear();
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
    // The labels lie over the grid, so without this they would take mouse events meant for it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  noRecordLabel_->setWordWrap(true);
  notfoundLabel_->setWordWrap(true);

  previewStickerButton_ = new CursorButton(this);
  // Without tracking, Qt reports mouse moves just while a button is pressed, and the event filter
  // would get no MouseMove from a pointer merely passing over the preview.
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
  // The text serves as the key for the lookup. It contains a typographic apostrophe, so it has to
  // be read as UTF-8, not Latin-1.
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

  header_->switchButtonView()->setLayerBackgroundColor(hex(kSwitchBackground));
  header_->switchButtonView()->setLayerCornerRadius(10);
  // The GIF segment is styled once, as unselected: choosing it emits a signal and changes no mode
  // of this page, so applySwitchState leaves it out.
  header_->gifSegment().button->setLayerBackgroundColor(Qt::transparent);
  header_->gifSegment().button->setLayerCornerRadius(10);
  header_->gifSegment().image->setPixmap(icon(kGIFSegmentImage, kSegmentIconSide, hex(kIconTint)));

  header_->styleSearchBar({foundation::localized(QString::fromUtf8(kSearchPlaceholder)),
                           hex(DNMR_HEX_WINDOW_BACKGROUND), hex(kNoRecordColor)});

  addButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: #" DNMR_HEX_WINDOW_BACKGROUND "; border: none; }"));
  addButton_->setIcon(icon(kAddImage, 24, hex(kIconTint)));
  addButton_->setIconSize(QSize(24, 24));
  addButton_->setCursor(Qt::PointingHandCursor);
  stickerRedDotView_->setLayerBackgroundColor(hex(kRedDotColor));
  stickerRedDotView_->setLayerCornerRadius(3);
  // Hidden until refreshOnAppearance asks the servicer about new stickers.
  stickerRedDotView_->hide();

  leftButton_->setIcon(icon(kLeftArrowImage, 16, hex(kIconTint)));
  rightButton_->setIcon(icon(kRightArrowImage, 16, hex(kIconTint)));
}

void StickerSetPageViewController::layoutViews() {
  const int width = this->width();
  const int height = this->height();
  addButton_->setGeometry(width - kMargin - kAddSide, kMargin, kAddSide, kBarHeight);
  stickerRedDotView_->setGeometry(addButton_->width() - 10, 5, 6, 5);
  // isHidden() reports the button's own flag, whereas isVisible() would be false for the children
  // until the page itself is shown. At a width of 441 the button starts at 399, so the header is
  // given 399 - 5 = 394, or 431 when the button is hidden.
  header_->layout(addButton_->isHidden() ? width - kMargin : addButton_->x() - kMargin / 2);

  const int stripTop = height - kTabHeight;
  // At a height of 440 the strip starts at 400 and the grid is 400 - 1 - 52 = 347 high, which
  // leaves one free point between them.
  const QRect grid(0, kGridTop, width, stripTop - 1 - kGridTop);
  contentCollectionView_->setGeometry(grid);
  leftButton_->setGeometry(0, stripTop, kArrowWidth, kTabHeight);
  rightButton_->setGeometry(width - kArrowWidth, stripTop, kArrowWidth, kTabHeight);
  bottomTabCollectionView_->setGeometry(kArrowWidth, stripTop, width - 2 * kArrowWidth, kTabHeight);

  noRecordLabel_->setGeometry(grid.adjusted(40, 0, -40, 0));
  // The picture (80), the gap (8) and the text (20) are centred as one block of 108: with the
  // grid's centre at y 225, the picture starts at 171 and the text at 259.
  const int notFoundTop = grid.center().y() - (kNotFoundSide + 28) / 2;
  notfoundImageView_->setGeometry(grid.center().x() - kNotFoundSide / 2, notFoundTop, kNotFoundSide, kNotFoundSide);
  notfoundLabel_->setGeometry(grid.left() + 40, notFoundTop + kNotFoundSide + 8, grid.width() - 80, 20);
}

void StickerSetPageViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutViews();
}

void StickerSetPageViewController::styleSegment(const StickerWindowPageHeader::Segment& segment, const char* imageName,
                                                bool selected) {
  CursorButton* button = segment.button;
  QLabel* image = segment.image;
  // applySwitchState passes both segments on unchecked, so one without its widgets is skipped
  // here.
  if (!button || !image) return;
  if (selected) {
    button->setLayerBackgroundColor(hex(kSelectedSegmentColor));
    button->setColorArray(StyleUtil::getGradientColorArray());
    button->setLayerCornerRadius(8);
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setColor(hex(kShadowColor));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(2);
    // The button takes ownership of the effect and deletes its former one, so styling a selected
    // segment again leaves no old shadow behind. Setting null in the other branch deletes it too.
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
  styleSegment(header_->stickerSegment(), kStickerSegmentImage, !enableCustomStickerMode_);
  styleSegment(header_->customSegment(), kCustomSegmentImage, enableCustomStickerMode_);
  addButton_->setHidden(enableCustomStickerMode_);
  header_->searchbarView()->setHidden(enableCustomStickerMode_);
  // Comes last because the width given to the header depends on whether the add button is hidden.
  layoutViews();
}

// The flag is set first since the styling, the lists and the label all read it. The tab index and
// the search text are not touched, so leaving the mode brings back the former choice.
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
  // The dot goes as soon as the store is asked for; the next showing of the page asks the servicer
  // again and may bring it back.
  stickerRedDotView_->hide();
  Q_EMIT showStoreVCUsingDelegate();
}
