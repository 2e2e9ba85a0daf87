#pragma once
// The invitation-link panel of one anonymous group: a switch that opens or closes joining by the
// group's link and QR code (closing asks first), and a row that renews the link (asks first;
// the old link and code stop working). The switch is always drawn from the group record; all
// service work goes through the group's AnonymousGroupAddModel. GUI thread.
#include <QPointer>
#include <memory>

#include "ui/shell/DNMRAlertBaseViewController.h"

#include "core/anongroup/AnonymousGroupAddModel.h"
class GroupInfo;
class QLabel;
class QPushButton;

class AnonymousGroupMemberPermissionViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit AnonymousGroupMemberPermissionViewController(QWidget* parent = nullptr);
  ~AnonymousGroupMemberPermissionViewController() override;

  // The group shown; makes the panel's model for it and redraws the switch.
  void setGroupInfo(const std::shared_ptr<GroupInfo>& group);
  std::shared_ptr<GroupInfo> groupInfo() const { return groupInfo_; }
  AnonymousGroupAddModel* model() const { return model_; }

  // Whether the link is open: read from the model (the record's permission bits).
  bool qrCodeInvite() const;
  void updateStatus();
  void onLinkButton();
  void onRefreshButton();

  QWidget* linkContentView = nullptr;
  QLabel* linkLabel = nullptr;
  QLabel* linkCheckImageView = nullptr;
  QPushButton* linkButton = nullptr;
  QWidget* refreshContentView = nullptr;
  QLabel* refreshLabel = nullptr;
  QPushButton* refreshButton = nullptr;

  // The name of the switch image drawn last.
  QString switchImageName() const { return switchImageName_; }

 private:
  void customUI();
  void writeLinkBit(bool open);

  std::shared_ptr<GroupInfo> groupInfo_;
  QPointer<AnonymousGroupAddModel> model_;
  QString switchImageName_;
};
