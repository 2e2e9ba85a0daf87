// The sticker window pages' top: building the switch and the search bar, their places, the
// search bar's look, the clear button's rule and Esc.
#include "ui/stickers/StickerWindowPageHeader.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "core/foundation/NotificationNames.h"
#include "core/shell/FeatureControl.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/StickerWindowTexts.h"

namespace {

using namespace stickerwindow;

// Places within the page (points).
constexpr int kMargin = 10;
constexpr int kBarHeight = 32;
constexpr int kSegmentWidth = 40;
constexpr int kSegmentInset = 2;
constexpr int kSearchIconSide = 16;
constexpr int kClearSide = 16;

QPixmap icon(const char* name, int side, const QColor& tint = QColor()) {
  return StyleUtil::getPixmapByName(QString::fromLatin1(name), side, tint);
}

}  // namespace

StickerWindowPageHeader::StickerWindowPageHeader(QWidget* page, std::function<void()> clear)
    : QObject(page), page_(page), clear_(std::move(clear)) {
  // The views are children of the page, which deletes them; the header keeps plain pointers and
  // its destructor does not touch them.
  switchButtonView_ = new foundation::LayerView(page);
  const auto makeSegment = [this](Segment& segment) {
    segment.content = new QWidget(switchButtonView_);
    segment.button = new CursorButton(segment.content);
    segment.image = new QLabel(segment.content);
    segment.image->setAlignment(Qt::AlignCenter);
    // The label is made after the button and so lies over it; without this attribute it would take
    // the clicks meant for the button.
    segment.image->setAttribute(Qt::WA_TransparentForMouseEvents);
  };
  makeSegment(sticker_);
  makeSegment(custom_);
  makeSegment(gif_);
  connect(sticker_.button, &QPushButton::clicked, this, &StickerWindowPageHeader::stickerClicked);
  connect(custom_.button, &QPushButton::clicked, this, &StickerWindowPageHeader::customStickerClicked);
  connect(gif_.button, &QPushButton::clicked, this, &StickerWindowPageHeader::gifClicked);

  searchbarView_ = new foundation::LayerView(page);
  searchIconView_ = new QLabel(searchbarView_);
  searchTextField_ = new QLineEdit(searchbarView_);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  clearTextButton_ = new CursorButton(searchbarView_);
  // A click is only passed on as a signal, and emptying the field is left to whoever is connected.
  // Esc goes through clear_ instead.
  connect(clearTextButton_, &QPushButton::clicked, this, &StickerWindowPageHeader::clearClicked);
  // Shown while there is text to clear.
  connect(searchTextField_, &QLineEdit::textChanged, clearTextButton_,
          [this](const QString& text) { clearTextButton_->setVisible(!text.isEmpty()); });

  QPointer<StickerWindowPageHeader> weak(this);
  shortcutObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kShortcutPressedNotification, {}, nullptr, [weak](const platform::Notification& notification) {
        if (weak) weak->onShortcutPressed(notification);
      });
}

StickerWindowPageHeader::~StickerWindowPageHeader() {
  // The notification centre is shared and outlives the header, so the observer is taken out here;
  // the weak pointer in the callback covers a call that still comes once the header is gone.
  platform::NotificationCenter::defaultCenter().removeObserver(shortcutObserver_);
}

void StickerWindowPageHeader::styleSearchBar(const SearchLook& look) {
  searchbarView_->setLayerBackgroundColor(look.background);
  searchbarView_->setLayerCornerRadius(10);
  auto* shadow = new QGraphicsDropShadowEffect(searchbarView_);
  shadow->setColor(StyleUtil::colorWithHex(QString::fromLatin1(kShadowColor)));
  shadow->setOffset(0, 1);
  shadow->setBlurRadius(2);
  // The widget takes ownership of the effect and deletes the one it had, so styling again does not
  // pile up shadows.
  searchbarView_->setGraphicsEffect(shadow);
  searchIconView_->setPixmap(icon(kSearchImage, kSearchIconSide, look.iconTint));
  searchTextField_->setPlaceholderText(look.placeholder);
  searchTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; color: #" DNMR_HEX_MAIN_TEXT "; font-size: 13px; }"));
  clearTextButton_->setIcon(icon(kClearImage, kClearSide));
  clearTextButton_->setIconSize(QSize(kClearSide, kClearSide));
  clearTextButton_->setFlat(true);
  // Matches a field that is still empty. Styling again while it holds text would hide the button
  // until the next text change.
  clearTextButton_->hide();
}

