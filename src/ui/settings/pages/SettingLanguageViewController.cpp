#include "ui/settings/pages/SettingLanguageViewController.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/LanguageRelaunch.h"
#include "ui/settings/pages/SettingPageStyle.h"

using settingspages::SettingCheckButton;

namespace {
constexpr int kConfirmDelayMs = 100;

QString codeAt(int index) {
  return InAppSettingManager::languageTable().value(index).toMap().value(QStringLiteral("code")).toString();
}

// The table's index of the language in use; matched on the table, not on the six-entry locale
// index, so that every offered language (Burmese too) finds its own option.
int currentIndex() {
  const QString code = InAppSettingManager::getUseSetCurrentLanguage().value(QStringLiteral("code")).toString();
  const QVariantList& table = InAppSettingManager::languageTable();
  for (int i = 0; i < table.size(); ++i) {
    if (table.at(i).toMap().value(QStringLiteral("code")).toString() == code) return i;
  }
  return -1;
}
}  // namespace

SettingLanguageViewController::SettingLanguageViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(10);
  const QVariantList& table = InAppSettingManager::languageTable();
  for (int i = 0; i < table.size(); ++i) {
    auto* button = new SettingCheckButton(table.at(i).toMap().value(QStringLiteral("name")).toString(), this);
    button->setCheckable(false);
    widgetcolors::setTextColor(button, palette::mainText());
    button->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; "
                       "color: #" DNMR_HEX_MAIN_TEXT "; padding: 4px 0px; }"));
    connect(button, &QPushButton::clicked, this, [this, i] { selectLanguage(i, true); });
    layout->addWidget(button);
    buttons_.append(button);
  }
  layout->addStretch(1);
  original_ = currentIndex();
  setupInitOption();
}

void SettingLanguageViewController::selectLanguage(int index, bool ask) {
  for (int i = 0; i < buttons_.size(); ++i) {
    buttons_.at(i)->showImage(i == index ? settingspages::kRadioOn : settingspages::kRadioOff);
  }
  if (ask) showLanguageConfirm(foundation::localized(QStringLiteral("setting_lanugage_confirm")), codeAt(index));
}

void SettingLanguageViewController::setupInitOption() {
  if (original_ >= 0) {
    selectLanguage(original_, false);
  } else {
    for (SettingCheckButton* button : buttons_) button->showImage(settingspages::kRadioOff);
  }
}

int SettingLanguageViewController::markedIndex() const {
  for (int i = 0; i < buttons_.size(); ++i) {
    if (buttons_.at(i)->imageName() == settingspages::kRadioOn) return i;
  }
  return -1;
}

void SettingLanguageViewController::setPreferenceLanguage(const QString& code) {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  defaults.setObject(QVariantList{code}, QString::fromLatin1(InAppSettingManager::kAppleLanguages));
  defaults.synchronize();
}

void SettingLanguageViewController::showLanguageConfirm(const QString& message, const QString& code) {
  // A press while a confirmation is on its way or up is dropped.
  if (asking_ || alertWindowController()) return;
  asking_ = true;
  QPointer<SettingLanguageViewController> self(this);
  QTimer::singleShot(kConfirmDelayMs, this, [self, message, code] {
    if (!self) return;
    self->showConfirm(message, false, [self, code](PopupAlertViewController*, qint32 index) {
      if (!self) return;
      self->asking_ = false;
      if (index == 1) {
        self->setupInitOption();
        return;
      }
      setPreferenceLanguage(code);
      settingspages::relaunchProgram();
    });
    if (!self->alertWindowController()) self->asking_ = false;
  });
}
