/*
 * Builds the widgets of a call screen, places them by arithmetic instead of Qt layouts, and
 * switches them between a voice look and a video look (callType_ 1). The constructor creates the
 * children; later a resize or a new remote picture size runs updateVideoViewLayout(), which ends
 * in setupButtonsView() because the buttons are spaced by the bar's width. Button pictures derive
 * from callType_, isMute_ and hovered_, so a change of these has to be followed by
 * showButtonImage(). Camera and mute clicks change the view's own state first and then reach the
 * delegate, a plain pointer that is not owned and may be null.
 */
#include "ui/calls/RTCCallView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kButtonSide = 46;
constexpr int kBarHeight = 60;
// Besides the background picture, this width sets the overlay column and its button bar, and with
// kBgHeight it is the smallest size of the view.
constexpr int kBgWidth = 270;
constexpr int kBgHeight = 500;
constexpr int kStatusHeight = 13;
constexpr int kNameHeight = 22;
constexpr double kLoadingSide = 76.5;
constexpr double kPhotoSide = 68;
constexpr int kLocalTopMargin = 10;
const char* const kTagProperty = "tag";

}  // namespace

RTCCallView::RTCCallView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // The view is still hidden here, so Qt holds the resize event back until it is shown;
  // updateVideoViewLayout() therefore does not meet child pointers that are still null.
  resize(kWidth, kHeight);
  setMinimumSize(kBgWidth, kBgHeight);
  setupViews();
  setAnswerButtonHidden(true);
  // callType_ starts at 1, so this call passes the equality check in setCallType() and hides both
  // video views. Starting at 0, it would return early and they would appear together with the
  // window.
  setCallType(0);
}

RTCCallView::~RTCCallView() = default;

void RTCCallView::setupViews() {
  bgView_ = new QLabel(this);
  bgView_->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("call_bg"))));
  bgView_->setScaledContents(true);
  remoteVideoView_ = new CallVideoView(this);
  localVideoView_ = new CallVideoView(this);
  localVideoView_->setFramed(true);
  connect(remoteVideoView_, &CallVideoView::videoSizeChanged, this, &RTCCallView::remoteVideoSizeChanged);
  connect(localVideoView_, &CallVideoView::videoSizeChanged, this, [this](const QSize& size) {
    displayLogMessage(QStringLiteral("didChangeVideoSize - local:%1x%2").arg(size.width()).arg(size.height()));
  });
  setupMenuView();
  updateVideoViewLayout();
}

void RTCCallView::setupMenuView() {
  menuView_ = new QWidget(this);
  menuView_->setAttribute(Qt::WA_TranslucentBackground);
  buttonsView_ = new QWidget(menuView_);
  buttonsView_->setAutoFillBackground(true);
  QPalette bar = buttonsView_->palette();
  bar.setColor(QPalette::Window, palette::inkMedium());
  buttonsView_->setPalette(bar);
  timeLabel_ = createTextField(11);
  nameLabel_ = createTextField(17);
  loadingView_ = new QLabel(menuView_);
  avatarImageView_ = new QLabel(menuView_);
  setupButtonsView();
}

QLabel* RTCCallView::createTextField(int fontSize) {
  auto* label = new QLabel(menuView_);
  label->setAlignment(Qt::AlignCenter);
  // A contact's name may contain markup characters; as plain text they are shown literally.
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  QFont font = label->font();
  font.setPixelSize(fontSize);
  label->setFont(font);
  return label;
}

QPushButton* RTCCallView::createButtonWithImage(const QString& image, int tag) {
  auto* button = new QPushButton(buttonsView_);
  button->setFlat(true);
  // Without focus a button cannot be pressed by the space bar, so a stray key does not hang up or
  // answer.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kButtonSide, kButtonSide);
  button->setIconSize(QSize(kButtonSide, kButtonSide));
  button->setIcon(QIcon(StyleUtil::getPixmapByName(image, kButtonSide)));
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty(kTagProperty, tag);
  button->setProperty("imageName", image);
  // Sends the button's enter and leave events through eventFilter(), which tells the buttons apart
  // by the tag property set above.
  button->installEventFilter(this);
  return button;
}

