/*
 * Shows a gallery as a stack of two pages, one with the main image, message panel, toolbar and
 * thumbnail strip, the other a thumbnail grid, under a floating quick-reaction bar. The
 * constructor builds all widgets before it sets their first state, and layoutOverlays() places by
 * hand what no layout manages. Strip and grid fetch rows and cells through callbacks into the
 * controller, and a click in either leads to setSelectedIndex(). Incoming feedback is observed
 * only between showEvent() and hideEvent().
 */
#include "ui/gallery/BVGalleryViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/gallery/GalleryImageView.h"
#include "ui/gallery/GalleryKeys.h"
#include "ui/gallery/GalleryReactionsView.h"
#include "ui/gallery/GalleryServices.h"
#include "ui/gallery/GalleryThumbnailView.h"

namespace {

const QString kBackground = QStringLiteral(DNMR_HEX_GALLERY_BACKGROUND);
constexpr int kToolbarHeight = 44;
constexpr int kButtonSide = 32;
constexpr int kArrowSide = 40;
constexpr int kExpiredSide = 100;
constexpr int kExpiredTextWidth = 256;
constexpr int kPlayMarkSide = 64;
constexpr int kClickSuppressMs = 500;

QIcon whiteIcon(const QString& name) {
  return QIcon(QPixmap::fromImage(StyleUtil::getImageByName(name, Qt::white)));
}

CursorButton* toolButton(QWidget* parent, const QString& icon, const QString& tipKey) {
  auto* button = new CursorButton(parent);
  // The keys belong to the gallery: no control takes the focus from it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFlat(true);
  button->setFixedSize(kButtonSide, kButtonSide);
  button->setIconSize(QSize(20, 20));
  // The zoom buttons pass no icon name and get a text sign instead, which is why the style sheet
  // below also sets a font size.
  if (!icon.isEmpty()) button->setIcon(whiteIcon(icon));
  button->setToolTip(foundation::localized(tipKey));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; border: none; color: white; "
                     "font-size: 20px; } QPushButton:disabled { color: #" DNMR_HEX_GALLERY_DISABLED_TEXT "; }"));
  return button;
}

}  // namespace

BVGalleryViewController::BVGalleryViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Has to come first: the calls after it set the starting state of widgets that it creates.
  buildUi();
  showMenuPage(false);
  checkShowGoToChatroomBtn();
  checkShowLeftRightButton();
  hideExpiredInformation(true);
  setIsVideo(false);
  updateZoomBtns();
}

BVGalleryViewController::~BVGalleryViewController() {
  // hideEvent() clears the handle on a normal close. This covers a gallery destroyed while
  // visible, since this class's hideEvent() no longer runs once the base destructors are at work.
  if (feedbackObserver_) platform::NotificationCenter::defaultCenter().removeObserver(feedbackObserver_);
}

// ---- Building ----

