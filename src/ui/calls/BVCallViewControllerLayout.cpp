// The newer call window's elements: their styling, made once, and their geometry, laid out by
// frame on every size change and refresh. The peer's photo, name and state sit in the middle
// over the voice background and the ringing video; once a video call is connected they move to
// the top so that the remote picture stays clear.
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/calls/BVCallToolButton.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/calls/BVCallWindowTexts.h"
#include "ui/calls/CallVideoView.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kPhotoSide = 112;
constexpr int kSmallPhotoSide = 56;
constexpr int kToolBarHeight = 116;
constexpr int kToolButtonWidth = 104;
constexpr int kToolButtonHeight = 96;
// With this gap, three buttons take 3 * 104 + 2 * 36 = 384 pixels, which layoutToolBar centres in
// the bar.
constexpr int kToolButtonGap = 36;
// 240 by 135 gives the small picture a 16:9 shape.
constexpr int kSmallVideoWidth = 240;
constexpr int kSmallVideoHeight = 135;
constexpr int kMargin = 20;
constexpr int kToastWidth = 440;
constexpr int kToastHeight = 64;
constexpr int kToastPhotoSide = 40;
constexpr int kToastCloseSide = 24;
constexpr int kDetailsWidth = 280;
// Dynamic property under which setButtonImage keeps the picture's name and imageNameOf reads it
// back.
const char* const kImageNameProperty = "imageName";

// The colour goes into the palette's Window role, which automatic background filling paints with;
// without that filling the widget would stay see-through.
void fillColor(QWidget* widget, const QColor& color) {
  widget->setAttribute(Qt::WA_StyledBackground, true);
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, int pixelSize, const QColor& color, Qt::Alignment alignment = Qt::AlignCenter) {
  auto* label = new QLabel(parent);
  // Names come from contacts. By default QLabel guesses whether a text is rich text, so a name
  // containing tags could be drawn as markup; plain text shows it as it is written.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

// The widget owns the effect and holds one at a time, so a second call would replace the first
// shadow rather than add to it.
void addShadow(QWidget* widget) {
  auto* shadow = new QGraphicsDropShadowEffect(widget);
  shadow->setBlurRadius(6);
  shadow->setOffset(0, 1);
  shadow->setColor(QColor(0, 0, 0, 160));
  widget->setGraphicsEffect(shadow);
}

// A label's height for its text at its width, as its font draws it (glyphs of some scripts reach
// beyond the font's line), never below one line.
int heightFor(const QLabel* label, int width) {
  const QFontMetrics metrics(label->font());
  const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
  // An empty label is measured with sample letters, one tall and one with a descender, so it keeps
  // a line's height and its neighbours don't jump when text arrives.
  const QString text = label->text().isEmpty() ? QStringLiteral("Ag") : label->text();
  // The very tall rectangle leaves only the width as a limit, so wrapped text is measured at its
  // full height.
  const int needed = metrics.boundingRect(QRect(0, 0, width, 100000), flags | Qt::AlignLeft, text).height();
  return std::max({needed, metrics.height(), metrics.lineSpacing()}) + 2;
}

}  // namespace

// A null button, or one that has had no picture set, gives an empty string.
QString BVCallViewController::imageNameOf(const CursorButton* button) {
  return button ? button->property(kImageNameProperty).toString() : QString();
}

void BVCallViewController::setButtonImage(CursorButton* button, const QString& name) {
  if (!button) return;
  button->setProperty(kImageNameProperty, name);
  // The icon is drawn as a square of the icon size's width, so the icon size has to be set before
  // the picture.
  const int side = button->iconSize().width();
  button->setIcon(QIcon(StyleUtil::getPixmapByName(name, side)));
  button->update();
}

void BVCallViewController::setButtonTitleKey(CursorButton* button, const QString& key) {
  foundation::AttributedTitle title;
  title.text = foundation::localized(key);
  title.foregroundColor = QColor(Qt::white);
  QFont font = button->font();
  font.setPixelSize(13);
  title.font = font;
  button->setAttributedTitle(title);
}

