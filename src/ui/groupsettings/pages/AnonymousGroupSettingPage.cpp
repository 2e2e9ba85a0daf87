/*
 * Hands one group to both the page and its model, then calls groupInfoDidChange, so a page's
 * override finds the two already in agreement.
 */
#include "ui/groupsettings/pages/AnonymousGroupSettingPage.h"

#include "core/anongroup/AnonymousGroupAddModel.h"

AnonymousGroupSettingPage::AnonymousGroupSettingPage(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::make_unique<AnonymousGroupAddModel>()) {}

AnonymousGroupSettingPage::~AnonymousGroupSettingPage() = default;

void AnonymousGroupSettingPage::setGroupInfo(const GroupInfoPtr& group) {
  groupInfo_ = group;
  model_->groupInfo = group;
  groupInfoDidChange();
}
