#pragma once
// The notification page of the settings window: three per-account switches, desktop alerts,
// their sound and message previews, each written to the signed-in account's preferences as soon
// as it is clicked. The notification manager reads them before every alert. GUI thread.
#include "ui/shell/DNMRAlertBaseViewController.h"

class QLabel;

namespace settingspages {
class SettingCheckButton;
}

class SettingNotificationViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit SettingNotificationViewController(QWidget* parent = nullptr);

  // Sets the three check states from the signed-in account's preferences.
  void reloadItem();

  void onNotificationButton();
  void onSoundButton();
  // Ticked stores 3 (the text shows), unticked 1.
  void onPreviewButton();

  QLabel* notificationMainLabel = nullptr;
  settingspages::SettingCheckButton* notificationCheckButton = nullptr;
  QLabel* soundMainLabel = nullptr;
  settingspages::SettingCheckButton* soundCheckButton = nullptr;
  QLabel* previewMainLabel = nullptr;
  settingspages::SettingCheckButton* previewCheckButton = nullptr;

 private:
  void customUI();
};
