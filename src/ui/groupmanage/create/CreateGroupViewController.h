#pragma once
// The create-group window: step 1 holds the group's photo, name, settings and, by kind, its
// disband date or privacy; step 2 picks the members. The create button warns about an existing
// group with the same members, stores the images and asks the view model for the group; on
// success the photo and wallpaper are cached under the new group, the window closes and the
// main window switches to the contacts tab. After a failure the window stays with every input.
// GUI thread only.
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class CreateGroupMemberPicker;
class CreateGroupViewModel;
class CursorButton;
class NameAvatarView;
class QLabel;
class QLineEdit;
class QMenu;

class CreateGroupViewController : public DNMRAlertBaseViewController, public GroupManagementViewControllerDelegate {
  Q_OBJECT

 public:
  using ContactPtr = creategroup::ContactPtr;
  using GroupInfoPtr = creategroup::GroupInfoPtr;

  // Notification names and the texts of this window.
  static inline const QString kGoToChatroomNotification = foundation::kGoToChatroomNotification;
  static inline const QString kDuplicateKey =
      QStringLiteral("A group \"%@\" with the same member already exists. Do you still want to create the group?");

  // The kind and the main group are fixed for the candidates and controls built here.
  explicit CreateGroupViewController(int createGroupType, GroupInfoPtr mainGroupinfo = nullptr,
                                     QWidget* parent = nullptr);
  ~CreateGroupViewController() override;

  // A later opening of the same window: the kind only (the controls stay as built).
  void setCreateGroupType(int type, GroupInfoPtr mainGroupinfo);
  int createGroupType() const { return createGroupType_; }
  const GroupInfoPtr& mainGroupinfo() const { return mainGroupinfo_; }

  void setupDefaultSelectContact(const ContactPtr& contact);

  // The buttons, by step.
  void createBtnAction();
  void cancelBtnAction();
  int step() const { return step_; }

  void preCreateGroup();
  void showDuplicateMemberAlertView(const GroupInfoPtr& group);
  void createGroup();
  void closeAction();

  // Crop sheet and settings pane.
  void uploadImageSuccess(const QImage& image);
  void adminLevelChange(qint64 level) override { adminLevel_ = level; }
  void speakFrequencyChange(qint64 seconds) override { speakFrequency_ = seconds; }
  void groupBanAllMemberChange(bool banAll) override { switchChat_ = !banAll; }
  void groupWallpaperChange(const QImage& image) override { backgroundImage_ = image; }
  void deleteTimeChange(qint64 seconds) override { messageDeleteTime_ = seconds; }

  // Step-1 actions.
  void cameraButtonAction();
  void groupManagementAction();
  void disbandTimeButtonAction();
  void subGroupIsPrivateButtonAction();
  // The privacy menu's choice: tag 0 public, 1 private.
  void choosePrivacy(int tag);
  void singleCalendarDonePressed(const QDateTime& date);

  // Called whenever the window closes.
  std::function<void()> closeWindowCompletion;

  // State, for the opener and tests.
  const QList<ContactPtr>& contacts() const;
  const QList<ContactPtr>& selectContacts() const;
  const QDateTime& selectedDisbandDate() const { return selectedDisbandDate_; }
  bool isPrivateSubGroup() const { return isPrivateSubGroup_; }
  const QByteArray& avatarData() const { return avatarData_; }
  qint64 adminLevel() const { return adminLevel_; }
  qint64 speakFrequency() const { return speakFrequency_; }
  bool switchChat() const { return switchChat_; }
  qint64 messageDeleteTime() const { return messageDeleteTime_; }
  CreateGroupViewModel* viewModel() const { return viewModel_; }
  // The calendar's bounds from the network clock's now: tomorrow at this time, two years on.
  static QDateTime calendarMinDate();
  static QDateTime calendarMaxDate();