void BVGalleryViewController::buildUi() {
  // A child widget doesn't paint its Window colour unless it fills its own background, so the
  // palette alone would change nothing.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(kBackground));
  setPalette(palette);

  pages_ = new QStackedWidget(this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(pages_);

  // Made without a parent; pages_ takes ownership when the page is added to it below.
  imgPageView_ = new QWidget;
  auto* page = new QVBoxLayout(imgPageView_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  imageArea_ = new QWidget(imgPageView_);
  // The children of imageArea_ have no layout and get their places from layoutOverlays(). Siblings
  // stack in order of creation, so the play mark, the expired note and the arrows lie above the
  // image.
  mainImageView_ = new GalleryImageView(imageArea_);
  videoPlayImageView_ = new QLabel(imageArea_);
  videoPlayImageView_->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("play_video")))
          .scaled(kPlayMarkSide, kPlayMarkSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  videoPlayImageView_->setCursor(Qt::PointingHandCursor);
  // QLabel has no click signal, so eventFilter() watches for the mouse release on the play mark.
  videoPlayImageView_->installEventFilter(this);
  expiredImageView_ = new QLabel(imageArea_);
  expiredImageView_->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("img_expired")))
                                   .scaled(kExpiredSide, kExpiredSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  expiredImageView_->setAlignment(Qt::AlignCenter);
  expiredTextField_ = new QLabel(foundation::localized(gallery::kExpiredNoteKey), imageArea_);
  expiredTextField_->setAlignment(Qt::AlignCenter);
  expiredTextField_->setWordWrap(true);
  expiredTextField_->setStyleSheet(QStringLiteral("color: white; background: black;"));
  previousButton_ = toolButton(imageArea_, QStringLiteral("icon_stickersgif_arrowleft"), gallery::kPreviousKey);
  nextButton_ = toolButton(imageArea_, QStringLiteral("icon_stickersgif_arrowright"), gallery::kNextKey);
  for (CursorButton* arrow : {previousButton_, nextButton_}) {
    arrow->setFixedSize(kArrowSide, kArrowSide);
    // Replaces the whole sheet set by toolButton(), its disabled colour included. A radius of 20
    // px on a 40-pixel button makes a circle.
    arrow->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(0, 0, 0, 90); border: none; "
                       "border-radius: 20px; }"));
  }
  connect(previousButton_, &QPushButton::clicked, this, &BVGalleryViewController::previousButtonClick);
  connect(nextButton_, &QPushButton::clicked, this, &BVGalleryViewController::nextButtonClick);
  connect(mainImageView_, &GalleryImageView::magnificationChanged, this, &BVGalleryViewController::updateZoomBtns);
  connect(mainImageView_, &GalleryImageView::clicked, this, &BVGalleryViewController::singleClickImg);
  connect(mainImageView_, &GalleryImageView::doubleClicked, this, &BVGalleryViewController::openFileInMac);
  // The stretch of 1 gives the spare height to the image area; the panel, toolbar and strip below
  // keep to what they need.
  page->addWidget(imageArea_, 1);

  // The message panel: caption, reaction counts.
  chatMessageInfoView_ = new QWidget(imgPageView_);
  chatMessageInfoView_->setAutoFillBackground(true);
  // Maximum lets the panel shrink below its size hint but not grow past it, so a short caption
  // takes no height from the image.
  chatMessageInfoView_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  QPalette panel = chatMessageInfoView_->palette();
  panel.setColor(QPalette::Window, StyleUtil::colorWithHex(kBackground, 0.5));
  chatMessageInfoView_->setPalette(panel);
  auto* info = new QVBoxLayout(chatMessageInfoView_);
  info->setContentsMargins(16, 8, 16, 8);
  info->setSpacing(8);
  captionTextView_ = new QTextEdit(chatMessageInfoView_);
  captionTextView_->setReadOnly(true);
  captionTextView_->setFocusPolicy(Qt::NoFocus);
  captionTextView_->setFrameShape(QFrame::NoFrame);
  captionTextView_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: white; }"));
  captionTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  info->addWidget(captionTextView_);
  emojiInfoCollectionView_ = new GalleryReactionsView(chatMessageInfoView_);
  info->addWidget(emojiInfoCollectionView_);
  chatMessageInfoView_->hide();
  page->addWidget(chatMessageInfoView_);

  buildToolbar(imgPageView_);

  bottomCollectionView_ = new GalleryThumbnailView(GalleryThumbnailView::Mode::Strip, imgPageView_);
  // The strip holds no list of its own: the row count and cells are asked from the controller, as
  // the grid does below, so both show the same data.
  bottomCollectionView_->rowCount = [this] { return static_cast<int>(dataCount()); };
  bottomCollectionView_->cellAt = [this](int row) { return cellAt(row); };
  connect(bottomCollectionView_, &GalleryThumbnailView::cellClicked, this, [this](int row) { setSelectedIndex(row); });
  bottomCollectionView_->setFocusPolicy(Qt::NoFocus);
  page->addWidget(bottomCollectionView_);
  setStripShown(true);
  pages_->addWidget(imgPageView_);

  menuCollectionView_ = new GalleryThumbnailView(GalleryThumbnailView::Mode::Grid);
  menuCollectionView_->rowCount = [this] { return static_cast<int>(dataCount()); };
  menuCollectionView_->cellAt = [this](int row) { return cellAt(row); };
  // Unlike the strip, the grid covers the image page, so a click also has to switch back to it
  // after selecting.
  connect(menuCollectionView_, &GalleryThumbnailView::cellClicked, this, [this](int row) {
    setSelectedIndex(row);
    showMenuPage(false);
  });
  menuCollectionView_->setFocusPolicy(Qt::NoFocus);
  pages_->addWidget(menuCollectionView_);

  // The quick-reaction bar floats over everything, its strip above the reaction button.
  emojiActionView_ = new IMFeedbackSelectView(this);
  // A child made before its parent is first shown would appear along with it unless hidden
  // explicitly.
  emojiActionView_->hide();
  connect(emojiActionView_, &IMFeedbackSelectView::imFeedbackSelectViewButtonTap, this,
          [this](qint32 value) { sendQuickReaction(value); });
  connect(emojiActionView_, &IMFeedbackSelectView::imFeedbackSelectViewBGTap, this, [this] { emojiActionShow(false); });
  // A tap for more emoji only closes the bar here, just like a tap on its background.
  connect(emojiActionView_, &IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap, this,
          [this] { emojiActionShow(false); });
}

