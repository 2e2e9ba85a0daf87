/*
 * Builds the bar from an icon, a wrapping text, a bordered capsule and a close button, and paints
 * its rounded red background. The capsule is a plain widget, so eventFilter() both draws its
 * border and turns a left-button release over it into onDontShowAgainButton(). That slot saves a
 * date in the user defaults before emitting alertTipViewClose(); the view never hides itself.
 * isAlertTipHiddenForDay() later reads the same key and decides from the calendar distance.
 */
#include "ui/foundation/AlertTipView.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "platform/NetworkClock.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ViewLayer.h"

namespace {

// The system's red (sRGB 255, 59, 48).
const QColor kSystemRed(255, 59, 48);
constexpr qreal kCornerRadius = 12;
const QString kAlertImage = QStringLiteral("icom_sign_alert_fill");
const QString kCloseImage = QStringLiteral("icon_sign_close");

constexpr int kIconSize = 20;
constexpr int kCloseButtonSize = 24;
constexpr int kCloseImageSize = 16;

// Works on a copy of the label's palette, so roles other than WindowText keep their colours.
void setTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

AlertTipView::AlertTipView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

AlertTipView::AlertTipView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setupUi();
}

AlertTipView::~AlertTipView() = default;

void AlertTipView::setupUi() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 6, 12, 6);
  layout->setSpacing(8);

  alertIconView_ = new QLabel(this);
  alertIconView_->setFixedSize(kIconSize, kIconSize);
  alertIconView_->setAlignment(Qt::AlignCenter);
  alertIconView_->setPixmap(StyleUtil::getPixmapByName(kAlertImage, kIconSize, QColor(Qt::white)));
  layout->addWidget(alertIconView_, 0, Qt::AlignVCenter);

  contentLabel_ = new QLabel(this);
  contentLabel_->setFont(DefaultStyle::subFont13(QFont::Medium, false));
  contentLabel_->setWordWrap(true);
  contentLabel_->setText(foundation::localized(kPhishingWarningTextKey));
  setTextColor(contentLabel_, Qt::white);
  // Stretch 1 against 0 for the others hands spare width to the text, which wraps when space runs
  // short.
  layout->addWidget(contentLabel_, 1, Qt::AlignVCenter);
  layout->addSpacing(8);

  // The capsule takes the click itself; its border is drawn by eventFilter().
  dontShowAgainTodayView_ = new QWidget(this);
  dontShowAgainTodayView_->setCursor(Qt::PointingHandCursor);
  // The filter also sees clicks on the label: a QLabel with plain text ignores mouse presses, and
  // Qt passes those on to the parent.
  dontShowAgainTodayView_->installEventFilter(this);
  auto* capsuleLayout = new QHBoxLayout(dontShowAgainTodayView_);
  capsuleLayout->setContentsMargins(12, 4, 12, 4);
  dontShowAgainLabel_ = new QLabel(dontShowAgainTodayView_);
  dontShowAgainLabel_->setFont(DefaultStyle::subFont12(QFont::Normal, false));
  dontShowAgainLabel_->setText(foundation::localized(kDontShowAgainTodayTextKey));
  setTextColor(dontShowAgainLabel_, Qt::white);
  capsuleLayout->addWidget(dontShowAgainLabel_);
  layout->addWidget(dontShowAgainTodayView_, 0, Qt::AlignVCenter);

  closeButton_ = new CursorButton(this);
  closeButton_->initialize();
  closeButton_->setFixedSize(kCloseButtonSize, kCloseButtonSize);
  closeButton_->setIconSize(QSize(kCloseImageSize, kCloseImageSize));
  closeButton_->setIcon(QIcon(StyleUtil::getPixmapByName(kCloseImage, kCloseImageSize, QColor(Qt::white))));
  connect(closeButton_, &QPushButton::clicked, this, &AlertTipView::onCloseButton);
  layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
}

void AlertTipView::onCloseButton() {
  Q_EMIT alertTipViewClose();
}

void AlertTipView::onDontShowAgainButton() {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  // networkDate() is in seconds and QDateTime takes milliseconds: 1000.25 becomes 1000250. The
  // date is stored before the signal, so a host reacting at once already finds it.
  platform::UserDefaults::standard().setObject(QDateTime::fromMSecsSinceEpoch(qint64(now * 1000)),
                                               kDontShowIllegalAlertKey);
  Q_EMIT alertTipViewClose();
}

void AlertTipView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  foundation::ViewLayer layer;
  layer.backgroundColor = kSystemRed;
  layer.cornerRadius = kCornerRadius;
  layer.drawBackground(painter, rect());
}

bool AlertTipView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != dontShowAgainTodayView_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // Returning true skips the capsule's own painting; its label is a child and is still drawn
    // afterwards, on top.
    case QEvent::Paint: {
      QPainter painter(dontShowAgainTodayView_);
      foundation::ViewLayer layer;
      // Half the height gives fully round ends; dividing by 2.0 keeps the half pixel, so 25 gives
      // 12.5.
      layer.cornerRadius = dontShowAgainTodayView_->height() / 2.0;
      layer.borderWidth = 1;
      layer.borderColor = Qt::white;
      layer.drawBorder(painter, dontShowAgainTodayView_->rect());
      return true;
    }
    case QEvent::MouseButtonPress:
      // True stops the left press at the capsule instead of letting it go on to the bar; other
      // buttons take the normal path.
      return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      // Like a button: only a release over the capsule counts.
      if (dontShowAgainTodayView_->rect().contains(mouse->position().toPoint())) onDontShowAgainButton();
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

namespace foundation {

bool isAlertTipHiddenForDay(double now) {
  const QVariant stored = platform::UserDefaults::standard().objectForKey(AlertTipView::kDontShowIllegalAlertKey);
  // Anything but a valid QDateTime gives false, so the tip is shown rather than suppressed.
  if (stored.typeId() != QMetaType::QDateTime) return false;
  const QDateTime date = stored.toDateTime();
  if (!date.isValid()) return false;
  // Milliseconds go back to seconds to match `now`. Hidden on Monday: Tuesday is 1 day on and
  // gives true, Wednesday is 2 and gives false.
  return MiscUtil::daysBetweenDate(date.toMSecsSinceEpoch() / 1000.0, now) < 2;
}

}  // namespace foundation