void RTCCallView::setupButtonsView() {
  // The method runs again on layout changes, so the buttons are made and connected on the first
  // run alone; a second connection would make one click act twice.
  if (!answerButton_) {
    answerButton_ = createButtonWithImage(QStringLiteral("btn_answer_off"), kAnswer);
    cameraButton_ = createButtonWithImage(QStringLiteral("btn_camera_on"), kCamera);
    muteButton_ = createButtonWithImage(QStringLiteral("btn_mute_off"), kMute);
    handUpButton_ = createButtonWithImage(QStringLiteral("btn_close_off"), kHandUp);
    connect(answerButton_, &QPushButton::clicked, this, [this] {
      if (delegate_) delegate_->onAnswerButton();
    });
    connect(cameraButton_, &QPushButton::clicked, this, [this] {
      setCallType(callType_ == 1 ? 0 : 1);
      checkAndHideMenu();
      // Told last, so a delegate that asks callType() gets the new mode.
      if (delegate_) delegate_->onCameraButton();
    });
    connect(muteButton_, &QPushButton::clicked, this, [this] {
      setIsMute(!isMute_);
      if (delegate_) delegate_->onMuteButton();
    });
    connect(handUpButton_, &QPushButton::clicked, this, [this] {
      if (delegate_) delegate_->onHandUpButton();
    });
  }
  QList<QPushButton*> visible;
  for (QPushButton* b : {answerButton_, cameraButton_, muteButton_, handUpButton_}) {
    b->hide();
    if (b != answerButton_ || !answerButtonHidden_) visible << b;
  }
  const int n = int(visible.size());
  // Equal gaps at both ends and between the buttons. On the 270 wide bar three buttons leave (270
  // - 138) / 4 = 33, giving x = 33, 112 and 191; with the answer button the gap is (270 - 184) / 5
  // = 17.2, and rounding happens only when a button is moved, so errors do not add up.
  const double gap = (buttonsView_->width() - double(kButtonSide) * n) / (n + 1);
  double x = gap;
  for (QPushButton* b : visible) {
    b->move(qRound(x), (buttonsView_->height() - kButtonSide) / 2);
    b->show();
    x += kButtonSide + gap;
  }
}

QPushButton* RTCCallView::button(ButtonTag tag) const {
  switch (tag) {
    case kAnswer:
      return answerButton_;
    case kCamera:
      return cameraButton_;
    case kMute:
      return muteButton_;
    case kHandUp:
      return handUpButton_;
  }
  return nullptr;
}

QString RTCCallView::plainImageName(ButtonTag tag) const {
  switch (tag) {
    case kAnswer:
      return QStringLiteral("btn_answer_off");
    case kCamera:
      // The camera picture is named for the opposite of the current state, off while video runs,
      // whereas the mute picture below is named for the state itself.
      return callType_ == 1 ? QStringLiteral("btn_camera_off") : QStringLiteral("btn_camera_on");
    case kMute:
      return isMute_ ? QStringLiteral("btn_mute_on") : QStringLiteral("btn_mute_off");
    case kHandUp:
      return QStringLiteral("btn_close_off");
  }
  return {};
}

QString RTCCallView::buttonImageName(ButtonTag tag) const {
  const QPushButton* b = button(tag);
  return b ? b->property("imageName").toString() : QString();
}

void RTCCallView::showButtonImage(ButtonTag tag, bool hovered) {
  QPushButton* b = button(tag);
  if (!b) return;
  // The pointer-over picture is the plain name plus _p, so a new plain picture needs a partner of
  // that name.
  const QString name = plainImageName(tag) + (hovered ? QStringLiteral("_p") : QString());
  b->setProperty("imageName", name);
  b->setIcon(QIcon(StyleUtil::getPixmapByName(name, kButtonSide)));
}