// Fills one row and appends it to the page's layout, so the place of the call in buildUi() decides
// where the bar stands: after the message panel and before the thumbnail strip.
void BVGalleryViewController::buildToolbar(QWidget* page) {
  auto* bar = new QWidget(page);
  bar->setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  zoomOutBtn_ = toolButton(bar, QString(), gallery::kZoomOutKey);
  zoomOutBtn_->setText(QStringLiteral("\u2212"));
  zoomInBtn_ = toolButton(bar, QString(), gallery::kZoomInKey);
  zoomInBtn_->setText(QStringLiteral("+"));
  downloadButton_ = toolButton(bar, QStringLiteral("icon_me_download"), gallery::kDownloadKey);
  forwardButton_ = toolButton(bar, QStringLiteral("icon_me_forward_outlined"), gallery::kForwardKey);
  editPhotoBtn_ = toolButton(bar, QStringLiteral("icon_screenshot_pencil"), gallery::kEditPhotoKey);
  emojiActionButton_ =
      toolButton(bar, QStringLiteral("desktop_button_send_reply_feedback_light_02"), gallery::kReactKey);
  goToChatroomBtn_ = new CursorButton(bar);
  goToChatroomBtn_->setFocusPolicy(Qt::NoFocus);
  goToChatroomBtn_->setFlat(true);
  goToChatroomBtn_->setText(foundation::localized(gallery::kGoToChatroomKey));
  goToChatroomBtn_->setStyleSheet(QStringLiteral(
      "QPushButton { background: transparent; border: none; color: #" DNMR_HEX_WHITE "; font-size: 14px; }"));
  moreBtn_ = toolButton(bar, QStringLiteral("icon_navigation_more_ios"), QString());
  // toolButton() sets a tooltip from whatever key it is given; this button has none, so the text
  // is cleared again.
  moreBtn_->setToolTip(QString());
  hideThumbnailButton_ = toolButton(bar, QStringLiteral("icon_chatlist_arrowdown"), gallery::kThumbnailsKey);
  row->addWidget(zoomOutBtn_);
  row->addWidget(zoomInBtn_);
  // This stretch and the equal one further down share the spare width, which keeps the middle
  // group apart from the zoom pair on the left and the thumbnail button on the right.
  row->addStretch(1);
  row->addWidget(downloadButton_);
  row->addWidget(forwardButton_);
  row->addWidget(editPhotoBtn_);
  row->addWidget(emojiActionButton_);
  row->addWidget(goToChatroomBtn_);
  row->addWidget(moreBtn_);
  row->addStretch(1);
  row->addWidget(hideThumbnailButton_);
  connect(zoomInBtn_, &QPushButton::clicked, this, &BVGalleryViewController::zoomInBtnClick);
  connect(zoomOutBtn_, &QPushButton::clicked, this, &BVGalleryViewController::zoomOutBtnClick);
  connect(downloadButton_, &QPushButton::clicked, this, &BVGalleryViewController::downloadButtonClick);
  connect(forwardButton_, &QPushButton::clicked, this, &BVGalleryViewController::forwardButtonClick);
  connect(editPhotoBtn_, &QPushButton::clicked, this, &BVGalleryViewController::editPhotoButtonClick);
  connect(emojiActionButton_, &QPushButton::clicked, this, &BVGalleryViewController::onEmojiActionButton);
  connect(goToChatroomBtn_, &QPushButton::clicked, this, &BVGalleryViewController::goToChatroomButtonClick);
  connect(moreBtn_, &QPushButton::clicked, this, &BVGalleryViewController::onMoreButton);
  connect(hideThumbnailButton_, &QPushButton::clicked, this, &BVGalleryViewController::hideThumbnailButtonClick);
  // Needs the page to have its QVBoxLayout already; the static_cast doesn't check the type, so
  // another kind of layout would be undefined behaviour.
  static_cast<QVBoxLayout*>(page->layout())->addWidget(bar);
}

