#pragma once
// The sharing page of a kanban: its viewers (people outside the room who see it), the invite
// button and a one-item menu that removes a viewer. The kanban window is its delegate: it loads
// the viewers, opens the contact chooser and sends invitations. The page asks its delegate for
// the viewers again after a removal and on the viewer events of its kanban's live socket.
//
// Only a member of the room changes who sees the kanban: for a viewer the page lists the viewers
// and offers neither the invite button nor the remove menu. GUI thread only.
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "core/kanban/KanbanData.h"
#include "platform/NotificationCenter.h"

class BoardShareModel;
class BoardShareView;

// Both operations are optional: the defaults do nothing.
class BoardShareViewControllerDelegate {
 public:
  virtual ~BoardShareViewControllerDelegate() = default;
  // Open the contact chooser to invite viewers.
  virtual void showInviteWindow() {}
  // Load the viewers again and hand them to the page with setViewers.
  virtual void getViewMember() {}
};

class BoardShareViewController : public QWidget {
  Q_OBJECT

 public:
  explicit BoardShareViewController(QWidget* parent = nullptr);
  ~BoardShareViewController() override;

  // Held while `guard` lives (the delegate's own QObject, usually the window controller).
  void setDelegate(BoardShareViewControllerDelegate* delegate, QObject* guard);

  // The kanban shared; also the model's.
  void setKanban(const KanbanDataPtr& kanban);
  const KanbanDataPtr& kanban() const { return kanban_; }
  // The viewers, in the service's order; also the view's rows.
  void setViewers(const QList<BoardViewerDataPtr>& viewers);
  const QList<BoardViewerDataPtr>& viewers() const { return viewers_; }

  // Made on first use with the current kanban and viewers.
  BoardShareModel& model();
  BoardShareView* myView() const { return myView_; }

  // Asks the delegate for the viewers; it answers later with setViewers.
  void reload();
  // One "D_NOTIFICATION_KANBAN_WEBSOCKET" object: {"payload": {"remoteControlType", "kanbanId"}}.
  void receivedWebsocket(const QVariant& object);

  // The remote-control types of viewer changes.
  static constexpr qint64 kViewerInvitedType = 401;
  static constexpr qint64 kViewerRemovedType = 423;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  BoardShareViewControllerDelegate* delegate() const;
  // Whether the signed-in user may change who sees the kanban.
  bool canManageViewers() const;

  BoardShareViewControllerDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateGuard_;
  KanbanDataPtr kanban_;
  QList<BoardViewerDataPtr> viewers_;
  std::unique_ptr<BoardShareModel> model_;
  QPointer<BoardShareView> myView_;
  platform::NotificationCenter::ObserverToken observer_ = 0;
};