bool RTCCallView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    // An object without the property yields 0, which lies outside the tags 1 to 4 and is passed
    // over.
    const int tag = watched->property(kTagProperty).toInt();
    if (tag >= kAnswer && tag <= kHandUp) {
      const bool entering = event->type() == QEvent::Enter;
      // Remembered so that a state change under the pointer keeps the pointer-over look: a click
      // on mute gives btn_mute_on_p, not btn_mute_on.
      hovered_ = entering ? tag : 0;
      showButtonImage(ButtonTag(tag), entering);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RTCCallView::setAnswerButtonHidden(bool hidden) {
  // isHidden() reports the button's own flag, while isVisible() would also be false as long as the
  // window is not shown.
  if (answerButtonHidden_ == hidden && answerButton_ && answerButton_->isHidden() == hidden) return;
  answerButtonHidden_ = hidden;
  setupButtonsView();
}

void RTCCallView::setMenuViewHidden(bool hidden) {
  if (menuViewHidden_ == hidden) return;
  menuViewHidden_ = hidden;
  // Hidden one by one because the button bar is also a child of menuView_ and must stay usable
  // during video; bgView_ lies outside menuView_ and needs hiding too.
  for (QWidget* w :
       {static_cast<QWidget*>(bgView_), static_cast<QWidget*>(nameLabel_), static_cast<QWidget*>(loadingView_),
        static_cast<QWidget*>(avatarImageView_), static_cast<QWidget*>(timeLabel_)})
    w->setHidden(hidden);
}

void RTCCallView::setIsMute(bool mute) {
  if (isMute_ == mute) return;
  isMute_ = mute;
  showButtonImage(kMute, hovered_ == kMute);
}

// Leaves the name, photo and status alone; a caller that wants them to follow calls
// checkAndHideMenu() afterwards, as the camera button does.
void RTCCallView::setCallType(int callType) {
  if (callType_ == callType) return;
  callType_ = callType;
  showButtonImage(kCamera, hovered_ == kCamera);
  localVideoView_->setVisible(callType == 1);
  remoteVideoView_->setVisible(callType == 1);
}

void RTCCallView::setCurrentUser(const std::shared_ptr<Contact>& contact) {
  currentUser_ = contact;
  nameLabel_->setText(contact ? contact->searchKey() : QString());
  QImage photo = contact ? contact->avatarImage() : QImage();
  // A contact without a photo gets a picture made from its account name and search key; a null
  // contact clears both name and photo.
  if (photo.isNull() && contact) {
    photo = StyleUtil::imageWithSize(QSizeF(kPhotoSide, kPhotoSide), contact->accountName, contact->searchKey());
  }
  avatarImageView_->setPixmap(photo.isNull() ? QPixmap()
                                             : QPixmap::fromImage(circleimage::centred(photo, int(kPhotoSide))));
}

void RTCCallView::setStatusText(const QString& text) {
  timeLabel_->setText(text);
}

QString RTCCallView::statusText() const {
  return timeLabel_->text();
}

QString RTCCallView::nameText() const {
  return nameLabel_->text();
}

void RTCCallView::remoteVideoSizeChanged(const QSize& size) {
  displayLogMessage(QStringLiteral("didChangeVideoSize - remote:%1x%2").arg(size.width()).arg(size.height()));
  // Only the orientation counts, not the pixel size: 1280x720 selects 638x360, while 480x640 and a
  // square 480x480 select 270x500. CallVideoView fits the frame into that area.
  remoteVideoSize_ = size.width() <= size.height() ? QSize(270, 500) : QSize(638, 360);
  updateVideoViewLayout();
}

void RTCCallView::updateVideoViewLayout() {
  // The remote picture keeps its margins as the window grows; the local one stays small in the
  // top-left corner. The overlay keeps its width and runs the full height, its bar at the bottom.
  const int w = width();
  const int h = height();
  bgView_->setGeometry((w - kBgWidth) / 2, (h - kBgHeight) / 2, kBgWidth, kBgHeight);
  // The window's growth over 640x500 is added to the picture. At 800x600 a landscape one becomes
  // 798x460 at (1, 70), the same margins as at the base size. The clamp stops a small window from
  // producing a negative size.
  const QSize remote(std::max(0, remoteVideoSize_.width() + w - kWidth),
                     std::max(0, remoteVideoSize_.height() + h - kHeight));
  remoteVideoView_->setGeometry((w - remote.width()) / 2, (h - remote.height()) / 2, remote.width(), remote.height());
  localVideoView_->setGeometry(0, kLocalTopMargin, localVideoSize_.width(), localVideoSize_.height());
  menuView_->setGeometry((w - kBgWidth) / 2, 0, kBgWidth, h);
  buttonsView_->setGeometry(0, h - kBarHeight, kBgWidth, kBarHeight);
  // Measured upwards from the bar, as the rest of the overlay.
  // A label is never lower than its font's line, so descenders are not cut.
  const int statusHeight = std::max(kStatusHeight, timeLabel_->fontMetrics().height());
  const int nameHeight = std::max(kNameHeight, nameLabel_->fontMetrics().height());
  // Each distance is counted from the bottom edge, so a taller font line pushes everything above
  // it up. With the minimum label heights and h = 500, the status starts at 500 - 286 - 13 = 201
  // and the name at 500 - 307 - 22 = 171.
  const int statusBottom = kBarHeight + 226;
  timeLabel_->setGeometry(0, h - statusBottom - statusHeight, kBgWidth, statusHeight);
  const int nameBottom = statusBottom + statusHeight + 8;
  nameLabel_->setGeometry(0, h - nameBottom - nameHeight, kBgWidth, nameHeight);
  const double loadingBottom = nameBottom + nameHeight + 12;
  loadingView_->setGeometry(qRound((kBgWidth - kLoadingSide) / 2), qRound(h - loadingBottom - kLoadingSide),
                            qRound(kLoadingSide), qRound(kLoadingSide));
  // Centres the 68 photo within the 76.5 loading area, whose spare height is 8.5, about 4.2 on
  // either side.
  const double photoBottom = loadingBottom + 4.2;
  avatarImageView_->setGeometry(qRound((kBgWidth - kPhotoSide) / 2), qRound(h - photoBottom - kPhotoSide),
                                int(kPhotoSide), int(kPhotoSide));
  // The resulting order from the bottom is background, remote video, local video, overlay; the
  // buttons thus stay above both videos and receive the clicks.
  bgView_->lower();
  menuView_->raise();
  localVideoView_->raise();
  menuView_->raise();
  // Has to follow the bar's new geometry, from which the button positions are worked out.
  setupButtonsView();
}

void RTCCallView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateVideoViewLayout();
}

void RTCCallView::showEvent(QShowEvent* event) {
  // Can be emitted more than once for a view, for instance when the window system reports a
  // minimised window as restored, so listeners must bear repeats; the same holds for
  // aboutToDisappear().
  Q_EMIT aboutToAppear();
  QWidget::showEvent(event);
}

void RTCCallView::hideEvent(QHideEvent* event) {
  Q_EMIT aboutToDisappear();
  QWidget::hideEvent(event);
}

void RTCCallView::displayLogMessage(const QString& text) const {
  DLogInfo("RTCCallView - %@", text);
}
