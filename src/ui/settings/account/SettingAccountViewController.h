#pragma once
// The account page: avatar (changed through the crop sheet), display name and bio (each saved
// to the service on Save), public ID, e-mail and phone (copied from a small menu), automatic
// login, the idle logout limit and logging out. Values are read again every time the page
// shows. GUI thread.
#include <QLabel>
#include <memory>

#include "ui/cells/IMTableCellBottomLabel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class CursorButton;
class NameAvatarView;
class PrivacyCheckBox;
class QMenu;
class QPushButton;
class SettingAccountModel;
class SettingInputTextView;
class SettingInputView;

class SettingAccountViewController : public DNMRAlertBaseViewController, private IMTableCellBottomLabelDelegate {
  Q_OBJECT

 public:
  static constexpr qint64 kNameLimit = 60;
  static constexpr qint64 kBioLimit = 200;

  explicit SettingAccountViewController(QWidget* parent = nullptr);
  ~SettingAccountViewController() override;

  void reloadInfo();

  void onNameConfirmButton();
  void onNameCancelButton();
  void onBioConfirmButton();
  void onBioCancelButton();
  void onLoginAutoCheckButton();
  // The idle choices at the pointer (-1 off, 5, 15, 30 minutes, 1 and 3 hours); the menu shown.
  QMenu* onAutoLoginButton();
  void onIdleMenu(int seconds);
  // The picture chooser; a chosen picture goes to the crop sheet.
  void onCameraButton();
  void openCropImageWindow(const QImage& image);
  void uploadImageSuccess(const QImage& image);
  // The copy menu of a value label; none for an empty or unset value.
  QMenu* showCopyIdMenu(IMTableCellBottomLabel* label);
  void onIdCopy(IMTableCellBottomLabel* label);
  void onLogoutButton();

  int nameConfirmButtonContentH() const;
  int bioConfirmButtonContentH() const;

  QLabel* avatarImageView = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;
  CursorButton* clearCaremaButton = nullptr;
  QLabel* nameLabel = nullptr;
  SettingInputView* nameInputView = nullptr;
  QWidget* nameConfirmButtonContentView = nullptr;
  QPushButton* nameCancelButton = nullptr;
  QPushButton* nameConfirmButton = nullptr;
  QLabel* bioLabel = nullptr;
  SettingInputTextView* bioInputTextView = nullptr;
  QWidget* bioConfirmButtonContentView = nullptr;
  QPushButton* bioCancelButton = nullptr;
  QPushButton* bioConfirmButton = nullptr;
  QLabel* idTopLabel = nullptr;
  IMTableCellBottomLabel* idSubLabel = nullptr;
  QLabel* emailTopLabel = nullptr;
  IMTableCellBottomLabel* emailSubLabel = nullptr;
  QLabel* phoneTopLabel = nullptr;
  IMTableCellBottomLabel* phoneSubLabel = nullptr;
  QLabel* loginLabel = nullptr;
  QLabel* loginAutoCheckLabel = nullptr;
  PrivacyCheckBox* loginAutoCheckBox = nullptr;
  QLabel* autoLogoutTopLabel = nullptr;
  QLabel* autoLogoutLabel = nullptr;
  QPushButton* autoLogoutSettingContentView = nullptr;
  QLabel* autoLogoutSettingLabel = nullptr;
  CursorButton* logoutButton = nullptr;

  SettingAccountModel* settingAccountModel() const { return model_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void userClickLabel(IMTableCellBottomLabel* label) override { showCopyIdMenu(label); }
  void userRightClickLabel(IMTableCellBottomLabel* label) override { showCopyIdMenu(label); }
  void customUI();
  void setNameButtonsOpen(bool open);
  void setBioButtonsOpen(bool open);
  void showLimitToast();

  std::unique_ptr<SettingAccountModel> model_;
};
