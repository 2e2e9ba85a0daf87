/*
 * Builds three headed check boxes and keeps them in step with the preferences of the logged-in
 * account. reloadItem() carries the stored values into the boxes, and the click handlers carry a
 * box's new state back. Nothing is cached here: the boxes hold the state shown, and the account
 * name is asked for at each read and write.
 */
#include "ui/settings/pages/SettingNotificationViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/SettingPageStyle.h"

using settingspages::SettingCheckButton;

namespace {
// The preview preference is a number, not a flag. These are the two values this page writes.
constexpr qint64 kPreviewShown = 3;
constexpr qint64 kPreviewHidden = 1;

QString account() {
  return LoginManager::instance().loginAccountName();
}
}  // namespace

SettingNotificationViewController::SettingNotificationViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  // The boxes must exist before reloadItem() sets their states.
  customUI();
  reloadItem();
}

void SettingNotificationViewController::customUI() {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(6);
  // Adds one heading, its box and the gap below, and hands both widgets back through the member
  // references. The keys are looked up as localized text.
  const auto section = [&](QLabel*& heading, SettingCheckButton*& box, const char* headingKey, const char* titleKey) {
    heading = new QLabel(foundation::localized(QString::fromUtf8(headingKey)), this);
    settingspages::styleHeading(heading);
    box = new SettingCheckButton(foundation::localized(QString::fromUtf8(titleKey)), this);
    layout->addWidget(heading);
    layout->addWidget(box);
    layout->addSpacing(18);
  };
  section(notificationMainLabel, notificationCheckButton, "Desktop Alerts",
          "Preview push notifications for new messages");
  section(soundMainLabel, soundCheckButton, "Notification Sounds", "Play sounds for new messages");
  section(previewMainLabel, previewCheckButton, "Show Previews", "Display message text in desktop alerts");
  layout->addStretch(1);
  // Connected to clicked rather than toggled: the setChecked() calls in reloadItem() then write
  // nothing back to the preferences.
  connect(notificationCheckButton, &QPushButton::clicked, this, [this] { onNotificationButton(); });
  connect(soundCheckButton, &QPushButton::clicked, this, [this] { onSoundButton(); });
  connect(previewCheckButton, &QPushButton::clicked, this, [this] { onPreviewButton(); });
}

void SettingNotificationViewController::reloadItem() {
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  const QString name = account();
  notificationCheckButton->setChecked(prefs.getNotificationEnable(name));
  soundCheckButton->setChecked(prefs.getInAppNotificationSoundEnable(name));
  // Any mode but 1 shows as ticked. A stored 2, for example, ticks the box and stays 2 until a
  // click: unticking stores 1, ticking again stores 3.
  previewCheckButton->setChecked(prefs.getNotificationPreviewMode(name) != kPreviewHidden);
}

void SettingNotificationViewController::onNotificationButton() {
  AccountPreferenceManager::instance().setNotificationEnable(notificationCheckButton->isChecked(), account());
}

void SettingNotificationViewController::onSoundButton() {
  AccountPreferenceManager::instance().setInAppNotificationSoundEnable(soundCheckButton->isChecked(), account());
}

void SettingNotificationViewController::onPreviewButton() {
  AccountPreferenceManager::instance().setNotificationPreviewMode(
      previewCheckButton->isChecked() ? kPreviewShown : kPreviewHidden, account());
}
