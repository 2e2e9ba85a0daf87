#pragma once
// The contact profile: one account the user knows (friend, stranger, bot or official account)
// with its avatar, name, ID, remark, status and tags, the actions on it (chat, calls, posts,
// favourite, room settings, adding, the name and remark editors, common groups, copying the ID)
// and, for a group administrator looking at a member, the member operations.
//
// The opener installs it in a custom-title window, sets the member inputs when it opens it on a
// group member, then the reason and the contact; an open window is given the next contact
// instead of a second window. GUI thread only: record reads and writes and service calls run off
// it and come back on the GUI thread while the profile lives.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellBottomLabel.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

class BVStyleButton;
class CursorButton;
class EditContactModel;
class GroupInfo;
class MemberInfoGroupDelegate;
class NameAvatarView;
class QLabel;
class QLineEdit;
class QPushButton;
class ProgressIndicatorView;

namespace forwarding {
struct ContactCardRequest;
}

class EditContactViewController : public DNMRAlertBaseViewController,
                                  public IMTableCellBottomLabelDelegate,
                                  public EditRemarkViewControllerDelegate {
  Q_OBJECT

 public:
  // Heights of the window's content before the extras of a long remark, status and tags.
  static constexpr int kViewHeight = 285;
  static constexpr int kBotViewHeight = 280;
  static constexpr int kViewWidth = 360;
  static constexpr int kNameLimit = 60;
  // Button widths: four buttons, three without posts, the chat button alone for a bot.
  static constexpr int kButtonWidth = 76;
  static constexpr int kButtonWidthNoMoment = 96;
  static constexpr int kChatButtonWidthAlone = 320;
  // A remark or status longer than this, or with a line feed, takes a second line.
  static constexpr int kLongTextLength = 40;

  explicit EditContactViewController(QWidget* parent = nullptr);
  ~EditContactViewController() override;

  // --- Inputs ---
  const ContactPtr& selectContact() const { return selectContact_; }
  // Null is ignored; a contact is stored and the view refreshed.
  void setSelectContact(const ContactPtr& contact);
  qint64 reason = 0;
  bool viewAsGroupAdmin = false;
  bool viewShowRemoveUser = false;
  bool selectContactIsAdmin() const { return selectContactIsAdmin_; }
  bool selectContactIsBanned() const { return selectContactIsBanned_; }
  // Setting either flag shows it on the member pills at once.
  void setSelectContactIsAdmin(bool admin);
  void setSelectContactIsBanned(bool banned);
  // The member operations' performer, held weakly (`owner` bounds its life).
  void setGroupDelegate(MemberInfoGroupDelegate* delegate, QObject* owner);
  MemberInfoGroupDelegate* groupDelegate() const;
  // Called after the profile closed its window itself (chat, logout).
  std::function<void()> closeWindowCompletion;

  // Takes over what a chat view asks for: the member inputs, the reason, then the contact.
  void applyRequest(const forwarding::ContactCardRequest& request);

  // --- Operations ---
  void closeSelf();
  void reloadContactInfo();
  void updateFriendView();
  // Whether the posts button is offered: the edition's flag, else the remote country block list.
  static bool showMomment();
  static bool showMommentForCountryBlocklist(const QJsonValue& blocklist, const QString& country);

  // --- Actions ---
  void chatBtnAction();
  void onCallBtn();
  void onVideoCallBtn();
  void onMomentBtn();
  void onFavoriteButton();
  void onSettingButton();
  void showCopyIdMenu();
  void onIdCopy();
  void onAvatarImageView();
  void showAvatarImage(const QImage& image);
  void showContactTagSelectVC();
  void onCommonGroupAction();
  // The groups of a common-groups reply that the user has joined, in the reply's order.
  void processCommonGroup(const QJsonArray& chatrooms);
  void showCommonGroupChooseViewControllerAndCallback(const QList<std::shared_ptr<GroupInfo>>& groups);
  void onAddFriendBtn();
  void editDisplayNameAction();
  void editDisplayNameConfirmAction();
  void editDisplayNameCancelAction();
  void showEditNameUI();
  void updateWordCount(int length);
  void onEditRemark();
  void showContactStatus();
  // Sends the favourite mark of a contact or group; `completion` runs with true on success only.
  void updateFavoriteToServer(bool favorite, const ContactPtr& contact, std::function<void(bool)> completion);

  // --- Member operations ---
  void reloadGroupAdminOperatoinButtonStyle();
  void onSetAdminButton();
  void onGroupBanButton();
  void onRemoveMemberBtn();

  // IMTableCellBottomLabelDelegate: both clicks on the ID label open the copy menu.
  void userClickLabel(IMTableCellBottomLabel* label) override;
  void userRightClickLabel(IMTableCellBottomLabel* label) override;
  // EditRemarkViewControllerDelegate: the remark editor's save.
  void saveEditTextView(const QString& text) override;
  QObject* editRemarkDelegateObject() override { return this; }

  using DNMRAlertBaseViewController::showAlert;
  // Forgets the windows of this profile that closed, then the base's.
  void didCloseWindow(CustomTittleWindowController* windowController) override;

  // --- Views (owned by the profile) ---
  QLabel* avatarImageView = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;
  QLabel* displayNameLabel = nullptr;
  IMTableCellBottomLabel* accountIdLabel = nullptr;
  QLabel* officialIconImageView = nullptr;
  CursorButton* editDisplayNameBtn = nullptr;
  QWidget* editDisplayNameView = nullptr;
  QLineEdit* displayNameTextField = nullptr;
  QLabel* wordCountTipLabel = nullptr;
  BVStyleButton* editDisplayNameConfirmBtn = nullptr;
  BVStyleButton* editDisplayNameCancelBtn = nullptr;
  ProgressIndicatorView* editDisplayNameProgress = nullptr;
  QWidget* remarkStackView = nullptr;
  QLabel* remarkImageView = nullptr;
  QLabel* remarkLabel = nullptr;
  QPushButton* remarkClearButton = nullptr;
  QLabel* contactStatusLabel = nullptr;
  QLabel* contactStatusMoreLabel = nullptr;
  QWidget* tagContentView = nullptr;
  CursorButton* tagContentViewBtn = nullptr;
  QWidget* stackView = nullptr;
  CursorButton* chatBtn = nullptr;
  CursorButton* phoneCallBtn = nullptr;
  CursorButton* videoCallBtn = nullptr;
  CursorButton* momentBtn = nullptr;
  CursorButton* favoriteButton = nullptr;
  CursorButton* settingButton = nullptr;
  CursorButton* addFriendBtn = nullptr;
  QWidget* groupAdminOperationView = nullptr;
  QWidget* setAdminView = nullptr;
  CursorButton* setAdminButton = nullptr;
  QWidget* groupBanView = nullptr;
  CursorButton* groupBanButton = nullptr;
  QLabel* bannedIconImageView = nullptr;
  QWidget* commonGroupView = nullptr;
  CursorButton* commonGroupButton = nullptr;
  QWidget* removeMemberView = nullptr;
  CursorButton* removeMemberButton = nullptr;

  // --- Layout values ---
  int viewHeightConstraint = kViewHeight;
  int remarkToTStatusConstraint = 60;
  int contactStatusToBottom = 0;
  int chatBtnConstraint = kButtonWidth;
  int callBtnConstraint = kButtonWidth;
  int videoBtnConstraint = kButtonWidth;
  int tagContentViewWidth = 0;
  int tagContentViewHeight = 0;
  int adminControlViewH = 76;
  int commonGroupViewTopConstraint = 40;

  // --- Owned windows and model ---
  EditContactModel* editContactModel() const { return editContactModel_.get(); }
  ResizableCustomTittleWindowController* editRemarkWindowController() const { return editRemarkWindowController_; }
  EditRemarkViewController* editRemarkViewController() const { return editRemarkViewController_; }
  CustomTittleWindowController* chooseContactWindowController() const { return chooseContactWindowController_; }
  ChooseContactViewController* chooseContactViewController() const { return chooseContactViewController_; }
  // The copy menu of the ID label while it is open (null otherwise).
  QWidget* copyIdMenu() const { return copyIdMenu_; }
  // Tag refreshes and record writes that have not come back yet (tests wait on it).
  int pendingWork() const { return pendingWork_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void viewDidLoad();
  void customUI();
  void configGroupAdminOperationView();
  void viewWillAppear();
  void layoutContent();
  void applyTagNames(const QStringList& names);
  void applyAvatar();
  void contactDataReloadNotify(const platform::Notification& notification);
  void logout();
  void closeEditorWindow();
  void hideEditNameUI();
  void restoreAfterNameSave();
  void onNameTextChanged();
  void showNameLimitToast();
  void openEditorWindow(const QString& title, bool editMode, const QString& text, bool modal);
  void showAddContactVerifyCaptch(const QImage& image, const QString& targetName, qint64 reason, int targetType,
                                  const QString& captchaId);
  void addContactSucceeded();
  // Runs `work` on the record queue, then `done` on the GUI thread while the profile lives.
  void writeRecord(std::function<void()> work, std::function<void()> done);

  ContactPtr selectContact_;
  bool selectContactIsAdmin_ = false;
  bool selectContactIsBanned_ = false;
  // Whether a pill's request is out (the pill waits disabled).
  bool adminPending_ = false;
  bool banPending_ = false;
  MemberInfoGroupDelegate* groupDelegate_ = nullptr;
  QPointer<QObject> groupDelegateOwner_;
  bool nameSaving_ = false;
  std::unique_ptr<EditContactModel> editContactModel_;
  QPointer<ResizableCustomTittleWindowController> editRemarkWindowController_;
  QPointer<EditRemarkViewController> editRemarkViewController_;
  QPointer<CustomTittleWindowController> chooseContactWindowController_;
  QPointer<ChooseContactViewController> chooseContactViewController_;
  QPointer<QWidget> copyIdMenu_;
  QList<QWidget*> tagChips_;
  platform::NotificationCenter::ObserverToken logoutObserver_{};
  platform::NotificationCenter::ObserverToken contactObserver_{};
  // Bumped by each refresh: a tag read that comes back late for an older contact is dropped.
  quint64 refreshGeneration_ = 0;
  int pendingWork_ = 0;
};