  // Controls.
  QWidget* stepGroupInfoView() const { return stepGroupInfoView_; }
  QWidget* stepSelectMemberView() const;
  CreateGroupMemberPicker* memberPicker() const { return picker_; }
  QLineEdit* groupNameField() const { return groupNameField_; }
  QLabel* groupNameLabel() const { return groupNameLabel_; }
  QLabel* groupNameCounter() const { return groupNameCounter_; }
  NameAvatarView* nameAvatarView() const { return nameAvatarView_; }
  QLabel* groupAvatarImageView() const { return groupAvatarImageView_; }
  CursorButton* cameraButton() const { return cameraButton_; }
  QWidget* groupManagementContentView() const { return groupManagementContentView_; }
  QLabel* groupManagementLabel() const { return groupManagementLabel_; }
  QWidget* disbandTimeView() const { return disbandTimeView_; }
  QPushButton* disbandTimeButton() const { return disbandTimeButton_; }
  QWidget* subGroupIsPrivateView() const { return subGroupIsPrivateView_; }
  QPushButton* subGroupIsPrivateButton() const { return subGroupIsPrivateButton_; }
  QLabel* subGroupIsPrivateSubLabel() const { return subGroupIsPrivateSubLabel_; }
  BVStyleButton* cancelBtn() const { return cancelBtn_; }
  BVStyleButton* createBtn() const { return createBtn_; }
  // The settings pane in creating mode and its window, made by the first click on the settings row.
  CustomTittleWindowController* groupManagementWindowController() const { return groupManagementWindowController_; }
  GroupManagementViewController* groupManagementVC() const { return groupManagementVC_; }
  // The progress mask is up (uploads or the request running).
  bool loading() const { return loading_; }

  // The file panel for the photo; unset: a one-file panel for JPEG, PNG, BMP and TIFF.
  using ImageFileChooser = std::function<QString(QWidget* parent)>;
  static void setImageFileChooserForTesting(ImageFileChooser chooser);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  // CreateGroupStepInfo.cpp
  void buildStepGroupInfoView();
  void groupNameChanged(const QString& text);
  void updatePrivacyTexts();
  void updateDisbandButton();
  // This file
  void buildButtons();
  void showStep(int step);
  void setLoading(bool loading);
  void bindViewModel();
  void createGroupSucceed(const GroupInfoPtr& group);
  void userLogout();
  void closeGroupManagement();

  int createGroupType_;
  GroupInfoPtr mainGroupinfo_;
  int step_ = 1;
  QByteArray avatarData_;
  QImage backgroundImage_;
  qint64 adminLevel_ = 0;
  qint64 speakFrequency_ = 0;
  bool switchChat_ = true;
  qint64 messageDeleteTime_ = 0;
  QDateTime selectedDisbandDate_;
  bool isPrivateSubGroup_ = false;
  bool loading_ = false;
  bool closing_ = false;
  CreateGroupViewModel* viewModel_;
  platform::NotificationCenter::ObserverToken logoutObserver_ = 0;

  QWidget* stepGroupInfoView_ = nullptr;
  CreateGroupMemberPicker* picker_ = nullptr;
  QLabel* groupAvatarImageView_ = nullptr;
  NameAvatarView* nameAvatarView_ = nullptr;
  CursorButton* cameraButton_ = nullptr;
  QLabel* groupNameLabel_ = nullptr;
  QLineEdit* groupNameField_ = nullptr;
  QLabel* groupNameCounter_ = nullptr;
  QWidget* groupManagementContentView_ = nullptr;
  QLabel* groupManagementLabel_ = nullptr;
  QWidget* disbandTimeView_ = nullptr;
  QPushButton* disbandTimeButton_ = nullptr;
  QWidget* subGroupIsPrivateView_ = nullptr;
  QLabel* subGroupIsPrivateSubLabel_ = nullptr;
  QPushButton* subGroupIsPrivateButton_ = nullptr;
  BVStyleButton* cancelBtn_ = nullptr;
  BVStyleButton* createBtn_ = nullptr;
  QPointer<CustomTittleWindowController> groupManagementWindowController_;
  QPointer<GroupManagementViewController> groupManagementVC_;
};
