#pragma once
// The content of the window that tells the user a newer version of the client exists: type 0
// offers the update (upgrade or later), any other type requires it (upgrade only, which opens
// the web site and quits).
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class BVStyleButton;
class ClickableTextField;

class CheckVersionViewController : public QWidget {
  Q_OBJECT

 public:
  explicit CheckVersionViewController(QWidget* parent = nullptr);
  ~CheckVersionViewController() override;

  qint64 type() const { return type_; }
  void setType(qint64 type) { type_ = type; }
  // The new version's number; none when the version check sent none.
  std::optional<QString> versionStr() const { return versionStr_; }
  void setVersionStr(const std::optional<QString>& version) { versionStr_ = version; }
  // "type" (a number) and optionally "new_version" (a text) of the version check's dictionary,
  // then setupUI().
  void applyCheckVersionInfo(const QVariantMap& info);

  // Arranges the buttons by type.
  void setupUI();

  // The prompt as a window of its own, application-modal and deleted once closed: the one that
  // `current` holds is closed first, and `current` then holds the new one, centred over `over`
  // when that is shown. The login window and the main window both open it this way.
  static CheckVersionViewController* present(QPointer<QWidget>& current, const QVariantMap& info,
                                             QWidget* over = nullptr);

  // Opens the web site, then quits the application.
  void upgradeNowAction();
  // Opens the web site; the prompt stays.
  void whatsNewAction();
  // Reports that the prompt is gone, then closes the window.
  void laterAction();

  // How the application is quit (tests replace it); by default the application's quit().
  void setQuitAction(std::function<void()> action) { quitAction_ = std::move(action); }

  BVStyleButton* upgradeBtn() const { return upgradeBtn_; }
  BVStyleButton* upgradeBtn2() const { return upgradeBtn2_; }
  BVStyleButton* laterBtn() const { return laterBtn_; }
  QLabel* versionLabel() const { return versionLabel_; }
  QLabel* upgradeTipLabel() const { return upgradeTipLabel_; }
  ClickableTextField* whatsNewLabel() const { return whatsNewLabel_; }

 Q_SIGNALS:
  // The prompt was dismissed with "later" (the application lets the version check prompt again).
  void alertDismissed();

 protected:
  // Fills or hides the version label and the what's-new link.
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();
  void openWebSite();

  qint64 type_ = 0;
  std::optional<QString> versionStr_;
  std::function<void()> quitAction_;
  BVStyleButton* upgradeBtn_ = nullptr;
  BVStyleButton* upgradeBtn2_ = nullptr;
  BVStyleButton* laterBtn_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QLabel* upgradeTipLabel_ = nullptr;
  ClickableTextField* whatsNewLabel_ = nullptr;
};
