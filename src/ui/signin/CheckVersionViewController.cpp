/*
 * Builds the prompt about a new version and carries out its choices. present creates it, applies
 * the version info and shows it; the type in that info decides which buttons appear, and the
 * version text decides whether the version and what's-new lines do. Upgrading opens the web site
 * and runs the quit action, the what's-new link only opens the site, and postponing emits a signal
 * and closes the window.
 */
#include "ui/signin/CheckVersionViewController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/signin/LoginTextKeys.h"
#include "ui/signin/SigninViewSupport.h"

using foundation::localized;

CheckVersionViewController::CheckVersionViewController(QWidget* parent) : QWidget(parent) {
  // The default action; upgradeNowAction calls whatever is held here and skips an empty one.
  quitAction_ = [] { QCoreApplication::quit(); };
  setupUi();
}

CheckVersionViewController::~CheckVersionViewController() = default;

void CheckVersionViewController::setupUi() {
  setObjectName(QStringLiteral("CheckVersionViewController"));
  resize(420, 240);
  signinview::fillBackground(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));

  upgradeTipLabel_ = new QLabel(localized(logintext::kUpdateReasonApp), this);
  upgradeTipLabel_->setWordWrap(true);
  upgradeTipLabel_->setAlignment(Qt::AlignCenter);
  StyleUtil::styleLabel(upgradeTipLabel_, 15, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  versionLabel_ = new QLabel(this);
  versionLabel_->setAlignment(Qt::AlignCenter);
  // The version string comes from the supplied info, so it is shown literally and not interpreted
  // as markup.
  versionLabel_->setTextFormat(Qt::PlainText);
  StyleUtil::styleLabel(versionLabel_, 14, QStringLiteral(DNMR_HEX_MUTED_TEXT));
  whatsNewLabel_ = new ClickableTextField(this);
  whatsNewLabel_->setText(localized(logintext::kMsgWhatsNew));
  whatsNewLabel_->setAlignment(Qt::AlignCenter);
  StyleUtil::styleLabel(whatsNewLabel_, 14, QStringLiteral(DNMR_HEX_WHATS_NEW_LINK));
  QFont linkFont = whatsNewLabel_->font();
  linkFont.setUnderline(true);
  whatsNewLabel_->setFont(linkFont);

  upgradeBtn_ = signinview::makeStyleButton(this, 2, localized(logintext::kBtnUpgrade));
  // Both upgrade buttons have the same text and action. This one stands beside the Later button,
  // the other stands alone, and setupUI shows one or the other.
  upgradeBtn2_ = signinview::makeStyleButton(this, 2, localized(logintext::kBtnUpgrade));
  laterBtn_ = signinview::makeStyleButton(this, 1, localized(logintext::kBtnLater));
  for (BVStyleButton* button : {upgradeBtn_, upgradeBtn2_, laterBtn_}) button->setFixedSize(150, 36);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 24);
  layout->setSpacing(10);
  layout->addWidget(upgradeTipLabel_);
  layout->addWidget(versionLabel_);
  layout->addWidget(whatsNewLabel_);
  layout->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(laterBtn_);
  row->addWidget(upgradeBtn2_);
  row->addWidget(upgradeBtn_);
  row->addStretch(1);
  layout->addLayout(row);

  connect(upgradeBtn_, &QPushButton::clicked, this, &CheckVersionViewController::upgradeNowAction);
  connect(upgradeBtn2_, &QPushButton::clicked, this, &CheckVersionViewController::upgradeNowAction);
  connect(laterBtn_, &QPushButton::clicked, this, &CheckVersionViewController::laterAction);
  connect(whatsNewLabel_, &ClickableTextField::clicked, this, &CheckVersionViewController::whatsNewAction);
  // Runs last because it dereferences all three buttons. setupUI, which differs from setupUi only
  // in case, just switches visibility and may be called again.
  setupUI();
}

// Call this before showing the prompt: the buttons change at once, but the version lines are
// refreshed only in showEvent.
void CheckVersionViewController::applyCheckVersionInfo(const QVariantMap& info) {
  const QVariant version = info.value(QStringLiteral("new_version"));
  if (version.typeId() == QMetaType::QString) {
    versionStr_ = version.toString();
  } else {
    // Anything but a string counts as no version, and showEvent then hides both lines that depend
    // on it.
    versionStr_.reset();
  }
  const QVariant type = info.value(QStringLiteral("type"));
  // A missing or non-numeric type, or a number the conversion rejects, becomes 0, the variant that
  // can be postponed.
  type_ = platform::isNumber(type) ? platform::checkedInt64(type).value_or(0) : 0;
  setupUI();
}

void CheckVersionViewController::setupUI() {
  // Type 0 shows Later and Upgrade; any other value, such as 1, leaves a single Upgrade button.
  const bool offered = type_ == 0;
  laterBtn_->setVisible(offered);
  upgradeBtn2_->setVisible(offered);
  upgradeBtn_->setVisible(!offered);
}

void CheckVersionViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Both branches set visibility explicitly, so a prompt shown again after new info does not keep
  // the earlier state.
  if (versionStr_) {
    versionLabel_->setText(
        platform::stringWithFormat(localized(logintext::kMsgVersionLabel), MiscUtil::getAppName(), *versionStr_));
    versionLabel_->show();
    whatsNewLabel_->show();
  } else {
    versionLabel_->hide();
    whatsNewLabel_->hide();
  }
}

CheckVersionViewController* CheckVersionViewController::present(QPointer<QWidget>& current, const QVariantMap& info,
                                                                QWidget* over) {
  // At most one prompt is tracked by the caller's pointer: the earlier one is closed before its
  // place is taken.
  if (current) current->close();
  auto* prompt = new CheckVersionViewController();
  // The prompt has no parent to delete it, so closing it does; the caller's QPointer then becomes
  // null by itself.
  prompt->setAttribute(Qt::WA_DeleteOnClose);
  prompt->applyCheckVersionInfo(info);
  // Has to be set before show, since a modality change does not affect a window already showing.
  prompt->setWindowModality(Qt::ApplicationModal);
  current = prompt;
  const QWidget* host = over ? over->window() : nullptr;
  // With the host's centre at (800, 500), a prompt of 420 x 240 has its own centre at (209, 119)
  // and moves to (591, 381). Without a visible host the position is left to the platform.
  if (host && host->isVisible()) prompt->move(host->geometry().center() - prompt->rect().center());
  prompt->show();
  prompt->raise();
  prompt->activateWindow();
  return prompt;
}

void CheckVersionViewController::openWebSite() {
  const QUrl url(api::DomainConfig::instance().webDomain());
  // A failure to open is only logged; callers get no result and carry on.
  if (!QDesktopServices::openUrl(url)) DLogWarn("CheckVersion: the web site did not open");
}

void CheckVersionViewController::upgradeNowAction() {
  openWebSite();
  // Quitting comes second, so the request to open the site has been made before the program ends.
  if (quitAction_) quitAction_();
}

void CheckVersionViewController::whatsNewAction() {
  openWebSite();
}

void CheckVersionViewController::laterAction() {
  // Emitted before closing, so receivers are told while the prompt still exists.
  Q_EMIT alertDismissed();
  // window() is the prompt itself when it was shown by present; placed inside another window, it
  // would close that one.
  window()->close();
}