// Places everything that floats, from the current size of imageArea_ and of the whole gallery. It
// is cheap to repeat and keeps no state, so resizes, layout requests and showing all call it.
void BVGalleryViewController::layoutOverlays() {
  const QRect area = imageArea_->rect();
  mainImageView_->setGeometry(area);
  const QPoint centre = area.center();
  videoPlayImageView_->setGeometry(
      QRect(centre - QPoint(kPlayMarkSide / 2, kPlayMarkSide / 2), QSize(kPlayMarkSide, kPlayMarkSide)));
  expiredImageView_->setGeometry(
      QRect(centre - QPoint(kExpiredSide / 2, kExpiredSide / 2), QSize(kExpiredSide, kExpiredSide)));
  // The note wraps within 256 pixels, so its height depends on the text; 20 is the least it gets.
  const int textHeight = expiredTextField_->heightForWidth(kExpiredTextWidth);
  expiredTextField_->setGeometry(centre.x() - kExpiredTextWidth / 2, expiredImageView_->geometry().bottom() + 8,
                                 kExpiredTextWidth, std::max(textHeight, 20));
  previousButton_->move(12, centre.y() - kArrowSide / 2);
  nextButton_->move(area.width() - kArrowSide - 12, centre.y() - kArrowSide / 2);
  // Raised last so that the image and the expired note can't cover the arrows or take their
  // clicks.
  previousButton_->raise();
  nextButton_->raise();
  emojiActionView_->setGeometry(rect());
  // The top middle of the reaction button, turned into gallery coordinates because the bar covers
  // the whole gallery. The strip's frame is then worked out from a point 4 pixels above it.
  const QPoint anchor = emojiActionButton_->mapTo(this, QPoint(emojiActionButton_->width() / 2, 0));
  emojiActionView_->view()->setGeometry(
      IMFeedbackSelectView::stripFrameForPointer(QPointF(anchor) - QPointF(0, 4), width()).toRect());
}

void BVGalleryViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutOverlays();
  // The caption is read back as plain text and set again, so formatting inside it wouldn't outlast
  // a resize.
  setCaption(captionTextView_->toPlainText());
}

bool BVGalleryViewController::event(QEvent* event) {
  // The inner layouts can resize imageArea_ without a resize of the gallery itself, for example
  // when the message panel appears; the hand-placed widgets would then stay at their old
  // positions.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) layoutOverlays();
  if (event->type() == QEvent::WindowActivate) becomeMainWindow();
  return DNMRAlertBaseViewController::event(event);
}

void BVGalleryViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  layoutOverlays();
  // The buttons, strip, grid and caption refuse focus, so with the focus here key presses reach
  // the gallery.
  setFocus(Qt::OtherFocusReason);
  // A non-zero handle means already registered, so a repeated show event can't add a second
  // observer.
  if (!feedbackObserver_) {
    // The handler is delivered through the main queue and may run after the gallery is gone; the
    // QPointer is null by then and the call is skipped.
    QPointer<BVGalleryViewController> self(this);
    feedbackObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kFeedbackIncomingNotification, QVariant(), platform::DispatchQueue::main(),
        [self](const platform::Notification& notification) {
          if (self) self->handleFeedbackIncoming(notification.userInfo);
        });
  }
  // A one-time request: the flag is dropped at the end of the block, so a later show keeps the
  // page that is open.
  if (needShowMenuPage_) {
    showMenuPage(true);
    if (useChatsData()) chatMessageInfoView_->show();
    // The newest photo of a chat is the last: the grid opens with it in view.
    if (dataCount() > 0) {
      QPointer<BVGalleryViewController> self(this);
      // A zero timer waits for the next turn of the event loop, when the grid has had a chance to
      // be laid out. The last row is dataCount() - 1, counted when the timer fires.
      QTimer::singleShot(0, this, [self] {
        if (self) self->menuCollectionView_->scrollToRow(static_cast<int>(self->dataCount() - 1));
      });
    }
    needShowMenuPage_ = false;
  }
  bottomCollectionView_->scrollToRow(static_cast<int>(selectedIndex_));
}

void BVGalleryViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  emojiActionShow(false);
  if (feedbackObserver_) platform::NotificationCenter::defaultCenter().removeObserver(feedbackObserver_);
  // Without the reset the next showEvent() would take the old handle for a live one and not
  // register again.
  feedbackObserver_ = 0;
}

bool BVGalleryViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == videoPlayImageView_ && event->type() == QEvent::MouseButtonRelease) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) openFileInMac();
    // The release of any button on the play mark ends here; only the left one opens the file.
    return true;
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void BVGalleryViewController::becomeMainWindow() {
  // Marks the first 500 ms after activation, so that the click which brought the window forward
  // can be told from one meant for the image.
  disableClickWhenBecomeActive_ = true;
  QPointer<BVGalleryViewController> self(this);
  // With the gallery as its context the timer ends together with it, so the flag isn't touched
  // after destruction.
  QTimer::singleShot(kClickSuppressMs, this, [self] {
    if (self) self->disableClickWhenBecomeActive_ = false;
  });
}
