/*
 * Builds the logout dialog with a confirmation overlay on top of it and turns button clicks into
 * signals. Log out and cancel are reported at once; the deleting choice only opens the overlay,
 * and its Yes button is what emits onLogoutAndClearBlock. The overlay lies outside the layout, so
 * layoutAlertView() has to follow each change of size by hand. No answer closes the dialog from
 * here.
 */
#include "ui/signin/LogOutViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/signin/LoginTextKeys.h"
#include "ui/signin/SigninViewSupport.h"

using foundation::localized;

namespace {
// The dialog's height is a minimum that sizeHint() may exceed; the width and the confirmation
// panel's size are fixed.
constexpr int kWidth = 440;
constexpr int kHeight = 320;
constexpr int kAlertWidth = 360;
constexpr int kAlertHeight = 170;
}  // namespace

LogOutViewController::LogOutViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
}

LogOutViewController::~LogOutViewController() = default;

void LogOutViewController::setupUi() {
  // Must precede fillBackground(), which builds its style sheet selector from the object name; a
  // rename afterwards would lose the background.
  setObjectName(QStringLiteral("LogOutViewController"));
  resize(kWidth, kHeight);
  signinview::fillBackground(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));

  imageView_ = new QLabel(this);
  imageView_->setAlignment(Qt::AlignCenter);
  const QImage image = StyleUtil::getImageByName(QStringLiteral("image_sign_out_light"));
  // Without the image the label stays empty and the dialog still works.
  if (!image.isNull()) imageView_->setPixmap(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio)));

  titleLabel_ = new QLabel(this);
  titleLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setWordWrap(true);
  // A display name containing markup is shown literally instead of being rendered as rich text.
  titleLabel_->setTextFormat(Qt::PlainText);
  StyleUtil::styleLabel(titleLabel_, 16, QStringLiteral(DNMR_HEX_MAIN_TEXT), true);
  // The name fills the format; "%" characters inside it are text, not conversions.
  titleLabel_->setText(
      platform::stringWithFormat(localized(logintext::kLogoutFrom), LoginManager::instance().loginDisplayName()));

  // The data stays with Log Out: only the deletion's confirmation says it will be removed.
  subTitleLabel_ = new QLabel(localized(logintext::kLogoutChoices), this);
  subTitleLabel_->setAlignment(Qt::AlignCenter);
  subTitleLabel_->setWordWrap(true);
  StyleUtil::styleLabel(subTitleLabel_, 15, QStringLiteral(DNMR_HEX_MUTED_TEXT));

  logoutAndClearBtn_ = signinview::makeStyleButton(this, 0, localized(logintext::kLogoutAndDeleteData));
  logoutBtn_ = signinview::makeStyleButton(this, 2, localized(logintext::kItemLogout));
  cancelBtn_ = signinview::makeStyleButton(this, 1, localized(logintext::kBtnCancel));
  for (BVStyleButton* button : {logoutAndClearBtn_, logoutBtn_, cancelBtn_}) button->setFixedHeight(36);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(12);
  layout->addWidget(imageView_);
  layout->addWidget(titleLabel_);
  layout->addWidget(subTitleLabel_);
  layout->addStretch(1);
  layout->addWidget(logoutAndClearBtn_);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(cancelBtn_);
  row->addWidget(logoutBtn_);
  layout->addLayout(row);

  // The confirmation: a dimming overlay over the whole dialog with a panel in its centre.
  grayView_ = new QWidget(this);
  // A child of the dialog but not part of its layout, so it adds nothing to the height sizeHint()
  // computes.
  signinview::fillBackground(grayView_, QStringLiteral(DNMR_HEX_INK_FAINT));
  alertView_ = new QWidget(grayView_);
  signinview::roundedBox(alertView_, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND), 4);
  alertLabel_ = new QLabel(localized(logintext::kLogoutQuestion), alertView_);
  alertLabel_->setWordWrap(true);
  alertLabel_->setAlignment(Qt::AlignCenter);
  StyleUtil::styleLabel(alertLabel_, 14, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  noBtn_ = signinview::makeStyleButton(alertView_, 1, localized(logintext::kBtnNo));
  // A plain title: this button keeps the plain look.
  yesBtn_ = new BVStyleButton(alertView_);
  yesBtn_->initialize();
  yesBtn_->setTitle(localized(logintext::kBtnYes));
  for (BVStyleButton* button : {noBtn_, yesBtn_}) button->setFixedHeight(32);
  auto* alertLayout = new QVBoxLayout(alertView_);
  alertLayout->setContentsMargins(20, 20, 20, 16);
  alertLayout->addWidget(alertLabel_, 1);
  auto* alertRow = new QHBoxLayout;
  alertRow->addWidget(noBtn_);
  alertRow->addWidget(yesBtn_);
  alertLayout->addLayout(alertRow);
  // Child widgets appear together with their parent unless hidden explicitly, so without this the
  // dialog would open with the confirmation showing.
  showAlertView(false);

  connect(logoutBtn_, &QPushButton::clicked, this, &LogOutViewController::onLogoutBtn);
  connect(cancelBtn_, &QPushButton::clicked, this, &LogOutViewController::onCancelBtn);
  connect(logoutAndClearBtn_, &QPushButton::clicked, this, &LogOutViewController::onLogoutAndClearBtn);
  connect(yesBtn_, &QPushButton::clicked, this, &LogOutViewController::onYesBtn);
  connect(noBtn_, &QPushButton::clicked, this, &LogOutViewController::onNoBtn);
  // Longer languages wrap the sentence onto more lines: the dialog grows to keep it whole.
  resize(sizeHint());
  // Qt holds back the resize event of a widget that is not yet visible, so the overlay is placed
  // directly here.
  layoutAlertView();
}

