#pragma once
// The privacy page: reject messages from non-contacts, let others find the account, block
// group invitations from non-contacts. The values are the service's: read each time the page
// shows, each click sent at once. Until the first load the first two rows show only their
// explanations, and no switch can be touched: the group box is disabled and the explanations'
// clicks do nothing. GUI thread.
#include <QLabel>
#include <memory>

#include "ui/shell/DNMRAlertBaseViewController.h"

class ClickableTextField;
class PrivacyCheckBox;
class SecurityAndPrivacyViewModel;

class SettingSecurityViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit SettingSecurityViewController(QWidget* parent = nullptr);
  ~SettingSecurityViewController() override;

  void setHiddenForAll(bool hidden);
  void hideAll() { setHiddenForAll(true); }
  void showAll() { setHiddenForAll(false); }
  // The boxes set from the model, and enabled once it has loaded.
  void updateLayout();

  // The boxes' actions (the box has changed already).
  void onBlockMessageButton();
  void onCanBeSearchButton();
  void onAllowInviteButton();
  // Label clicks: the two explanations flip their box; the group title does nothing.
  void onBlockMessageLabel();
  void onCanBeSearchCheckBoxLabel();
  void onAllowInvitedGroupLabel() {}

  SecurityAndPrivacyViewModel* securityAndPrivacyViewModel() const { return model_.get(); }

  QLabel* blockMessageLabel = nullptr;
  PrivacyCheckBox* blockCheckBox = nullptr;
  ClickableTextField* blockeCheckBoxLabel = nullptr;
  QLabel* canBeSearchLabel = nullptr;
  ClickableTextField* canBeSearchCheckBoxLabel = nullptr;
  PrivacyCheckBox* canBeSearchCheckBox = nullptr;
  ClickableTextField* allowInvitedGroupLabel = nullptr;
  QLabel* allowInvitedGroupSubLabel = nullptr;
  PrivacyCheckBox* allowInvitedGroupCheckBox = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<SecurityAndPrivacyViewModel> model_;
};
