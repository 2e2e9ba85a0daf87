#pragma once
// The description page of a group: its introduction, editable by the group's managers and
// read-only for the others. Save and cancel show while the field is edited; cancel (and a saved
// text) refill the field from the group. GUI thread only.
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousGroupAddModel;
class BVStyleButton;
class SettingInputTextView;

class AnonymousGroupDescViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kLimit = 200;

  explicit AnonymousGroupDescViewController(QWidget* parent = nullptr);
  ~AnonymousGroupDescViewController() override;

  void setGroupInfo(const GroupInfoPtr& group);
  const GroupInfoPtr& groupInfo() const { return groupInfo_; }
  AnonymousGroupAddModel& model() const { return *model_; }

  // Fills the field from the group and lets only a manager edit it.
  void getDesc();
  void onSaveButton();
  void onCancelButton();
  void inputViewStartEditing();
  void inputViewEndEditing();

  SettingInputTextView* inputTextView = nullptr;
  BVStyleButton* cancelButton = nullptr;
  BVStyleButton* saveButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  GroupInfoPtr groupInfo_;
  std::unique_ptr<AnonymousGroupAddModel> model_;
};
