#include "ui/foundation/ToastTipView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ViewLayer.h"

namespace {

const QString kPlaceholderText = QStringLiteral("AAAAAAA");
const QString kBackgroundHex = QStringLiteral(DNMR_HEX_TOAST_BACKGROUND);
constexpr double kBackgroundAlpha = 0.9;
const QString kTextHex = QStringLiteral(DNMR_HEX_WHITE);
constexpr qreal kCornerRadius = 12;
const QString kCheckImage = QStringLiteral("icon_navigation_check_light");
const QString kInfoImage = QStringLiteral("icon_basis_information_light");

// The icon sits in the space the icon leading leaves before the label.
constexpr int kIconLeading = 16;
constexpr int kIconSize = 24;
constexpr int kLabelTrailing = 16;

}  // namespace

ToastTipView::ToastTipView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setupUi();
}

ToastTipView::~ToastTipView() = default;

void ToastTipView::setupUi() {
  // The toast itself stays clear; the rounded dark panel is the content view.
  setAutoFillBackground(false);

  view_ = new QWidget(this);
  view_->setGeometry(rect());
  view_->installEventFilter(this);

  iconImageView_ = new QLabel(view_);
  iconImageView_->setAlignment(Qt::AlignCenter);

  notifyLabel_ = new QLabel(view_);
  notifyLabel_->setFont(DefaultStyle::bodyFont14(QFont::Normal, false));
  notifyLabel_->setWordWrap(true);
  notifyLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette palette = notifyLabel_->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kTextHex));
  notifyLabel_->setPalette(palette);
  notifyLabel_->setText(kPlaceholderText);

  layoutContent();
}

void ToastTipView::setupUI(const QString& text, const QString& iconType) {
  notifyLabel_->setText(text);

  QImage icon;
  if (iconType == iconTypeCheck()) {
    icon = StyleUtil::getImageByName(kCheckImage);
  } else if (iconType == iconTypeInfo()) {
    icon = StyleUtil::getImageByName(kInfoImage);
  }
  if (icon.isNull()) {
    iconImageView_->clear();
  } else {
    iconImageView_->setPixmap(
        QPixmap::fromImage(icon).scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  labelLeading_ =
      iconType == iconTypeCheck() || iconType == iconTypeInfo() ? labelLeadingHaveIcon() : labelLeadingNoIcon();
  layoutContent();

  // The timer's context is the toast: a toast deleted early takes its timer with it. Precise, as
  // a coarse timer of this length may fire up to 150 ms early.
  QTimer::singleShot(static_cast<int>(kDismissDelaySeconds * 1000), Qt::PreciseTimer, this,
                     [this] { removeFromSuperview(); });
}

void ToastTipView::removeFromSuperview() {
  // A toast the host already detached is the host's again: leave it alone.
  if (!parentWidget()) return;
  hide();
  setParent(nullptr);
  deleteLater();
}

void ToastTipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void ToastTipView::layoutContent() {
  if (!view_) return;
  view_->setGeometry(rect());
  const int h = view_->height();
  iconImageView_->setGeometry(kIconLeading, (h - kIconSize) / 2, kIconSize, kIconSize);
  notifyLabel_->setGeometry(labelLeading_, 0, qMax(0, view_->width() - labelLeading_ - kLabelTrailing), h);
}

bool ToastTipView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Paint) {
    QPainter painter(view_);
    painter.setRenderHint(QPainter::Antialiasing);
    foundation::ViewLayer layer;
    layer.backgroundColor = StyleUtil::colorWithHex(kBackgroundHex, kBackgroundAlpha);
    layer.cornerRadius = kCornerRadius;
    layer.drawBackground(painter, view_->rect());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
