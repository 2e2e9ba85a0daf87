// Removing and inviting a kanban's viewers.
#include "core/kanban/BoardShareModel.h"
#include "core/kanban/KanbanAccount.h"

#include <QPointer>
#include <QVariantList>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

// Viewers are invited without the edit right.
constexpr int kInvitedEditAuth = 0;

// A user id the service gave; a contact row without one reads as absent, and 0 names nobody.
bool knownId(const ContactPtr& contact) {
  // The order of the tests matters: the pointer and the optional must both hold something before
  // the id is read. Callers rely on this check when they dereference userId.
  return contact && contact->userId && *contact->userId > 0;
}

// A reply counts only if the request had no error and the service also answered with status 1; a
// delivered refusal is not accepted.
bool accepted(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return !error && api::replyStatus(data.json) == 1;
}

// Calls the model's reloadViewer on the GUI thread while the model lives.
void reloadLater(const QPointer<BoardShareModel>& model) {
  // The viewers are read when the task runs, so the callback gets the list as it stands then, not
  // as it was when the reply came. A model deleted meanwhile, or one without a callback, is
  // skipped.
  platform::DispatchQueue::main()->async([model] {
    if (model && model->reloadViewer) model->reloadViewer(model->viewers);
  });
}

}  // namespace

BoardShareModel::BoardShareModel(QObject* parent) : QObject(parent) {}

BoardShareModel::~BoardShareModel() = default;

void BoardShareModel::kickViewer(const BoardViewerDataPtr& viewer) {
  QVariantList ids;
  if (viewer && knownId(viewer->contact)) ids.append(*viewer->contact->userId);
  // Before "::" the name kanban means the namespace; on its own, as in the check below, it is the
  // model's kanban pointer.
  const kanban::SignedInAccount a = kanban::signedInAccount();
  // The empty list stands for a null viewer, a viewer without a contact and a contact without a
  // usable id, so one test stops all three before anything is sent.
  if (!a.complete() || !kanban || !kanban->kanbanId || ids.isEmpty()) return;
  api::BoardCalls::instance().board_kickKanbanViewersWithUserID(
      a.userId, a.userName, a.token, kanban->kanbanId, ids,
      [model = QPointer<BoardShareModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                                const std::optional<platform::Error>& error) {
        if (accepted(data, error)) reloadLater(model);
      });
}

void BoardShareModel::inviteMemberWithContact(const QList<ContactPtr>& contacts, bool editAuth) {
  Q_UNUSED(editAuth);
  QVariantList ids;
  for (const ContactPtr& contact : contacts) {
    // A null entry is merely skipped, unlike a contact without an id. With contacts 7, null, 9 the
    // ids 7 and 9 are invited; if the middle one is a contact lacking an id, nothing is sent.
    if (!contact) continue;
    // One chosen contact without an id refuses the whole invitation, as the kanban window does.
    if (!knownId(contact)) return;
    ids.append(*contact->userId);
  }
  invite(ids);
}

void BoardShareModel::setViewer(const BoardViewerDataPtr& viewer, bool editable) {
  Q_UNUSED(editable);
  QVariantList ids;
  if (viewer && knownId(viewer->contact)) ids.append(*viewer->contact->userId);
  invite(ids);
}

// The common end of inviteMemberWithContact and setViewer. Ids must already have passed knownId,
// as only an empty list is refused here.
void BoardShareModel::invite(const QVariantList& ids) {
  const kanban::SignedInAccount a = kanban::signedInAccount();
  if (!a.complete() || !kanban || !kanban->kanbanId || ids.isEmpty()) return;
  api::BoardCalls::instance().board_inviteKanbanViewersWithUserID(
      a.userId, a.userName, a.token, kanban->kanbanId, ids, kInvitedEditAuth,
      [model = QPointer<BoardShareModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                                const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        // Logged before the outcome is tested, so refused invitations leave their status and
        // message in the log too.
        DLogDebug("state:%@, message:%@", reply.value(QStringLiteral("status")).toVariant().toString(),
                  reply.value(QStringLiteral("message")).toString());
        // The guarded pointer is only handed on here and is first tested on the GUI thread, so the
        // model may be deleted while the request runs.
        if (accepted(data, error)) reloadLater(model);
      });
}