void StickerWindowPageHeader::dropCustomSegmentUnlessSupported() {
  if (FeatureControl::instance().supportCustomSticker()) return;
  // Deleting the content also deletes its button and label. The empty Segment then leaves null
  // pointers, by which layout knows to skip it, and users of customSegment() have to expect them.
  // The remaining segments move together only at the next layout call.
  delete custom_.content;
  custom_ = Segment();
}

void StickerWindowPageHeader::layout(int searchRight) {
  const int segments = custom_.content ? 3 : 2;
  // Three segments give 3 * 40 + 2 * 2 = 124 points, two give 84.
  switchButtonView_->setGeometry(kMargin, kMargin, segments * kSegmentWidth + 2 * kSegmentInset, kBarHeight);
  int x = kSegmentInset;
  for (QWidget* content : {sticker_.content, custom_.content, gif_.content}) {
    if (!content) continue;
    content->setGeometry(x, kSegmentInset, kSegmentWidth, kBarHeight - 2 * kSegmentInset);
    // The button and the label both fill the segment; direct children only, so that anything
    // nested inside them keeps its own place.
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->setGeometry(content->rect());
    x += kSegmentWidth;
  }
  // QRect::right() is the last column inside, hence the + 1: with three segments the search bar
  // starts at 10 + 124 + 10 = 144, with two at 104.
  const int searchLeft = switchButtonView_->geometry().right() + 1 + kMargin;
  searchbarView_->setGeometry(searchLeft, kMargin, searchRight - searchLeft, kBarHeight);
  searchIconView_->setGeometry(10, (kBarHeight - kSearchIconSide) / 2, kSearchIconSide, kSearchIconSide);
  // The order matters, as this reads the bar's new width and the field below reads this button's
  // new place. With searchRight 400 and three segments the bar is 256 wide, the button sits at 232
  // and the field gets 232 - 4 - 32 = 196.
  clearTextButton_->setGeometry(searchbarView_->width() - 8 - kClearSide, (kBarHeight - kClearSide) / 2, kClearSide,
                                kClearSide);
  searchTextField_->setGeometry(32, 0, clearTextButton_->x() - 4 - 32, kBarHeight);
}

void StickerWindowPageHeader::clearSilently() {
  // The blocker also silences the constructor's own textChanged handler, so the clear button has
  // to be hidden by hand.
  const QSignalBlocker block(searchTextField_);
  searchTextField_->clear();
  clearTextButton_->hide();
}

void StickerWindowPageHeader::clearSearchTextOrClose() {
  // While there is text, Esc never closes the window, even when no clear callback was given.
  if (!searchTextField_->text().isEmpty()) {
    if (clear_) clear_();
    return;
  }
  // window() returns the page itself when it is not inside another window; nothing is closed then.
  if (QWidget* top = page_->window(); top && top != page_) top->close();
}

void StickerWindowPageHeader::onShortcutPressed(const platform::Notification& notification) {
  auto* event = notification.object.value<QEvent*>();
  // Both accepted types are delivered as QKeyEvent, which is what makes the cast below valid.
  if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) return;
  auto* key = static_cast<QKeyEvent*>(event);
  // Only the page of the key window answers.
  auto* window = qobject_cast<CustomTittleWindowController*>(QApplication::activeWindow());
  // Each living header observes the same notification, so this test keeps a page in a background
  // window from clearing or closing on an Esc meant for another.
  if (!window || window->contentViewController() != page_) return;
  if (ShortcutKeyUtil::isKeyEsc(key) && !ShortcutKeyUtil::isPressingCommand(key)) clearSearchTextOrClose();
}
