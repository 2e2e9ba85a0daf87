#pragma once
// The service calls of a kanban's sharing page: removing a viewer and inviting contacts as
// viewers. Invitations never grant the edit right ("editAuth" is always 0). Called on the GUI
// thread; `reloadViewer` is called there after a change the service accepted, while the model
// lives.
#include <QList>
#include <QObject>
#include <functional>

#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"

class BoardShareModel : public QObject {
  Q_OBJECT

 public:
  using ReloadViewer = std::function<void(const QList<BoardViewerDataPtr>& viewers)>;

  explicit BoardShareModel(QObject* parent = nullptr);
  ~BoardShareModel() override;

  KanbanDataPtr kanban;
  QList<BoardViewerDataPtr> viewers;
  ReloadViewer reloadViewer;

  // Removes the viewer on the service. Sends nothing without a user id, token, kanban id or the
  // viewer's contact id. A refusal changes nothing and shows nothing.
  void kickViewer(const BoardViewerDataPtr& viewer);
  // Invites the contacts (their user ids, in order) without the edit right, whatever `editAuth`.
  // Sends nothing when one of them has no user id.
  void inviteMemberWithContact(const QList<ContactPtr>& contacts, bool editAuth);
  // Sends the invitation again for one viewer, again without the edit right.
  void setViewer(const BoardViewerDataPtr& viewer, bool editable);

 private:
  void invite(const QVariantList& ids);
};
