#pragma once
// What the anonymous group's setting pages share: the group a page edits and the model that
// sends the page's changes to the anonymous group service. GUI thread only.
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousGroupAddModel;

class AnonymousGroupSettingPage : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit AnonymousGroupSettingPage(QWidget* parent = nullptr);
  ~AnonymousGroupSettingPage() override;

  // The group goes to the page and to its model; then the page shows it.
  void setGroupInfo(const GroupInfoPtr& group);
  const GroupInfoPtr& groupInfo() const { return groupInfo_; }
  AnonymousGroupAddModel& model() const { return *model_; }

 protected:
  // The page shows the group just set; a page that shows nothing of it keeps this.
  virtual void groupInfoDidChange() {}

  GroupInfoPtr groupInfo_;
  const std::unique_ptr<AnonymousGroupAddModel> model_;
};
