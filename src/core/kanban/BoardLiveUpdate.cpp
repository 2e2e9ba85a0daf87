/*
 * Turns kanban events into reloads or an in-place rename through the callbacks in target_. An
 * event passes the checks of receivedWebsocket (shape, age, kanban) before its type picks the
 * reaction; a list that is not among the loaded ones generally leads to a full reload. The age
 * check depends on lastReloadTime, which handling an event does not change: kanbanLoaded raises it
 * when newer kanban information arrives. Several events can therefore be handled between two
 * layouts.
 */
#include "core/kanban/BoardLiveUpdate.h"

#include <QVariantMap>
#include <cmath>
#include <limits>

#include "core/foundation/NotificationNames.h"
#include "core/kanban/KanbanJson.h"

using kanban::json::integerOf;

namespace {

// A number of the event as a 64-bit integer; absent for a missing key, a JSON null or a value
// that is not a number.
bool present(const QVariant& value) {
  // Only presence is tested, not the type, because "cardId" may be a number or a list and is
  // passed on as it came.
  return value.isValid() && !value.isNull();
}

}  // namespace

BoardLiveUpdate::BoardLiveUpdate(Target target) : target_(std::move(target)) {}

BoardLiveUpdate::~BoardLiveUpdate() {
  // The observer's lambda holds a plain this pointer, so it must be gone before the object is.
  // Zero stands for not registered.
  if (observer_ != 0) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void BoardLiveUpdate::startObserving() {
  // A second call changes nothing; two registrations would handle each event twice, and only one
  // token could be removed.
  if (observer_ != 0) return;
  // Posted on the GUI thread: handled there, as it is posted.
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
      [this](const platform::Notification& notification) { receivedWebsocket(notification.object); });
}

bool BoardLiveUpdate::kanbanLoaded(const KanbanData& kanban) {
  // With lastReloadTime 100, a lastLogTime of 100 or none answers false and 101 answers true. With
  // no lastReloadTime every kanban is accepted, even one without a lastLogTime, which leaves
  // lastReloadTime unset.
  if (lastReloadTime && !(kanban.lastLogTime && *lastReloadTime < *kanban.lastLogTime)) return false;
  lastReloadTime = kanban.lastLogTime;
  return true;
}

BoardDataPtr BoardLiveUpdate::findBoardWithBoardId(qint64 boardId) const {
  // The kanban is fetched anew at each search, so the result belongs to what the window has loaded
  // at this moment.
  const KanbanDataPtr kanban = target_.kanban ? target_.kanban() : nullptr;
  if (!kanban) return nullptr;
  for (const BoardDataPtr& board : kanban->board)
    if (board && board->boardId == boardId) return board;
  return nullptr;
}

void BoardLiveUpdate::reloadBoardOrKanban(const BoardDataPtr& board) {
  // A null board means the list is not among the loaded ones; reloading the kanban is then the way
  // to bring it in.
  if (board) {
    if (target_.reloadBoard) target_.reloadBoard(board);
  } else if (target_.reload) {
    target_.reload();
  }
}

void BoardLiveUpdate::receivedWebsocket(const QVariant& object) {
  if (object.typeId() != QMetaType::QVariantMap) return;
  const QVariant payloadValue = object.toMap().value(QStringLiteral("payload"));
  if (payloadValue.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap payload = payloadValue.toMap();

  const std::optional<qint64> type = integerOf(payload.value(QStringLiteral("remoteControlType")));
  // A missing timestamp counts as 0 and fails the age check below, even before a first layout when
  // the limit is 0 as well.
  const qint64 timestamp = integerOf(payload.value(QStringLiteral("timestamp"))).value_or(0);
  const std::optional<qint64> kanbanId = integerOf(payload.value(QStringLiteral("kanbanId")));
  const std::optional<qint64> boardId = integerOf(payload.value(QStringLiteral("boardId")));
  const QVariant cardId = payload.value(QStringLiteral("cardId"));
  const std::optional<qint64> sourceBoardId = integerOf(payload.value(QStringLiteral("sourceBoardId")));
  const std::optional<qint64> targetBoardId = integerOf(payload.value(QStringLiteral("targetBoardId")));
  const QVariant title = payload.value(QStringLiteral("title"));

  // Only events newer than the kanban already laid out.
  if (timestamp <= lastReloadTime.value_or(0)) return;
  const KanbanDataPtr kanban = target_.kanban ? target_.kanban() : nullptr;
  // The test of kanbanId comes before the comparison, since two absent ids would compare equal.
  if (!kanban || !kanbanId || kanban->kanbanId != kanbanId || !type) return;

  switch (*type) {
    case 400:
    case 404:
    case 429:
      // Without a targetBoardId this reloads the whole kanban, unlike the group with boardId
      // below, which ignores an event that lacks its id.
      reloadBoardOrKanban(targetBoardId ? findBoardWithBoardId(*targetBoardId) : nullptr);
      break;
    case 405:
    case 407:
    case 410:
    case 414:
    case 422:
      if (target_.reload) target_.reload();
      break;
    case 408:
    case 420:
    case 425:
      if (boardId) reloadBoardOrKanban(findBoardWithBoardId(*boardId));
      break;
    case 409:
    case 413:
    case 417:
    case 421:
    case 424:
    case 428:
      if (present(cardId) && target_.reloadCardWithCardId) target_.reloadCardWithCardId(cardId);
      break;
    case 426:
    case 427: {
      if (!sourceBoardId || !targetBoardId) break;
      const BoardDataPtr source = findBoardWithBoardId(*sourceBoardId);
      const BoardDataPtr target = findBoardWithBoardId(*targetBoardId);
      // If just one of the two lists is loaded, only that one is reloaded; the full reload is for
      // when neither is.
      if (!source && !target) {
        if (target_.reload) target_.reload();
        break;
      }
      if (source && target_.reloadBoard) target_.reloadBoard(source);
      // When both ids are the same, for instance 7 and 7, the list has already been reloaded as
      // the source and is not asked for twice.
      if (target && *targetBoardId != *sourceBoardId && target_.reloadBoard) target_.reloadBoard(target);
      break;
    }
    case 1002: {
      if (!boardId) break;
      const BoardDataPtr board = findBoardWithBoardId(*boardId);
      if (!board) {
        if (target_.reload) target_.reload();
        break;
      }
      // The title is written into the loaded list itself, so no request is needed and the view is
      // only told to show it. A title that is not a string becomes a null one.
      board->title = title.typeId() == QMetaType::QString ? title.toString() : QString();
      if (target_.editBoardNameCallback) target_.editBoardNameCallback(board);
      break;
    }
    default:
      break;  // the sharing, label and card windows react to the rest by their own rules
  }
}