// The picture is drawn at the view's present width, so the view must have its size first. The
// source image is kept as a property, which lets layoutElements draw it again from the original at
// another size.
void BVCallViewController::showCircularImage(QLabel* view, const QImage& image) {
  view->setPixmap(QPixmap::fromImage(circleimage::centred(image, view->width())));
  view->setProperty("circleImage", image);
  // An invalid value removes the property. The image and colour functions each clear the other's
  // entry, so at most one is valid and a redraw knows which to use.
  view->setProperty("circleColor", QVariant());
}

void BVCallViewController::showCircularColor(QLabel* view, const QColor& color) {
  const int side = view->width();
  QPixmap out(side, side);
  // A new pixmap's contents are undefined, so the corners outside the circle must be made
  // transparent first.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(0, 0, side, side));
  // Painting is finished before the label takes the pixmap.
  painter.end();
  view->setPixmap(out);
  view->setProperty("circleColor", color);
  view->setProperty("circleImage", QVariant());
}

CursorButton* BVCallViewController::makeToolButton(QWidget* bar) {
  auto* button = new BVCallToolButton(bar);
  button->resize(kToolButtonWidth, kToolButtonHeight);
  return button;
}

// Builds the elements and connects their buttons, but gives final positions to none of them;
// layoutElements does that. It has to run before setupVideoViews, which puts its pictures into the
// containers made here.
void BVCallViewController::setupUI() {
  fillColor(this, Qt::black);

  videoCallBackgroundView_ = new QWidget(this);
  fillColor(videoCallBackgroundView_, Qt::black);
  videoCallMainView_ = new QWidget(videoCallBackgroundView_);
  videoCallSmallView_ = new QWidget(videoCallBackgroundView_);
  videoCallSmallView_->setCursor(Qt::PointingHandCursor);
  // The container is a plain widget with no click signal, so eventFilter watches it for the click
  // that swaps the pictures.
  videoCallSmallView_->installEventFilter(this);
  // The small picture comes with the connected video call; an empty box before would only cover
  // the ringing layout.
  videoCallSmallView_->hide();
  videoCallBackgroundView_->hide();

  voiceCallBackgroundView_ = new QWidget(this);
  fillColor(voiceCallBackgroundView_, StyleUtil::colorWithHex(bvcallwindow::kVoiceBackgroundHex, 1.0));
  voiceCallBackgroundImageView_ = new QLabel(voiceCallBackgroundView_);
  voiceCallBackgroundImageView_->setAlignment(Qt::AlignCenter);
  // The full-size picture is kept as a property and scaled from there on each change of size, so
  // repeated resizing doesn't blur it step by step.
  voiceCallBackgroundImageView_->setProperty("image", StyleUtil::getImageByName(bvcallwindow::kVoiceBackgroundImage));

  contactAvatarView_ = new QWidget(this);
  contactAvatarImageView_ = new QLabel(contactAvatarView_);
  // Sized at once because the circle drawing functions take their side from the label's width.
  contactAvatarImageView_->resize(kPhotoSide, kPhotoSide);
  // Created after the photo label in the same parent, so the initials lie above the circle.
  contactAvatarNameLabel_ = makeLabel(contactAvatarView_, 44, Qt::white);
  contactDisplayNameLabel_ = makeLabel(this, 24, Qt::white);
  callStateLabel_ = makeLabel(this, 15, Qt::white);
  // White text stays readable over a bright remote picture.
  for (QLabel* label : {contactDisplayNameLabel_, callStateLabel_}) addShadow(label);

  callingToolBarView_ = new QWidget(this);
  fillColor(callingToolBarView_, StyleUtil::colorWithHex(bvcallwindow::kToolBarHex, bvcallwindow::kToolBarAlpha));
  callingCameraButton_ = makeToolButton(callingToolBarView_);
  callingMuteButton_ = makeToolButton(callingToolBarView_);
  callingHangUpButton_ = makeToolButton(callingToolBarView_);
  incomingToolBarView_ = new QWidget(this);
  fillColor(incomingToolBarView_, StyleUtil::colorWithHex(bvcallwindow::kToolBarHex, bvcallwindow::kToolBarAlpha));
  incomingAnswerButton_ = makeToolButton(incomingToolBarView_);
  incomingCameraButton_ = makeToolButton(incomingToolBarView_);
  incomingHangUpButton_ = makeToolButton(incomingToolBarView_);
  // The camera button exists in both bars, and both copies start with the same picture and title.
  for (CursorButton* camera : {callingCameraButton_, incomingCameraButton_}) {
    setButtonImage(camera, bvcallwindow::kCameraPhoneDisabled);
    setButtonTitleKey(camera, bvcallwindow::kCameraTitle);
  }
  setButtonImage(callingMuteButton_, bvcallwindow::kMic);
  setButtonTitleKey(callingMuteButton_, bvcallwindow::kMuteTitle);
  for (CursorButton* hangUp : {callingHangUpButton_, incomingHangUpButton_}) {
    setButtonImage(hangUp, bvcallwindow::kHangUp);
    setButtonTitleKey(hangUp, bvcallwindow::kHangUpTitle);
  }
  setButtonImage(incomingAnswerButton_, bvcallwindow::kAnswer);
  setButtonTitleKey(incomingAnswerButton_, bvcallwindow::kAnswerTitle);

  tipLabel_ = makeLabel(this, 14, palette::callTipText());
  addShadow(tipLabel_);

  detailsView_ = new QWidget(this);
  fillColor(detailsView_, palette::black(0.45));
  detailsLabel_ = makeLabel(detailsView_, 11, Qt::white, Qt::AlignLeft | Qt::AlignTop);
  // With wrapping on, heightFor measures several lines and the panel grows with the statistics.
  detailsLabel_->setWordWrap(true);
  detailsView_->hide();

  anotherCallToastView_ = new QWidget(this);
  // The style sheet below selects by this name, so the background and rounded corners apply to the
  // banner and not to the labels and button inside it.
  anotherCallToastView_->setObjectName(QStringLiteral("anotherCallToastView"));
  anotherCallToastView_->setAttribute(Qt::WA_StyledBackground, true);
  // The opacity is turned from a fraction into the 0 to 255 scale and rounded: 0.5 would give 128.
  anotherCallToastView_->setStyleSheet(
      QStringLiteral("#anotherCallToastView { background: rgba(255, 255, 255, %1); border-radius: 12px; }")
          .arg(qRound(bvcallwindow::kToastAlpha * 255)));
  anotherCallToastAvatarImageView_ = new QLabel(anotherCallToastView_);
  anotherCallToastAvatarImageView_->resize(kToastPhotoSide, kToastPhotoSide);
  anotherCallToastLabel_ = makeLabel(anotherCallToastView_, 13, Qt::black, Qt::AlignLeft | Qt::AlignVCenter);
  anotherCallToastLabel_->setWordWrap(true);
  anotherCallToastCloseButton_ = new CursorButton(anotherCallToastView_);
  anotherCallToastCloseButton_->setFlat(true);
  anotherCallToastCloseButton_->setFocusPolicy(Qt::NoFocus);
  // The icon size must come before setButtonImage, which reads it to choose the size of the
  // picture.
  anotherCallToastCloseButton_->setIconSize(QSize(kToastCloseSide, kToastCloseSide));
  anotherCallToastCloseButton_->resize(kToastCloseSide, kToastCloseSide);
  setButtonImage(anotherCallToastCloseButton_, bvcallwindow::kToastClose);
  anotherCallToastView_->hide();

  callingToolBarView_->hide();
  incomingToolBarView_->hide();

  // The camera and hang-up buttons of both bars share their handlers, so those act alike whether
  // the call is ringing or running.
  connect(callingMuteButton_, &QPushButton::clicked, this, &BVCallViewController::onMuteButton);
  connect(callingCameraButton_, &QPushButton::clicked, this, &BVCallViewController::onCameraButton);
  connect(incomingCameraButton_, &QPushButton::clicked, this, &BVCallViewController::onCameraButton);
  connect(callingHangUpButton_, &QPushButton::clicked, this, &BVCallViewController::onHangUpButton);
  connect(incomingHangUpButton_, &QPushButton::clicked, this, &BVCallViewController::onHangUpButton);
  connect(incomingAnswerButton_, &QPushButton::clicked, this, &BVCallViewController::onAnswerButton);
  connect(anotherCallToastCloseButton_, &QPushButton::clicked, this,
          &BVCallViewController::onAnotherCallToastCloseButton);
}

