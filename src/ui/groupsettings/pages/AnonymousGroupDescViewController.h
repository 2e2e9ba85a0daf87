#pragma once
// The description page of a group: its introduction, editable by the group's managers and
// read-only for the others. Save and cancel show while the field is edited; cancel (and a saved
// text) refill the field from the group. GUI thread only.
#include "core/groups/GroupInfo.h"
#include "ui/groupsettings/pages/AnonymousGroupSettingPage.h"

class BVStyleButton;
class SettingInputTextView;

class AnonymousGroupDescViewController : public AnonymousGroupSettingPage {
  Q_OBJECT

 public:
  static constexpr int kLimit = 200;

  explicit AnonymousGroupDescViewController(QWidget* parent = nullptr);
  ~AnonymousGroupDescViewController() override;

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
  void groupInfoDidChange() override;
  void showEvent(QShowEvent* event) override;
};
