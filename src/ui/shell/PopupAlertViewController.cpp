#include "ui/shell/PopupAlertViewController.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// The button's index, as the scene tags it.
const char* const kTagProperty = "tag";

// BVStyleButton looks.
constexpr qint64 kRedStyle = 0;
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;

constexpr int kTitleFontSize = 20;
constexpr int kMessageFontSize = 14;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
// A grown window is the label's height plus what the scene holds around its 75-point label
// (180 - 75) plus the 22-point title band.
constexpr int kHeightAroundMessage = 180 - PopupAlertViewController::kMessageHeightInLayout + 22;

// Room at each end of a button's title.
constexpr int kButtonTitlePadding = 16;

BVStyleButton* makeButton(QWidget* parent, int tag) {
  auto* button = new BVStyleButton(parent);
  button->initialize();
  button->setFixedSize(kButtonWidth, kButtonHeight);
  button->setProperty(kTagProperty, tag);
  return button;
}

}  // namespace

PopupAlertViewController::PopupAlertViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
  customUI();
}

PopupAlertViewController::~PopupAlertViewController() {
  DLogDebug("popup alert dealloc");
}

void PopupAlertViewController::setupUi() {
  // A clear background: the window's colour shows through.
  setAutoFillBackground(false);

  titleLabel_ = new QLabel(this);
  titleLabel_->setTextFormat(Qt::PlainText);
  titleLabel_->setFixedHeight(26);

  alertLabel_ = new QLabel(this);
  alertLabel_->setObjectName(QStringLiteral("alertLabel"));  // renders its own markup
  alertLabel_->setWordWrap(true);
  alertLabel_->setTextFormat(Qt::PlainText);
  alertLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  alertLabel_->setFixedWidth(kMessageWidth);
  // The label takes whatever height the window gives; the window grows for long messages.
  alertLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

  okButton_ = makeButton(this, 0);
  yesButton_ = makeButton(this, 0);
  noButton_ = makeButton(this, 1);
  for (BVStyleButton* button : {okButton_, yesButton_, noButton_}) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(noButton_);
  buttons->addWidget(yesButton_);
  buttons->addWidget(okButton_);

  // 12 + 26 + 6 + label + 12 + 32 + 17: a 75-point label fills a 180-point content.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 17);
  layout->setSpacing(0);
  layout->addWidget(titleLabel_);
  layout->addSpacing(6);
  layout->addWidget(alertLabel_, 1);
  layout->addSpacing(12);
  layout->addLayout(buttons);
}

void PopupAlertViewController::customUI() {
  const QColor text = palette::mainText();
  QPalette palette = titleLabel_->palette();
  palette.setColor(QPalette::WindowText, text);
  titleLabel_->setPalette(palette);
  titleLabel_->setFont(DefaultStyle::systemFont(kTitleFontSize, true));
  titleLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
  alertLabel_->setPalette(palette);
  alertLabel_->setFont(DefaultStyle::systemFont(kMessageFontSize, false));
  alertLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void PopupAlertViewController::setConfirmButtonTitleButton0(const QString& button0, const QString& button1) {
  customButtonTitle0_ = button0;
  customButtonTitle1_ = button1;
}

void PopupAlertViewController::viewWillAppear() {
  if (!alertTitle_.isNull()) titleLabel_->setText(alertTitle_);
  titleLabel_->setVisible(!alertTitle_.isEmpty());

  if (!alertMsg_.isNull()) {
    alertLabel_->setTextFormat(Qt::PlainText);
    alertLabel_->setText(alertMsg_);
  }
  if (alertAttributeMsg_) {
    alertLabel_->setTextFormat(Qt::RichText);
    alertLabel_->setText(*alertAttributeMsg_);
  }

  const auto orDefault = [](const QString& custom, const QString& key) {
    return custom.isNull() ? foundation::localized(key) : custom;
  };
  if (type_ == kAlertTypeOK) {
    okButton_->setVisible(true);
    okButton_->setupStyle(kGradientStyle, foundation::localized(kOKTextKey));
    yesButton_->setVisible(false);
    noButton_->setVisible(false);
    return;
  }
  okButton_->setVisible(false);
  yesButton_->setVisible(true);
  noButton_->setVisible(true);
  if (type_ == kAlertTypeYesNo) {
    yesButton_->setupStyle(kGradientStyle, orDefault(customButtonTitle0_, kYesTextKey));
    noButton_->setupStyle(kBorderedStyle, orDefault(customButtonTitle1_, kNoTextKey));
  } else {
    yesButton_->setupStyle(kRedStyle, orDefault(customButtonTitle0_, kDeleteTextKey));
    noButton_->setupStyle(kBorderedStyle, orDefault(customButtonTitle1_, kCancelTextKey));
  }
  // A title longer than the usual width widens its button rather than losing its ends.
  const QFontMetrics metrics(BVStyleButton::titleFont());
  for (BVStyleButton* button : {yesButton_, noButton_})
    button->setFixedWidth(std::max(kButtonWidth, metrics.horizontalAdvance(button->title()) + 2 * kButtonTitlePadding));
}

void PopupAlertViewController::viewDidAppear() {
  growWindowForMessageHeight(messageLabelHeight());
}

int PopupAlertViewController::messageLabelHeight() const {
  return alertLabel_->heightForWidth(kMessageWidth);
}

void PopupAlertViewController::growWindowForMessageHeight(int labelHeight) {
  if (labelHeight <= kMessageHeightInLayout) return;
  QWidget* window = this->window();
  window->setGeometry(
      QRect(window->geometry().topLeft(), QSize(kGrownWindowWidth, labelHeight + kHeightAroundMessage)));
}

void PopupAlertViewController::buttonAction(QAbstractButton* button) {
  if (!onButtonTouchUpInside_ || !button) return;
  // A copy: the block may replace or drop itself while it runs.
  const ButtonBlock block = onButtonTouchUpInside_;
  block(this, button->property(kTagProperty).toInt());
}
