#pragma once
// The language page of the settings window: one option per interface language. Pressing one asks
// for confirmation; yes stores the language as the only preferred language ("AppleLanguages") and
// starts the program again in it, no marks the language in use again. GUI thread.
#include <QList>
#include <QString>

#include "ui/shell/DNMRAlertBaseViewController.h"

namespace settingspages {
class ClickLabel;
class SettingCheckButton;
}  // namespace settingspages

class SettingLanguageViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit SettingLanguageViewController(QWidget* parent = nullptr);

  // One button per entry of InAppSettingManager::languageTable(), in its order.
  const QList<settingspages::SettingCheckButton*>& languageButtons() const { return buttons_; }
  // The language's name beside each button; pressing it chooses the language too.
  const QList<settingspages::ClickLabel*>& languageLabels() const { return labels_; }
  // Index into the table of the interface language when the page was made; -1 when it is none
  // of them (the system's language is not offered).
  int iOriginalLanguageCode() const { return original_; }

  // Marks the language of the index; with `ask` the confirmation follows 0.1 s later.
  void selectLanguage(int index, bool ask);
  // Marks the language in use, or nothing for a language not offered.
  void setupInitOption();
  // The stored preferred-language list holds exactly `code`, written to disk at once.
  static void setPreferenceLanguage(const QString& code);
  // The marked index, -1 when none is.
  int markedIndex() const;

 private:
  void showLanguageConfirm(const QString& message, const QString& code);
  QList<settingspages::SettingCheckButton*> buttons_;
  QList<settingspages::ClickLabel*> labels_;
  int original_ = -1;
  bool asking_ = false;
};