void BVCallViewController::setupVideoViews() {
  // Qt's video sinks draw on every platform: the remote view always exists.
  rtcRemoteVideoView_ = new CallVideoView(videoCallMainView_);
  rtcRemoteVideoView_->setGeometry(videoCallMainView_->rect());
  connect(rtcRemoteVideoView_, &CallVideoView::videoSizeChanged, this,
          [this](const QSize& size) { remoteVideoSize_ = size; });
  cameraPreview_ = new CallVideoView(videoCallSmallView_);
  cameraPreview_->setGeometry(videoCallSmallView_->rect());
  connect(cameraPreview_, &CallVideoView::videoSizeChanged, this,
          [this](const QSize& size) { remoteVideoSize_ = size; });
  // Clicks on the small picture reach its container.
  rtcRemoteVideoView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Both pictures let the mouse through, because after a swap either of them can be the one in the
  // small container.
  cameraPreview_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool BVCallViewController::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release inside the small picture swaps the two; dragging out before letting
  // go cancels it, as with a button. The swap consumes the event, while everything else goes on to
  // the base class.
  if (watched == videoCallSmallView_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && videoCallSmallView_->rect().contains(mouse->position().toPoint())) {
      onVideoCallSmallView();
      return true;
    }
  }
  if (watched == videoCallSmallView_ && event->type() == QEvent::Resize) layoutVideoViews();
  if (watched == videoCallMainView_ && event->type() == QEvent::Resize) layoutVideoViews();
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void BVCallViewController::layoutVideoViews() {
  // Each picture fills its container; which container is whose follows the swap.
  QWidget* remoteContainer = isVideoModeRemoteIsSmall_ ? videoCallSmallView_ : videoCallMainView_;
  QWidget* previewContainer = isVideoModeRemoteIsSmall_ ? videoCallMainView_ : videoCallSmallView_;
  if (rtcRemoteVideoView_) {
    // Changing the parent hides a widget in Qt, so the picture has to be shown again, and only
    // when it really moved.
    if (rtcRemoteVideoView_->parentWidget() != remoteContainer) {
      rtcRemoteVideoView_->setParent(remoteContainer);
      rtcRemoteVideoView_->show();
    }
    rtcRemoteVideoView_->setGeometry(remoteContainer->rect());
    // The frame belongs to whichever picture is in the small container, so the two calls to
    // setFramed get opposite values.
    rtcRemoteVideoView_->setFramed(isVideoModeRemoteIsSmall_);
  }
  if (cameraPreview_) {
    if (cameraPreview_->parentWidget() != previewContainer) {
      cameraPreview_->setParent(previewContainer);
      // After a move the preview comes back only if the camera is on; showing it regardless would
      // undo the camera-off choice.
      cameraPreview_->setHidden(isVideoModeCameraOff_);
    }
    cameraPreview_->setGeometry(previewContainer->rect());
    cameraPreview_->setFramed(!isVideoModeRemoteIsSmall_);
  }
}

