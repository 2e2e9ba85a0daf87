#pragma once
// The rows of the group management window made of check items: what ordinary members may do, the
// ban on all members and joining by invitation link or QR code. They show states and report clicks
// through closures; the window decides what a click does. Every text is looked up by key in the
// interface language. GUI thread only.
#include <QPointer>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class CheckListItemView;
class CursorButton;
class QLabel;

class GroupManagementPermissionCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit GroupManagementPermissionCellView(QWidget* parent = nullptr);

  CheckListItemView* editPhotoItemView = nullptr;
  CheckListItemView* editNameItemView = nullptr;
  CheckListItemView* addMemberItemView = nullptr;
  CheckListItemView* deleteMemberItemView = nullptr;
  CheckListItemView* createPostItemView = nullptr;
  CheckListItemView* allowRemindItemView = nullptr;
  CheckListItemView* privateChatItemView = nullptr;
  QLabel* privateChatDescLabel = nullptr;
  CheckListItemView* createSubGroupItemView = nullptr;
  CheckListItemView* createPrivateSubGroupItemView = nullptr;

  std::function<void()> editPhotoItemPressed;
  std::function<void()> editNameItemPressed;
  std::function<void()> addMemberItemPressed;
  std::function<void()> removeMemberItemPressed;
  std::function<void()> createPostItemPressed;
  std::function<void()> allowRemindItemPressed;
  std::function<void()> privateChatItemPressed;
  std::function<void()> createSubGroupItemPressed;
  std::function<void()> createPrivateSubGroupItemPressed;
};

class GroupBanAllMemberTableCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit GroupBanAllMemberTableCellView(QWidget* parent = nullptr);

  CheckListItemView* bannAllMemberCheckItemView = nullptr;
  QLabel* descriptionTextField = nullptr;
  std::function<void()> bannAllMemberCheckPressed;
  // Set by the host together with the mark; the row does not read it.
  bool bannAllMemberEnabled = false;
};

class GroupManagementQrCodeCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  static constexpr int kUpdateButtonHeight = 40;

  explicit GroupManagementQrCodeCellView(QWidget* parent = nullptr);

  CheckListItemView* qrCodeCheckItemView = nullptr;
  QWidget* updateBtnView = nullptr;
  QLabel* updateBtnLabel = nullptr;
  CursorButton* updateBtn = nullptr;

  // Joining by link or QR code is open (set by the host, then updateQrCodeState()).
  bool qrCodeEnabled = false;
  std::function<void()> qrCodeCheckPressed;
  std::function<void()> updateBtnPressed;

  // The mark follows qrCodeEnabled and the update button shows only while it is on. A click on the
  // item does not run it: the button keeps its height until the host reloads the row.
  void updateQrCodeState();
  void onUpdateBtn();
  int updateBtnHeight() const;
};
