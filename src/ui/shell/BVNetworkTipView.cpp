#include "ui/shell/BVNetworkTipView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ViewLayer.h"

namespace {
const QString kAlertImage = QStringLiteral("icon_sign_alert");
const QString kCloseImage = QStringLiteral("icon_sign_close");
constexpr qreal kCornerRadius = 12;
constexpr int kIconSize = 20;
constexpr int kCloseButtonSize = 24;
constexpr int kCloseImageSize = 16;
}  // namespace

BVNetworkTipView::BVNetworkTipView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BVNetworkTipView::~BVNetworkTipView() = default;

void BVNetworkTipView::setupUi() {
  // The inner view fills the bar.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  view_ = new QWidget(this);
  outer->addWidget(view_);

  auto* layout = new QHBoxLayout(view_);
  layout->setContentsMargins(16, 6, 12, 6);
  layout->setSpacing(8);
  imageView_ = new QLabel(view_);
  imageView_->setFixedSize(kIconSize, kIconSize);
  imageView_->setAlignment(Qt::AlignCenter);
  layout->addWidget(imageView_, 0, Qt::AlignVCenter);
  tipLabel_ = new QLabel(view_);
  layout->addWidget(tipLabel_, 1, Qt::AlignVCenter);
  closeButton_ = new CursorButton(view_);
  closeButton_->setFixedSize(kCloseButtonSize, kCloseButtonSize);
  layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
}

void BVNetworkTipView::awakeFromNib() {
  if (awoken_) return;
  awoken_ = true;
  imageView_->setPixmap(StyleUtil::getPixmapByName(kAlertImage, kIconSize, palette::white()));
  closeButton_->initialize();
  closeButton_->setIconSize(QSize(kCloseImageSize, kCloseImageSize));
  closeButton_->setIcon(QIcon(StyleUtil::getPixmapByName(kCloseImage, kCloseImageSize, palette::white())));
  connect(closeButton_, &QPushButton::clicked, this, &BVNetworkTipView::onCloseButton);

  QPalette palette = tipLabel_->palette();
  palette.setColor(QPalette::WindowText, palette::white());
  tipLabel_->setPalette(palette);
  QFont font = tipLabel_->font();
  font.setPixelSize(15);
  font.setBold(true);
  tipLabel_->setFont(font);
  tipLabel_->setText(QString());

  // The bar itself stays clear; the inner view is the red rounded layer.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  view_->installEventFilter(this);
  view_->update();
}

void BVNetworkTipView::setLabelStringValue(const QString& text) {
  tipLabel_->setText(text);
}

void BVNetworkTipView::onCloseButton() {
  Q_EMIT networkTipViewTapClose(this);
}

bool BVNetworkTipView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Paint) {
    QPainter painter(view_);
    foundation::ViewLayer layer;
    layer.backgroundColor = palette::danger();
    layer.cornerRadius = kCornerRadius;
    layer.drawBackground(painter, view_->rect());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
