#include "ui/main/SeperatedWindowTipViewController.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/RoundedGradientButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/main/MainKeys.h"

namespace {

constexpr int kImageSize = 120;
constexpr int kButtonHeight = 40;
// The gradient frame shows this much around the white "Show Here" button.
constexpr int kFrameInset = 1;
constexpr int kMinButtonWidth = 180;
// Room beside a title: the gradient button's label sits 16 inside each edge.
constexpr int kTitlePadding = 2 * 16 + 8;

// Wide enough for the title in any language.
int buttonWidthFor(const QString& title, const QFont& font) {
  return std::max(kMinButtonWidth, QFontMetrics(font).horizontalAdvance(title) + kTitlePadding);
}

QLabel* makeTipLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(pixelFont(16));
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, StyleUtil::colorWithHex(mainwindow::kTextColor));
  label->setPalette(pal);
  return label;
}

}  // namespace

SeperatedWindowTipViewController::SeperatedWindowTipViewController(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SeperatedWindowTipViewController"));
  setupUi();
  viewDidLoad();
}

SeperatedWindowTipViewController::~SeperatedWindowTipViewController() = default;

void SeperatedWindowTipViewController::setupUi() {
  tipImageView_ = new QLabel(this);
  tipImageView_->setFixedSize(kImageSize, kImageSize);
  tipImageView_->setAlignment(Qt::AlignCenter);
  tipLabel_ = makeTipLabel(this);
  tipLabel2_ = makeTipLabel(this);

  showHereBgView_ = new BVGradientView(this);
  showHereBgView_->setupView();
  showHereButton_ = new CursorButton(showHereBgView_);
  auto* frame = new QGridLayout(showHereBgView_);
  frame->setContentsMargins(kFrameInset, kFrameInset, kFrameInset, kFrameInset);
  frame->addWidget(showHereButton_);
  showHereBgView_->setFixedHeight(kButtonHeight);
  showWindowsButton_ = new RoundedGradientButton(this);
  showWindowsButton_->setFixedHeight(kButtonHeight);
  showHereButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  showHereButton_->setFocusPolicy(Qt::NoFocus);
  showWindowsButton_->setFocusPolicy(Qt::NoFocus);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  buttons->addWidget(showHereBgView_);
  buttons->addWidget(showWindowsButton_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(0);
  layout->addStretch(1);
  layout->addWidget(tipImageView_, 0, Qt::AlignHCenter);
  layout->addSpacing(24);
  layout->addWidget(tipLabel_);
  layout->addSpacing(4);
  layout->addWidget(tipLabel2_);
  layout->addSpacing(28);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

void SeperatedWindowTipViewController::viewDidLoad() {
  widgetcolors::fillWindow(this, StyleUtil::colorWithHex(mainwindow::kWindowColor));

  tipImageView_->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(mainwindow::kSeperatedWindowTipImage)
                             .scaled(kImageSize, kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  tipLabel_->setText(foundation::localized(mainwindow::kSeperatedTipText));
  tipLabel2_->setText(foundation::localized(mainwindow::kSeperatedTipText2));

  const QList<QColor> gradient = StyleUtil::getGradientColorArray();
  showWindowsButton_->setLayerBackgroundColor(palette::accent());
  showWindowsButton_->setColorArray(gradient);
  showWindowsButton_->setLayerCornerRadius(8);
  showWindowsButton_->setAttributedTitle(
      {foundation::localized(mainwindow::kShowSeperatedWindowText), QColor(Qt::white), pixelFont(14), std::nullopt});
  connect(showWindowsButton_, &QAbstractButton::clicked, this, &SeperatedWindowTipViewController::showWindow);
  showWindowsButton_->setFixedWidth(buttonWidthFor(showWindowsButton_->attributedTitle()->text, pixelFont(14)));

  showHereBgView_->setLayerCornerRadius(8);
  showHereBgView_->setColorArray(gradient);
  showHereBgView_->redrawView();

  showHereButton_->setLayerBackgroundColor(palette::white());
  showHereButton_->setLayerCornerRadius(6);
  showHereButton_->setAttributedTitle(
      {foundation::localized(mainwindow::kShowHereText), palette::accentText(), pixelFont(14), std::nullopt});
  connect(showHereButton_, &QAbstractButton::clicked, this, &SeperatedWindowTipViewController::showHere);
  showHereBgView_->setFixedWidth(buttonWidthFor(showHereButton_->attributedTitle()->text, pixelFont(14)));
}

void SeperatedWindowTipViewController::showHere() {
  Q_EMIT closeSeperatedWindow();
}

void SeperatedWindowTipViewController::showWindow() {
  Q_EMIT showSeperatedWindow();
}
