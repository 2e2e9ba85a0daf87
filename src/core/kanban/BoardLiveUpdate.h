#pragma once
// How an open kanban window follows the service's kanban events ("D_NOTIFICATION_KANBAN_WEBSOCKET"):
// events not newer than the kanban last laid out are dropped, events for another kanban change
// nothing, and each event type reloads a list, a card or the whole kanban, or renames a list in
// place. The window supplies the loaded kanban and the reloads; everything runs on the GUI thread,
// where the notification is posted.
#include <QVariant>
#include <functional>
#include <optional>

#include "core/kanban/KanbanData.h"
#include "platform/NotificationCenter.h"

class BoardLiveUpdate {
 public:
  // What the window model and view do for a reaction. Unset callbacks are skipped.
  struct Target {
    std::function<KanbanDataPtr()> kanban;                 // the loaded kanban, or null
    std::function<void(const BoardDataPtr&)> reloadBoard;  // the model's reloadBoard
    // The model's reloadCardWithCardId with the event's "cardId" as given (a number or a list).
    std::function<void(const QVariant&)> reloadCardWithCardId;
    std::function<void()> reload;                                    // the controller's full reload
    std::function<void(const BoardDataPtr&)> editBoardNameCallback;  // the view shows a new list title
  };

  explicit BoardLiveUpdate(Target target);
  ~BoardLiveUpdate();
  BoardLiveUpdate(const BoardLiveUpdate&) = delete;
  BoardLiveUpdate& operator=(const BoardLiveUpdate&) = delete;

  // Registers for the kanban events for the rest of this object's life (the window keeps it while
  // its view exists, closed or not).
  void startObserving();

  // Handles one notification's object: {"payload": {...}}.
  void receivedWebsocket(const QVariant& object);

  // The kanban information arrived: answers whether it is to be laid out (no kanban laid out yet,
  // or its lastLogTime is newer) and then raises lastReloadTime to its lastLogTime.
  bool kanbanLoaded(const KanbanData& kanban);

  // The first loaded list with that id, or null.
  BoardDataPtr findBoardWithBoardId(qint64 boardId) const;

  // The lastLogTime of the kanban last laid out; none before the first and after the search is
  // closed or a filter is applied (the window clears it then).
  std::optional<qint64> lastReloadTime;

 private:
  void reloadBoardOrKanban(const BoardDataPtr& board);

  Target target_;
  platform::NotificationCenter::ObserverToken observer_ = 0;
};
