#pragma once
// The two-page window in which the user creates a secret chat. Page one takes the group's photo,
// name and description; page two the user's own photo and nickname in the group and opens the
// group-management pane in its creating mode. The create button hands everything to the
// anonymous group service; the settings the create request cannot carry (permission bits,
// speaking frequency, ban on all members) are sent once the group exists. The window closes when
// the group was created; an error leaves it open on page two with every entry.
//
// The create button stays disabled while a creation runs; an error from the service enables it
// again. GUI thread only; replies come back on it and are dropped once the window is gone.
#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/anongroup/AnonymousGroupCreateSettings.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousGroupAddModel;
class AnonymousGroupCreatePhotoView;
class BVStyleButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class AnonymousGroupCreateViewController : public DNMRAlertBaseViewController,
                                           public GroupManagementViewControllerDelegate {
  Q_OBJECT

 public:
  static constexpr int kNameLimit = 30;
  static constexpr int kDescriptionLimit = 200;
  static constexpr int kNicknameLimit = 30;
  static constexpr int kGroupManagementHeight = 743;

  explicit AnonymousGroupCreateViewController(QWidget* parent = nullptr);
  ~AnonymousGroupCreateViewController() override;

  // Called after the window closed itself (created, or cancelled from page one).
  std::function<void()> closeWindowCompletion;

  // --- Pages and buttons ---
  qint64 pageIndex() const { return pageIndex_; }
  void setPageIndex(qint64 index);
  void onNextBtn();
  void onPreviousBtn();
  bool creating() const { return creating_; }

  // --- Photos ---
  // Both camera badges: the picture chosen goes to the page shown.
  void onGroupAvatarBtn();
  void onUserAvatarBtn();
  // The cropped picture for the page shown; null does nothing.
  void uploadImageSuccess(const QImage& image);
  const std::optional<QByteArray>& groupImgData() const { return groupImgData_; }
  const std::optional<QByteArray>& userImgData() const { return userImgData_; }
  // The file dialog, replaceable in tests: the chosen path or an empty text.
  using ImageFileChooser = std::function<QString(QWidget* parent)>;
  static void setImageFileChooserForTesting(ImageFileChooser chooser);

  // --- Group-management pane ---
  void onGroupManagementButton();
  CustomTittleWindowController* groupManagementWindowController() const { return groupManagementWindowController_; }
  GroupManagementViewController* groupManagementVC() const { return groupManagementVC_; }
  void adminLevelChange(qint64 adminLevel) override { choices_.adminLevel = adminLevel; }
  void speakFrequencyChange(qint64 seconds) override { choices_.speakFrequency = seconds; }
  void groupBanAllMemberChange(bool banAll) override;
  void groupWallpaperChange(const QImage& image) override { backgroundImage_ = image; }
  void deleteTimeChange(qint64 seconds) override { messageDeleteTime_ = seconds; }
  qint64 messageDeleteTime() const { return messageDeleteTime_; }
  const QImage& backgroundImage() const { return backgroundImage_; }
  const anongroupcreate::Choices& choices() const { return choices_; }
  bool switchChat() const { return switchChat_; }

  // --- Views ---
  QWidget* firstPage() const { return firstPage_; }
  QWidget* secondPage() const { return secondPage_; }
  QLineEdit* groupNameInput() const { return groupNameInput_; }
  QPlainTextEdit* groupDescInput() const { return groupDescInput_; }
  QLineEdit* nickNameInput() const { return nickNameInput_; }
  AnonymousGroupCreatePhotoView* groupAvatarView() const { return groupAvatarView_; }
  AnonymousGroupCreatePhotoView* userAvatarView() const { return userAvatarView_; }
  QWidget* groupManagementButton() const { return groupManagementButton_; }
  BVStyleButton* previousBtn() const { return previousBtn_; }
  BVStyleButton* nextBtn() const { return nextBtn_; }
  AnonymousGroupAddModel* model() const { return model_; }

  void closeSelf();

 private:
  void buildFirstPage();
  void buildSecondPage();
  void buildButtons();
  void updatePage();
  void checkNextButton();
  void goSelectImage();
  void createGroup();
  void didCreate();
  void didFail(const QString& text);
  QByteArray backgroundData() const;

  qint64 pageIndex_ = -1;
  AnonymousGroupAddModel* model_ = nullptr;
  std::optional<QByteArray> groupImgData_;
  std::optional<QByteArray> userImgData_;
  qint64 messageDeleteTime_ = 0;
  QImage backgroundImage_;
  anongroupcreate::Choices choices_;
  bool switchChat_ = true;
  bool creating_ = false;

  QPointer<CustomTittleWindowController> groupManagementWindowController_;
  QPointer<GroupManagementViewController> groupManagementVC_;

  QWidget* firstPage_ = nullptr;
  AnonymousGroupCreatePhotoView* groupAvatarView_ = nullptr;
  QLineEdit* groupNameInput_ = nullptr;
  QPlainTextEdit* groupDescInput_ = nullptr;
  QWidget* secondPage_ = nullptr;
  AnonymousGroupCreatePhotoView* userAvatarView_ = nullptr;
  QLineEdit* nickNameInput_ = nullptr;
  QWidget* groupManagementButton_ = nullptr;
  QLabel* groupManagementLabel_ = nullptr;
  BVStyleButton* previousBtn_ = nullptr;
  BVStyleButton* nextBtn_ = nullptr;
};
