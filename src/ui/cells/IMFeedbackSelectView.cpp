/*
 * Builds the reaction strip and turns clicks on it into signals for the host. The constructor
 * creates the background button, then the strip with its slots, then fills in pictures, markers
 * and connections; later steps rely on the widgets made by earlier ones. The slot number ties
 * everything together: button, picture and marker of one slot share an index, and the reaction
 * type is computed from it. The current type is kept from `setupSelected`, and clicking that same
 * reaction again reports a withdrawal. Clicks never change the marker; the host does so through
 * `setupSelected`.
 */
#include "ui/cells/IMFeedbackSelectView.h"

#include <QGraphicsDropShadowEffect>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>

#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kSlotCount = 7;
// The last slot opens the full emoji choice and reports no type of its own.
constexpr int kMoreEmojiSlot = 6;
constexpr double kSlotSize = 30;
constexpr double kImageSize = 24;
// Seven 30-point slots spread over the 290-point strip: 10 points before, between and after.
constexpr double kSlotGap = (IMFeedbackSelectView::kStripWidth - kSlotCount * kSlotSize) / (kSlotCount + 1);

// The strip: a rounded "f7f7f7" band.
class FeedbackStrip : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 15, 15);
    painter.fillPath(path, palette::reactionStrip());
  }
};

// A flat button that draws nothing itself: its children (marker, emoji) or nothing at all.
CursorButton* makeClearCursorButton(QWidget* parent) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setText(QStringLiteral(""));
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
  return button;
}

// Lets the mouse through, so that a click on the picture or marker reaches the slot's button under
// it.
foundation::ImageView* makeSlotImage(QWidget* parent, double size) {
  auto* image = new foundation::ImageView(parent);
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  image->setImageScaling(foundation::ImageView::Scaling::ProportionallyUpOrDown);
  // Centres the picture in its slot: a 24-point emoji gets 3 points on each side, a 30-point
  // marker none.
  const double inset = (kSlotSize - size) / 2;
  image->setGeometry(QRectF(inset, inset, size, size).toRect());
  return image;
}

}  // namespace

QRectF IMFeedbackSelectView::stripFrameForPointer(const QPointF& pointer, double hostWidth) {
  // With a host 400 wide, a pointer at x 200 gives left 55, one at 20 gives 8, and one at 390
  // gives 102, so the strip ends at 392. The right-hand limit is applied last and wins in a host
  // narrower than 306.
  const double left = std::min(hostWidth - (kStripWidth + 8), std::max(8.0, pointer.x() - kStripWidth / 2));
  return {left, pointer.y() - kStripHeight, kStripWidth, kStripHeight};
}

IMFeedbackSelectView::IMFeedbackSelectView(QWidget* parent) : QWidget(parent) {
  // The strip stands for the interface file: the background button goes in first, under it.
  clearButton();
  buildStrip();
  view_->setGeometry(rect());
  customUI();
}

IMFeedbackSelectView::~IMFeedbackSelectView() = default;

void IMFeedbackSelectView::buildStrip() {
  view_ = new FeedbackStrip(this);
  view_->resize(static_cast<int>(kStripWidth), static_cast<int>(kStripHeight));
  // The three arrays must keep the same slot order as each other and as the two lists in
  // `customUI`, because clicks and markers are matched by index alone.
  CursorButton** buttons[kSlotCount] = {&agreeButton,     &disagreeButton, &heartButton, &unbelievableButton,
                                        &crazyLoveButton, &angerButton,    &cheerButton};
  foundation::ImageView** images[kSlotCount] = {&agreeImageView,        &sweatImageView,     &heartImageView,
                                                &unbelievableImageView, &crazyLoveImageView, &angerImageView,
                                                &moreEmojiImageView};
  foundation::ImageView** markers[kSlotCount] = {&selectedImageView1, &selectedImageView2, &selectedImageView3,
                                                 &selectedImageView4, &selectedImageView5, &selectedImageView6,
                                                 &selectedImageView7};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Slots start 40 points apart: slot 0 at 10, slot 2 at 90, slot 6 at 250. The marker is
    // created before the emoji, since later children are stacked on top and the marker is its
    // background.
    CursorButton* button = makeClearCursorButton(view_);
    button->setGeometry(QRectF(kSlotGap + slot * (kSlotSize + kSlotGap), 0, kSlotSize, kSlotSize).toRect());
    *markers[slot] = makeSlotImage(button, kSlotSize);
    *images[slot] = makeSlotImage(button, kImageSize);
    *buttons[slot] = button;
  }
}