// Asks the layout how high the wrapped texts, margins and buttons are at the fixed width. A need
// of 290 still gives 320, a need of 350 gives 350.
QSize LogOutViewController::sizeHint() const {
  const int needed = layout() ? layout()->totalHeightForWidth(kWidth) : kHeight;
  return {kWidth, std::max(kHeight, needed)};
}

void LogOutViewController::showAlertView(bool show) {
  grayView_->setVisible(show);
  alertView_->setVisible(show);
  // Puts the overlay above its siblings, so mouse clicks land on it and not on the dialog's
  // buttons below.
  if (show) grayView_->raise();
}

// Reads the widgets' own hidden flags; isVisible() would also be false while the dialog itself is
// not on screen.
bool LogOutViewController::isAlertViewShown() const {
  return !grayView_->isHidden() && !alertView_->isHidden();
}

void LogOutViewController::onLogoutBtn() {
  Q_EMIT onLogoutBlock();
}

void LogOutViewController::onCancelBtn() {
  Q_EMIT onCancelBlock();
}

// Emits nothing yet: the deletion is reported only by onYesBtn().
void LogOutViewController::onLogoutAndClearBtn() {
  showAlertView(true);
}

// The overlay stays up after the signal; only No, or a call of showAlertView(false), takes it
// down.
void LogOutViewController::onYesBtn() {
  Q_EMIT onLogoutAndClearBlock();
}

void LogOutViewController::onNoBtn() {
  showAlertView(false);
}

void LogOutViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutAlertView();
}

// The overlay starts at the dialog's origin, so the panel, its child, can be centred with the
// dialog's own measures. At 440 by 320 the panel sits at (440 - 360) / 2 = 40 and (320 - 170) / 2
// = 75.
void LogOutViewController::layoutAlertView() {
  grayView_->setGeometry(rect());
  alertView_->setGeometry((width() - kAlertWidth) / 2, (height() - kAlertHeight) / 2, kAlertWidth, kAlertHeight);
}
