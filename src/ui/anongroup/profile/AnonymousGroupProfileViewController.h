#pragma once
// The name-and-photo page of the settings window, for three subjects: the user's own nickname and
// photo in an anonymous group (mode 0), a group's or anonymous group's name and photo (mode 1,
// editable by its managers only), and, for a one-to-one chat, the contact's display name and
// remark. Each field shows save and cancel while it is being edited; a failed save keeps the
// typed text in editing.
//
// GUI thread; the page is made anew for each showing. Files: AnonymousGroupProfileViewController
// .cpp (views, filling), AnonymousGroupProfileSave.cpp (saving, photo).
#include <QImage>
#include <QPointer>
#include <memory>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/contacts/EditContactModel.h"
#include "ui/groupmanage/members/GroupContactsWait.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class Contact;
class GroupInfo;
class NameAvatarView;
class QLabel;
class QLineEdit;
class QPushButton;
class BVStyleButton;

class AnonymousGroupProfileViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kOwnProfileMode = 0;
  static constexpr int kGroupProfileMode = 1;

  explicit AnonymousGroupProfileViewController(QWidget* parent = nullptr);
  ~AnonymousGroupProfileViewController() override;

  // The subject, set before the page is shown: a group (with the mode) or a contact.
  void setRoomInfo(const std::shared_ptr<GroupInfo>& group, int mode);
  void setRoomInfo(const std::shared_ptr<Contact>& contact);
  std::shared_ptr<GroupInfo> group() const { return group_; }
  std::shared_ptr<Contact> contact() const { return contact_; }
  int mode() const { return mode_; }
  bool isAnonymous() const;
  bool canEdit() const { return canEdit_; }
  void setCanEdit(bool canEdit);
  AnonymousGroupAddModel* groupModel() const { return groupModel_; }
  std::shared_ptr<Contact> selfContact() const { return selfContact_; }
  // The own member contact is still being read (own profile mode).
  bool membersLoading() const { return memberContacts_.loading(); }

  void getInfo();
  void onSaveButton();
  void onRemarkSaveButton();
  void onCancelButton(QPushButton* button);
  void onPhotoButton();
  void uploadImageSuccess(const QImage& image);
  void inputViewTextChange(const QString& text);

  // Picks the picture file for the photo; the file panel unless a test replaces it.
  std::function<QString()> chooseImageFile;

  QLabel* avatarImgView = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;
  QLabel* smallCameraImageView = nullptr;
  QPushButton* avatarBtn = nullptr;
  QWidget* firstColumnView = nullptr;
  QLabel* groupNameTitleLabel = nullptr;
  QLineEdit* groupNameInputView = nullptr;
  BVStyleButton* saveButton = nullptr;
  BVStyleButton* cancelButton = nullptr;
  QWidget* secondColumnView = nullptr;
  QLabel* remarkTitleLabel = nullptr;
  QLineEdit* remarkInputView = nullptr;
  BVStyleButton* secondSaveButton = nullptr;
  BVStyleButton* secondCancelButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void customUI();
  void makeModels();
  void startEditing(QLineEdit* field);
  void endEditing(QLineEdit* field);
  void showPhoto(const QImage& image);
  void saveGroupName(const QString& text);
  void saveContactName(const QString& text);

  std::shared_ptr<GroupInfo> group_;
  std::shared_ptr<Contact> contact_;
  int mode_ = kGroupProfileMode;
  bool canEdit_ = false;
  std::shared_ptr<Contact> selfContact_;
  GroupContactsWait memberContacts_{*this};
  QPointer<AnonymousGroupAddModel> groupModel_;
  QPointer<EditContactModel> editContactModel_;
  QImage image_;
  QByteArray compressData_;
};