// Puts the bar along the bottom edge and its buttons in list order from left to right, centred as
// a group. In a window 1000 wide, three buttons take 384, so they start at 308, 448 and 588, and
// 308 remains on the right.
void BVCallViewController::layoutToolBar(QWidget* bar, const QList<CursorButton*>& buttons) {
  const int w = width();
  bar->setGeometry(0, height() - kToolBarHeight, w, kToolBarHeight);
  const int n = int(buttons.size());
  const int total = n * kToolButtonWidth + (n - 1) * kToolButtonGap;
  int x = (w - total) / 2;
  for (CursorButton* button : buttons) {
    // Centring alone would give (116 - 96) / 2 = 10; the extra 4 moves the buttons slightly down,
    // to 14.
    button->setGeometry(x, (kToolBarHeight - kToolButtonHeight) / 2 + 4, kToolButtonWidth, kToolButtonHeight);
    x += kToolButtonWidth + kToolButtonGap;
  }
}

void BVCallViewController::layoutElements() {
  // Before the view is loaded the elements may not exist yet, so an early resize or refresh stops
  // here.
  if (!viewLoaded_) return;
  const int w = width();
  const int h = height();
  videoCallBackgroundView_->setGeometry(rect());
  videoCallMainView_->setGeometry(videoCallBackgroundView_->rect());
  // Bottom right, above the bar: in a window of 1000 by 700 the small picture starts at 740, 429.
  videoCallSmallView_->setGeometry(w - kMargin - kSmallVideoWidth, h - kToolBarHeight - kMargin - kSmallVideoHeight,
                                   kSmallVideoWidth, kSmallVideoHeight);
  voiceCallBackgroundView_->setGeometry(rect());
  voiceCallBackgroundImageView_->setGeometry(voiceCallBackgroundView_->rect());
  // Proportionally down: the picture shrinks to fit and is never enlarged.
  const QImage background = voiceCallBackgroundImageView_->property("image").value<QImage>();
  if (!background.isNull()) {
    // Limiting the size to the picture's own first is what prevents enlarging. In an 800 by 600
    // window a 1600 by 900 picture becomes 800 by 450, while one of 400 by 300 stays as it is.
    const QSize fitted = background.size().boundedTo(QSize(w, h));
    const QSize target = background.size().scaled(fitted, Qt::KeepAspectRatio);
    // Smooth scaling is costly and this method runs often, so the pixmap is made anew only when
    // its size changes.
    if (voiceCallBackgroundImageView_->pixmap().size() != target)
      voiceCallBackgroundImageView_->setPixmap(
          QPixmap::fromImage(background.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }

  layoutToolBar(callingToolBarView_, {callingCameraButton_, callingMuteButton_, callingHangUpButton_});
  layoutToolBar(incomingToolBarView_, {incomingAnswerButton_, incomingCameraButton_, incomingHangUpButton_});

  // The peer: in the middle, or small at the top over a connected video call.
  const bool overVideo = !videoCallBackgroundView_->isHidden() && !videoCallSmallView_->isHidden() && callClient() &&
                         callClient()->callState() == calls::BVCallState::connected;
  const int photo = overVideo ? kSmallPhotoSide : kPhotoSide;
  const int textWidth = std::min(w - 2 * kMargin, 520);
  const int nameHeight = heightFor(contactDisplayNameLabel_, textWidth);
  const int stateHeight = heightFor(callStateLabel_, textWidth);
  const int blockHeight = photo + 16 + nameHeight + 6 + stateHeight;
  // The block is centred in the space above the bar. With h = 700, a name 30 high and a state 20
  // high, it is 112 + 16 + 30 + 6 + 20 = 184 high and starts at (700 - 116 - 184) / 2 = 200. In a
  // low window it stops at the margin instead of leaving the top edge.
  const int top = overVideo ? kMargin : std::max(kMargin, (h - kToolBarHeight - blockHeight) / 2);
  contactAvatarView_->setGeometry((w - photo) / 2, top, photo, photo);
  // The circle is a finished pixmap and doesn't scale with its label, so a change between the
  // large and small photo draws it again from the stored image or colour.
  if (contactAvatarImageView_->width() != photo) {
    contactAvatarImageView_->resize(photo, photo);
    const QVariant image = contactAvatarImageView_->property("circleImage");
    const QVariant color = contactAvatarImageView_->property("circleColor");
    if (image.isValid()) showCircularImage(contactAvatarImageView_, image.value<QImage>());
    if (color.isValid()) showCircularColor(contactAvatarImageView_, color.value<QColor>());
  }
  QFont initialFont = contactAvatarNameLabel_->font();
  // The initials scale with the photo: 44 pixels for 112 and 22 for 56.
  initialFont.setPixelSize(photo * 2 / 5);
  contactAvatarNameLabel_->setFont(initialFont);
  contactAvatarNameLabel_->setGeometry(0, 0, photo, photo);
  contactDisplayNameLabel_->setGeometry((w - textWidth) / 2, top + photo + 16, textWidth, nameHeight);
  callStateLabel_->setGeometry((w - textWidth) / 2, top + photo + 16 + nameHeight + 6, textWidth, stateHeight);

  const int tipHeight = heightFor(tipLabel_, w - 2 * kMargin);
  // The tip's lower edge stays 12 pixels above the bar, so a taller tip grows upwards.
  tipLabel_->setGeometry(kMargin, h - kToolBarHeight - 12 - tipHeight, w - 2 * kMargin, tipHeight);

  // The text keeps 8 pixels of padding on each side, leaving 280 - 16 = 264 for its lines. Its
  // height is measured at that width, so the two must change together.
  const int detailsTextWidth = kDetailsWidth - 16;
  const int detailsHeight = heightFor(detailsLabel_, detailsTextWidth);
  detailsView_->setGeometry(kMargin, kMargin, kDetailsWidth, detailsHeight + 16);
  detailsLabel_->setGeometry(8, 8, detailsTextWidth, detailsHeight);

  const int toastWidth = std::min(kToastWidth, w - 2 * kMargin);
  anotherCallToastView_->setGeometry((w - toastWidth) / 2, kMargin, toastWidth, kToastHeight);
  anotherCallToastAvatarImageView_->move(12, (kToastHeight - kToastPhotoSide) / 2);
  anotherCallToastCloseButton_->move(toastWidth - 12 - kToastCloseSide, (kToastHeight - kToastCloseSide) / 2);
  const int toastTextLeft = 12 + kToastPhotoSide + 12;
  // The text takes what lies between the photo and the close button. In a banner 440 wide it
  // starts at 64 and is 332 wide, ending at 396, 8 pixels before the button at 404.
  anotherCallToastLabel_->setGeometry(toastTextLeft, 6, toastWidth - toastTextLeft - 12 - kToastCloseSide - 8,
                                      kToastHeight - 12);

  // Bottom to top: backgrounds, the peer, the tip, the bars, the panels.
  voiceCallBackgroundView_->lower();
  // The video background lies beneath the voice one, so it shows only while the voice background
  // is hidden.
  videoCallBackgroundView_->stackUnder(voiceCallBackgroundView_);
  // Each raise puts its widget above all those before it, so the order of this list is the
  // stacking order and the another-call banner ends on top.
  for (QWidget* above : {static_cast<QWidget*>(contactAvatarView_), static_cast<QWidget*>(contactDisplayNameLabel_),
                         static_cast<QWidget*>(callStateLabel_), static_cast<QWidget*>(tipLabel_), callingToolBarView_,
                         incomingToolBarView_, detailsView_, anotherCallToastView_})
    above->raise();
}
