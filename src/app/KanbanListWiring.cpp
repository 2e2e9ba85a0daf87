/*
 * Connects an account's kanban list to the code that loads, reloads and reads it. The
 * retained-message servicer gets a maker that creates the model and starts its first load; later
 * reloads look the model up again by account name or through the servicer. The chat views' dots
 * and the notification list's titles ask the signed-in account's model at each call, so no
 * registration holds a model that a change of account would make stale.
 */
#include "app/KanbanListWiring.h"

#include "core/kanban/BoardHomeModel.h"
#include "core/kanban/BoardMeModel.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/Numbers.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/notifications/NotificationListServices.h"

namespace app {

namespace {

std::shared_ptr<BoardMeModel> signedInModel() {
  return boardMeModelOf(LoginManager::instance().loginAccountName());
}

// The header's kanban dot of a one-to-one view, from the published list (no waiting).
void updateKanbanBadge(IMViewController& vc) {
  if (vc.disableBoard || !vc.headView) return;
  const QString roomId = vc.createRoomIDString();
  const std::shared_ptr<BoardMeModel> model = signedInModel();
  // Without a model the condition is false, so the dot is taken off rather than left as it was.
  vc.headView->showKanbanRedDot(model && model->haveNewActivityKanbanByRoomID(roomId));
}

}  // namespace

std::shared_ptr<BoardMeModel> boardMeModelOf(const QString& accountName) {
  const DNMRIMRetainMessageServicer::Ptr servicer = DNMRIMRetainMessageServicer::forAccount(accountName);
  return servicer ? servicer->boardMeModel() : nullptr;
}

void installKanbanList() {
  BoardMeCellItem::setDisplayServices({[](const QString& name) { return StyleUtil::getImageByName(name); },
                                       [](double seconds) { return StyleUtil::getPostTimeStringByDate(seconds); }});

  DNMRIMRetainMessageServicer::setBoardMeModelMaker([](DNMRIMRetainMessageServicer& servicer) {
    const BoardMeModel::Ptr model = BoardMeModel::create(servicer.userName());
    // Asked of the new model directly: the servicer receives it only through the return below, so
    // its boardMeModel() cannot be counted on here.
    model->getMyBoardsFromServer();
    return model;
  });
  // The registered areas are copied, changed in one member and set again; starting from a blank
  // struct would hand over empty members for the rest.
  DNMRIMRetainMessageServicer::LaterAreas areas = DNMRIMRetainMessageServicer::laterAreas();
  areas.getMyBoardsFromServer = [](DNMRIMRetainMessageServicer& servicer) {
    if (const auto model = servicer.boardMeModel()) model->getMyBoardsFromServer();
  };
  DNMRIMRetainMessageServicer::setLaterAreas(std::move(areas));
  // Kanban notices of the signed-in account: only its servicer holds a model.
  DNMRIMMessageReceiveServicer::setKanbanBoardsReload([](const QString& accountName) {
    if (const auto model = boardMeModelOf(accountName)) model->getMyBoardsFromServer();
  });
  // A favourite changed in a kanban window.
  BoardHomeModel::setBoardMeRefresh([](const QString& accountName) {
    if (const auto model = boardMeModelOf(accountName)) model->getMyBoardsFromServer();
  });

  // The earlier handler is copied into the lambda before the assignment replaces it, and runs
  // first at each update. A second installation would find this handler as the earlier one and set
  // the dot twice.
  IMViewController::hook(&imlater::Later::onBadgeUpdate) =
      [previous = IMViewController::later().onBadgeUpdate](IMViewController& vc) {
        if (previous) previous(vc);
        updateKanbanBadge(vc);
      };
  IMViewController::hook(&imlater::Later::onBadgeUpdateNotification) =
      [previous = IMViewController::later().onBadgeUpdateNotification](IMViewController& vc,
                                                                       const platform::Notification& n) {
        if (previous) previous(vc, n);
        updateKanbanBadge(vc);
      };

  // This slot returns an answer, so it is set outright, with no earlier handler kept or asked.
  GroupIMViewController::hook(&grouplater::Later::haveNewActivityKanbanByRoomID) = [](GroupIMViewController&,
                                                                                      const QString& roomId) {
    const std::shared_ptr<BoardMeModel> model = signedInModel();
    return model && model->haveNewActivityKanbanByRoomID(roomId);
  };

  notificationlist::Services list = notificationlist::services();
  // The list names a kanban by text while the model is asked by a 64-bit number, hence the
  // conversion. With no model the title is an empty string.
  list.kanbanTitle = [](const QString& kanbanId) {
    const std::shared_ptr<BoardMeModel> model = signedInModel();
    if (!model) return QString();
    return model->getKanbanTitle(platform::checkedInt64(QVariant(kanbanId)));
  };
  notificationlist::setServices(std::move(list));
}

}  // namespace app
