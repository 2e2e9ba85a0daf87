#pragma once
// The notification list window's content: the entries of the last 21 days, an empty state, and
// what picking an entry opens (the chat at its message, the post at its comment, the kanban or
// card, the group or contact). Showing and hiding it clears the account's unread mark.
//
// The delegate (NotificationListViewControllerDelegate, the main window) is whoever connects to
// the two signals. Database work of a pick (adding the contact, reading rooms and groups) and the
// post fetch run off the GUI thread and come back to it holding the controller weakly.
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>

#include "core/chatlist/ChatListRow.h"
#include "core/database/records/MessageProtocol.h"
#include "ui/foundation/Palette.h"
#include "ui/notifications/NotificationListModel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class QLabel;
class NotificationListTableView;

class NotificationListViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr char kBackgroundColor[] = DNMR_HEX_WINDOW_BACKGROUND;
  static constexpr char kEmptyImage[] = "image_notification_light";
  static constexpr char kEmptyTopKey[] = "No New Notifications";
  static constexpr char kEmptyBottomKey[] = "Check back to see new @ mentions, feedback and much more.";
  static constexpr char kNoMomentKey[] = "Unable to find this moment.";
  static constexpr char kNoPostKey[] = "Unable to find this post.";
  static constexpr qint64 kStatusPostMissing = 800;

  explicit NotificationListViewController(QWidget* parent = nullptr);
  ~NotificationListViewController() override;

  NotificationListTableView* tableView() const { return tableView_; }
  const QList<NotificationInfoPtr>& dataSource() const { return dataSource_; }
  const std::shared_ptr<NotificationListModel>& model() const { return model_; }
  QLabel* emptyImageView() const { return emptyImageView_; }
  QLabel* emptyTopLabel() const { return emptyTopLabel_; }
  QLabel* emptyBottomLabel() const { return emptyBottomLabel_; }

  // Loads the entries; the table shows them once they arrive (on the GUI thread).
  void loadData();
  void updateEmptyView();
  void removeBellReddot();
  void didSelectNotificationInfo(const NotificationInfoPtr& info);
  void openPostDetailVC(const QString& noteId, const QString& mainReplyId, const QString& subReplyId, bool isMoment);

  // The edition's post feature (FeatureControl); tests change it.
  void setShowMomment(bool show) { showMomment_ = show; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // notificationListVCDidSelect:andTargetChat: the room (a one-to-one room or a group) and the
  // message to scroll to (may be null).
  void notificationListVCDidSelect(const chatlist::ChatListRow& room, const std::shared_ptr<MessageProtocol>& target);
  // notificationListVCDidSelectPost:targetMainReplyId:targetSubReplyId:
  void notificationListVCDidSelectPost(const QJsonObject& post, const QString& mainReplyId, const QString& subReplyId);
  // Tests: the entries of a load reached the table.
  void dataLoaded();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void customUI();
  void selectionChanged();
  void openContact(const QString& sender);
  void openGroup(qint64 groupId);
  void openPersonChat(const QString& peer, const std::shared_ptr<MessageProtocol>& message);
  void openReminder(const NotificationInfoPtr& info);
  void openKanbanCard(const NotificationInfoPtr& info);
  void openPostEntry(const NotificationInfoPtr& info, bool isMoment);
  void postFetched(const QJsonObject& reply, const std::optional<qint64>& errorCode, bool isMoment,
                   const QString& mainReplyId, const QString& subReplyId);
  void layoutEmptyView();

  std::shared_ptr<NotificationListModel> model_;
  QList<NotificationInfoPtr> dataSource_;
  NotificationListTableView* tableView_ = nullptr;
  QWidget* emptyView_ = nullptr;
  QLabel* emptyImageView_ = nullptr;
  QLabel* emptyTopLabel_ = nullptr;
  QLabel* emptyBottomLabel_ = nullptr;
  bool showMomment_ = true;
  quint64 loadGeneration_ = 0;
};
