#pragma once
// The pane in which a group's administrators set what applies to the whole group: the message
// delete timer, joining by invitation link and QR code, the wallpaper, the ban on all members, the
// banned-member list, the speaking frequency and what ordinary members may do.
//
// Two modes. With a group (`setRoom`) every change goes to the service through its
// GroupManagementModel. While a group is being created (`isCreatingGroup`, no group) nothing is
// sent and each choice goes to the delegate, which keeps it for the create request.
//
// Rows are widgets made anew for each reload, stacked in a scroll area. GUI thread only.
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QVector>
#include <memory>

#include "core/groupmanage/GroupManagementBits.h"
#include "core/groupmanage/GroupManagementNames.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class GroupInfo;
class GroupManagementModel;

class QScrollArea;
class QVBoxLayout;

// Told of each choice while a group is being created.
class GroupManagementViewControllerDelegate {
 public:
  virtual ~GroupManagementViewControllerDelegate() = default;
  virtual void adminLevelChange(qint64 adminLevel) = 0;
  virtual void speakFrequencyChange(qint64 seconds) = 0;  // 0: unlimited
  virtual void groupBanAllMemberChange(bool banAll) = 0;
  virtual void groupWallpaperChange(const QImage& image) = 0;  // null: removed
  virtual void deleteTimeChange(qint64 seconds) = 0;
};

class GroupManagementViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  // What each row of the table shows.
  enum class Row {
    Tip,
    DeleteTimer,
    QrCode,
    Wallpaper,
    MemberTip,
    BanAll,
    BannedMembers,
    Frequency,
    PermissionTip,
    Permissions,
    DisbandDate,
    Empty,
  };

  explicit GroupManagementViewController(QWidget* parent = nullptr);
  ~GroupManagementViewController() override;

  // The group managed (null while creating). A group that is not anonymous and has a disband time
  // is temporary.
  void setRoom(const std::shared_ptr<GroupInfo>& group);
  const std::shared_ptr<GroupInfo>& room() const { return room_; }
  bool isCreatingGroup = false;
  bool isTempGroup = false;
  // Held while `guard` lives.
  void setDelegate(GroupManagementViewControllerDelegate* delegate, QObject* guard);

  GroupManagementModel& model() const { return *model_; }

  static const QList<qint64>& deleteTimers();
  static const QList<qint64>& frequencyTimers();
  qint64 currentDeleteTime = groupmanage::kNeverDeleteSeconds;
  qint64 currentFrequency = groupmanage::kNeverDeleteSeconds;
  QImage currentBgImage;
  groupmanage::PermissionFlags flags;

  // The value to send: the flags over the bits the service holds.
  qint64 adminLevelValue() const;
  void applyAdminLevel(qint64 adminLevel);

  // ---- Table ----
  int numberOfRows() const;
  Row rowKind(int row) const;
  int frequencyRow() const;
  // The widget of a row as shown now (null for an empty row).
  QWidget* rowView(int row) const;
  void reloadTable();
  void reloadRow(int row);
  // A click on a row (the wallpaper row chooses a wallpaper, the banned-member row opens the list).
  void selectRow(int row);

  // ---- Menus and choices ----
  // The menu of a timer row (tag 0 delete timer, 1 speaking frequency), shown at the pointer.
  void showTimerMenu(int tag);
  QMenu* timerMenu() const { return timerMenu_; }
  void selectDeleteTimer(qint64 seconds);
  void selectFrequencyTimer(qint64 seconds);
  void confirmedToUpdateDeleteTimer(qint64 seconds) override;
  // The chosen wallpaper file (after the file dialog).
  void applyWallpaperFile(const QString& path);
  void onDeleteWallpaper();
  void onBanAllPressed();
  void onQrCodeSwitch();
  void onUpdateInviteLink();
  void didLoadWallpaper(const QImage& image);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeRow(int row);
  QWidget* makePermissionCell();
  void chooseWallpaper();
  void toggleInvite();
  void sendAdminLevel();
  GroupManagementViewControllerDelegate* delegate() const;

  std::shared_ptr<GroupInfo> room_;
  std::unique_ptr<GroupManagementModel> model_;
  GroupManagementViewControllerDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateGuard_;
  QScrollArea* scrollView_ = nullptr;
  QWidget* tableView_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QVector<QWidget*> rowViews_;
  QPointer<QMenu> timerMenu_;
};