void IMFeedbackSelectView::customUI() {
  // Has to come before the pictures are loaded below, so that their names already lead to the
  // font-drawn emoji in the shared cache.
  cells::registerReactionEmojiImages();
  if (selectedImageViewList_.isEmpty()) {
    selectedImageViewList_ = {selectedImageView1, selectedImageView2, selectedImageView3, selectedImageView4,
                              selectedImageView5, selectedImageView6, selectedImageView7};
    const QImage marker =
        StyleUtil::getImageByName(QStringLiteral("button_send_replyfeedback_background_select_light"));
    for (foundation::ImageView* view : selectedImageViewList_) {
      view->setImage(marker);
      view->setHidden(true);
    }
  }
  // Connecting happens only while the list is empty; a second connection would report each click
  // twice.
  if (emojiButtonList_.isEmpty()) {
    emojiButtonList_ = {agreeButton,     disagreeButton, heartButton, unbelievableButton,
                        crazyLoveButton, angerButton,    cheerButton};
    for (CursorButton* button : emojiButtonList_) {
      connect(button, &QPushButton::clicked, this, [this, button] { onButtonTap(button); });
    }
  }
  setAttribute(Qt::WA_TranslucentBackground);
  auto* shadow = new QGraphicsDropShadowEffect(view_);
  shadow->setColor(palette::black(128 / 255.0));
  // Offset (0, -2) with y upwards: two points below the strip.
  shadow->setOffset(0, 2);
  shadow->setBlurRadius(4);
  view_->setGraphicsEffect(shadow);

  agreeImageView->loadGifWithName(QStringLiteral("emoji_ok_hand"));
  sweatImageView->loadGifWithName(QStringLiteral("emoji_downcast_face_with_sweat"));
  heartImageView->loadGifWithName(QStringLiteral("emoji_cyanheart"));
  unbelievableImageView->loadGifWithName(QStringLiteral("emoji_face_with_tears_of_joy"));
  crazyLoveImageView->loadGifWithName(QStringLiteral("emoji_smiling_face_with_heart_eyes"));
  angerImageView->loadGifWithName(QStringLiteral("emoji_face_with_symbols_on_mouth"));
  // This name is not in the fixed emoji table, so its picture does not come from the font.
  moreEmojiImageView->loadGifWithName(QStringLiteral("desktop_button_send_reply_feedback_light_02"));
}

// Creates the button on first use. The constructor calls it before the strip exists because a new
// child lies above its older siblings, and this one would otherwise cover the strip and take its
// clicks.
CursorButton* IMFeedbackSelectView::clearButton() {
  if (!clearButton_) {
    clearButton_ = makeClearCursorButton(this);
    clearButton_->setGeometry(rect());
    connect(clearButton_, &QPushButton::clicked, this, &IMFeedbackSelectView::onClearButton);
  }
  return clearButton_;
}

// Only the background follows the picker's size; the strip stays where the host placed it.
void IMFeedbackSelectView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Pinned to the picker's four edges.
  if (clearButton_) clearButton_->setGeometry(rect());
}

bool IMFeedbackSelectView::answers(void (IMFeedbackSelectView::*signal)()) const {
  return isSignalConnected(QMetaMethod::fromSignal(signal));
}

bool IMFeedbackSelectView::answersButtonTap() const {
  return isSignalConnected(QMetaMethod::fromSignal(&IMFeedbackSelectView::imFeedbackSelectViewButtonTap));
}

void IMFeedbackSelectView::onButtonTap(CursorButton* sender) {
  // This applies to the more-emoji slot too: without a listener for reaction types, its own signal
  // is not sent either.
  if (!answersButtonTap() || emojiButtonList_.isEmpty()) return;
  const qsizetype slot = emojiButtonList_.indexOf(sender);
  if (slot < 0) return;
  if (slot == kMoreEmojiSlot) {
    if (answers(&IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap)) Q_EMIT imFeedbackSelectViewMoreEmojiTap();
    return;
  }
  // Type 4 is skipped: slot 2 gives 3 and slot 3 gives 5. No slot can therefore yield 4 by itself,
  // which leaves it free to mean withdrawal. With type 5 selected, a click on slot 3 reports 4;
  // with any other selection it reports 5.
  const qint32 type = static_cast<qint32>(slot) + (slot >= 3 ? 2 : 1);
  Q_EMIT imFeedbackSelectViewButtonTap(type == selectedType_ ? 4 : type);
}

void IMFeedbackSelectView::onClearButton() {
  if (answers(&IMFeedbackSelectView::imFeedbackSelectViewBGTap)) Q_EMIT imFeedbackSelectViewBGTap();
}

void IMFeedbackSelectView::setupSelected(qint32 type) {
  // All markers are hidden first, so at most one shows, and a type without a slot clears the
  // strip.
  for (foundation::ImageView* marker : selectedImageViewList_) marker->setHidden(true);
  selectedType_ = type;
  qsizetype index = -1;
  // The reverse of the click mapping, extended by one: type 3 marks index 2, type 5 index 3, and
  // type 8 index 6, the more-emoji slot. Types 4, 0 and above 8 leave the index at -1.
  if (type >= 1 && type <= 3) index = type - 1;
  if (type >= 5 && type <= 8) index = type - 2;
  if (index >= 0 && index < selectedImageViewList_.size()) selectedImageViewList_.at(index)->setHidden(false);
}
