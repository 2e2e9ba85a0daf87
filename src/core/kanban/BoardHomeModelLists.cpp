// The kanban window model's list and card operations: rename, create, delete and move lists; move,
// archive and create cards; move, archive and sort a list's cards; favourites.
#include <QVariantMap>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardHomeModel.h"
#include "platform/NotificationCenter.h"

namespace {

// Keeps one entry per card, absent positions included, because positionForMove addresses the
// entries by index; skipping a card would shift every later place.
QList<std::optional<double>> cardPositions(const BoardData& board) {
  QList<std::optional<double>> positions;
  for (const CardDataPtr& card : board.cards) positions.append(card->position);
  return positions;
}

// The index of the card with the same id in the list, or -1.
qsizetype indexOfCard(const BoardData& board, const CardData& card) {
  // Compares with isEqual and not by pointer, since a page read again may bring another object for
  // the same card.
  for (qsizetype i = 0; i < board.cards.size(); ++i) {
    if (board.cards.at(i)->isEqual(card)) return i;
  }
  return -1;
}

// Takes out every matching card and does nothing when there is none, so callers need not look
// first.
void removeCard(BoardData& board, const CardData& card) {
  board.cards.removeIf([&](const CardDataPtr& held) { return held->isEqual(card); });
}

}  // namespace

// ---------------------------------------------------------------- Lists

void BoardHomeModel::changeBoardName(const BoardDataPtr& board, const QString& newName, Completion completion) {
  // An unchanged title sends nothing and does not call the completion.
  if (!board || !kanban_ || board->title == newName) return;
  const Account a = account();
  api::BoardCalls::instance().board_changeBoardNameWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, board->boardId, newName,
      [model = QPointer<BoardHomeModel>(this), board, newName, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [board, newName, completion, outcome](BoardHomeModel&) {
          // The title changes only once the service took it, so a refusal needs no undoing. A text
          // is passed either way; success is told by the flag, not by an empty message.
          if (outcome.ok()) board->title = newName;
          if (completion) completion(outcome.ok(), failureText(outcome));
        });
      });
}

// Creates a list in the service and then loads the whole kanban again, so the new list arrives
// with the id and position the service gave it. An empty title is not sent.
void BoardHomeModel::createBoardWithTitle(const QString& title) {
  const Account a = account();
  if (title.isEmpty() || !a.userId.isValid() || a.token.isNull() || !kanban_ || !kanban_->kanbanId) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_createBoardWithUserID(
      a.userId, a.userName, kanban_->kanbanId, a.token, std::nullopt, title,
      [model = QPointer<BoardHomeModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [outcome](BoardHomeModel& m) {
          m.notifyDataLoading(false);
          if (!outcome.ok()) {
            m.report(outcome);
            return;
          }
          // Sent before the reload is asked: the event means the service took the list, not that
          // kanban() holds it yet.
          m.send(BoardHomeModelEventType::BoardCreated);
          m.getKanbanInfoWithRoomId(m.roomId);
        });
      });
}

// Removes nothing from the model by itself: on success the room's kanban is loaded again, on a
// refusal the list simply stays. A list without an id cannot be named to the service and is
// ignored.
void BoardHomeModel::deleteBoard(const BoardDataPtr& board) {
  const Account a = account();
  if (!board || !board->boardId || !a.userId.isValid() || a.token.isNull() || !kanban_ || !kanban_->kanbanId) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_deleteBoardWithUserID(
      a.userId, a.userName, kanban_->kanbanId, a.token, board->boardId,
      [model = QPointer<BoardHomeModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [outcome](BoardHomeModel& m) {
          m.notifyDataLoading(false);
          if (!outcome.ok()) {
            m.report(outcome);
            return;
          }
          // The model's lists follow the service's, not a change of its own.
          m.getKanbanInfoWithRoomId(m.roomId);
        });
      });
}

void BoardHomeModel::changeBoardPosition(const BoardDataPtr& board, qint64 toIndex) {
  // Refuses a list the present kanban does not hold, such as one from before a reload. The lines
  // below use kanban_ without a further check and rely on this one.
  if (!holdsBoard(board)) return;
  QList<std::optional<double>> positions;
  // The list being moved is still among the positions, as positionForMove expects; leaving it out
  // would shift the places that toIndex counts.
  for (const BoardDataPtr& held : kanban_->board) positions.append(held->position);
  const double position = positionForMove(positions, toIndex, false);
  const Account a = account();
  api::BoardCalls::instance().board_changeBoardPositionWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, board->boardId, position,
      [model = QPointer<BoardHomeModel>(this), board, toIndex](const api::ReplyData& data, const api::HttpResponse&,
                                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [board, toIndex, outcome](BoardHomeModel& m) {
          // The view moves the list only once the service took the move: a refusal shows nothing
          // moved, and says so.
          if (!outcome.ok()) {
            m.report(outcome);
            return;
          }
          // The index is passed on as the caller gave it, counted with the list still in its old
          // place.
          m.send(BoardHomeModelEventType::BoardMoved, BoardHomeBoardMove{m.kanban_, board, toIndex});
        });
      });
}

// ---------------------------------------------------------------- Cards

void BoardHomeModel::changeCardPosition(const CardDataPtr& card, const BoardDataPtr& fromBoard,
                                        const BoardDataPtr& toBoard, qint64 toIndex) {
  // The lists are checked before fromBoard is dereferenced, so the order of these tests matters.
  // The card must still be in the source list: one that a reload dropped is not moved.
  if (!card || !holdsBoard(fromBoard) || !holdsBoard(toBoard) || indexOfCard(*fromBoard, *card) < 0) return;
  const double position = positionForMove(cardPositions(*toBoard), toIndex, true);
  // The view shows the move at once; the model's lists change once the service took it.
  send(BoardHomeModelEventType::CardMovingBetween, fromBoard, toBoard);
  // Sent after CardMovingBetween, so the window knows the two lists involved before it gets the
  // target index. Both events precede the request, and a refusal has to take them back below.
  send(BoardHomeModelEventType::CardMoved, BoardHomeCardMove{fromBoard, toBoard, toIndex});
  const Account a = account();
  api::BoardCalls::instance().board_changeCardPositionWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, toBoard->boardId, card->cardId, position,
      [model = QPointer<BoardHomeModel>(this), card, fromBoard, toBoard, toIndex, position](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [card, fromBoard, toBoard, toIndex, position, outcome](BoardHomeModel& m) {
          // A reload in between replaced the lists, and showed the service's order.
          if (!m.holdsBoard(fromBoard) || !m.holdsBoard(toBoard)) return;
          // The position worked out before the request is applied, not a new one, so that the
          // model holds the value the service was sent.
          if (outcome.ok()) {
            m.applyCardMove(card, fromBoard, toBoard, toIndex, position);
            return;
          }
          // Refused: both lists show again what the model holds, which the move never changed.
          m.send(BoardHomeModelEventType::BoardCardsChanged, fromBoard);
          // A move inside one list would otherwise announce the same list twice.
          if (toBoard != fromBoard) m.send(BoardHomeModelEventType::BoardCardsChanged, toBoard);
          // A status counts only when there was no transport error. This one concerns the state of
          // the target list, so what the model holds of it is read again; the source list is left
          // as it is.
          if (!outcome.error && outcome.status == kCardMoveRefusedStatus) m.repageBoard(toBoard);
          m.report(outcome);
        });
      });
}

// Runs only after the service took the move and while both lists are still the model's own. It
// updates the card, then either reads the lists again or moves the card between them in memory;
// from and to may be the same list.
void BoardHomeModel::applyCardMove(const CardDataPtr& card, const BoardDataPtr& from, const BoardDataPtr& to,
                                   qint64 toIndex, double position) {
  // With no cards in the source list, for instance dropped by a reload during the call, there is
  // nothing to carry over and the card is left unchanged.
  if (from->cards.isEmpty()) return;
  // Taken before the removal below, since the correction for a downward move needs the old place.
  // It is -1 when the card has left the list meanwhile.
  const qsizetype original = indexOfCard(*from, *card);
  card->position = position;
  card->boardId = to->boardId;
  // A page in flight (a reload for someone's change) would land on the moved lists out of order:
  // both are read again instead, after the service took the move.
  if (from->isLoading || to->isLoading) {
    // reloadBoard waits for the page in flight and then starts over, so the old page cannot bring
    // back the former order. For a move inside one list a single reload is enough.
    reloadBoard(from);
    if (to != from) reloadBoard(to);
    return;
  }
  removeCard(*from, *card);
  // A page that arrived in between may hold it already: a list holds a card once.
  removeCard(*to, *card);
  // -1 asks for the end. The card is appended at once so that it stays visible, and the list is
  // paged again because its loaded cards may not reach its real end.
  if (toIndex == -1) {
    to->cards.append(card);
    repageBoard(to);
    return;
  }
  // Moving down inside its list, the card goes before the one that was at the index, as the view
  // shows it.
  qint64 at = toIndex;
  // The removal has shifted the later cards by one. In A B C D, moving A to 2 gives place 1 in B C
  // D, hence B A C D: A stands before C, which was at 2. Moving D up to 1 needs no correction and
  // gives A D B C.
  if (from == to && original >= 0 && original < toIndex) --at;
  // Past the last card (of another list, or of a list not paged to its end) it stays at the end.
  if (at >= 0 && at < to->cards.size())
    to->cards.insert(at, card);
  else
    to->cards.append(card);
}

// Moves the cards in the service only, and then reads both lists again rather than shifting cards
// in memory: the model may hold just some pages of the source list. Both lists and the kanban need
// their ids.
void BoardHomeModel::moveAllBoardCard(const BoardDataPtr& source, const BoardDataPtr& target) {
  const Account a = account();
  if (!source || !target || !source->boardId || !target->boardId || !kanban_ || !kanban_->kanbanId ||
      !a.userId.isValid() || a.token.isNull())
    return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_moveAllCardsWithUserID(
      a.userId, a.userName, a.token, *kanban_->kanbanId, *source->boardId, *target->boardId,
      [model = QPointer<BoardHomeModel>(this), source, target](const api::ReplyData& data, const api::HttpResponse&,
                                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [source, target, outcome](BoardHomeModel& m) {
          if (outcome.ok()) {
            // One list lost cards and the other gained them, so neither counts as fully paged any
            // more; each is marked so before it is read from its start.
            source->loadFinish = false;
            m.reloadBoard(source);
            target->loadFinish = false;
            m.reloadBoard(target);
          } else {
            m.report(outcome);
          }
          // Ends the loading of the move itself; it does not wait for the pages just asked.
          m.notifyDataLoading(false);
        });
      });
}

// Archives all cards of a list in one call. Unlike the other list operations, it reads the list
// again even after a refusal; only a transport error leaves it alone.
void BoardHomeModel::doBoardArchiveAllCardsWithBoardId(const BoardDataPtr& board) {
  const Account a = account();
  if (!board || !board->boardId || !kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_archiveAllCardWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, *board->boardId,
      [model = QPointer<BoardHomeModel>(this), board](const api::ReplyData& data, const api::HttpResponse&,
                                                      const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [board, outcome](BoardHomeModel& m) {
          m.notifyDataLoading(false);
          // Without a reply there is no sign that the service changed anything, so the cards shown
          // are kept and only the error is told.
          if (outcome.error) {
            m.showError(failureText(outcome));
            return;
          }
          // Some cards may be archived even when the service refused: the list is read again.
          m.reloadBoard(board);
          // The reload has been asked by now, so a partly carried out archive shows its true
          // remainder along with the message.
          if (!outcome.ok()) m.showError(failureText(outcome));
        });
      });
}

// The service does the sorting and nothing is ordered here, since the model may hold only part of
// the list. Without a sort key nothing is sent.
void BoardHomeModel::sortCardsInboardWithBoardId(const BoardDataPtr& board, std::optional<int> sortBy) {
  const Account a = account();
  if (!board || !board->boardId || !sortBy || !kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull())
    return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_sortCardInBoardWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, board->boardId, sortBy,
      [model = QPointer<BoardHomeModel>(this), board](const api::ReplyData& data, const api::HttpResponse&,
                                                      const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [board, outcome](BoardHomeModel& m) {
          if (outcome.ok()) {
            // The order comes with the service's pages.
            board->loadFinish = false;
            m.reloadBoard(board);
          } else {
            m.report(outcome);
          }
          m.notifyDataLoading(false);
        });
      });
}

// Archives one card. It stays in its list until the service has agreed, so a refusal only has to
// show a message.
void BoardHomeModel::doArchiveCard(const CardDataPtr& card) {
  const Account a = account();
  if (!card || !card->cardId || !kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_archiveCardViewersWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, card->cardId,
      [model = QPointer<BoardHomeModel>(this), card](const api::ReplyData& data, const api::HttpResponse&,
                                                     const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [card, outcome](BoardHomeModel& m) {
          m.notifyDataLoading(false);
          if (!outcome.ok()) {
            m.showError(failureText(outcome));
            return;
          }
          if (!m.kanban_) return;
          // The list is looked up when the reply comes, through the card's boardId. A move
          // finished meanwhile has changed that id, and a reload has replaced the lists, so a list
          // remembered from the start could be the wrong one.
          for (const BoardDataPtr& board : m.kanban_->board) {
            if (board->boardId != card->boardId) continue;
            removeCard(*board, *card);
            m.send(BoardHomeModelEventType::BoardCardsChanged, board);
            // Posted only when the card's list was found, with the kanban's id as its value, or 0
            // if it has none, so that observers can tell which kanban it concerns.
            platform::NotificationCenter::defaultCenter().post(foundation::kUpdateArchivedCardsNotification,
                                                               QVariant::fromValue(m.kanban_->kanbanId.value_or(0)));
            return;
          }
        });
      });
}

// Creates a card from just a title. The checks come before the loading state and
// creatingCard(true), so a refused call leaves neither of them switched on.
void BoardHomeModel::createCardToServer(const QString& title, const BoardDataPtr& board) {
  const Account a = account();
  if (!board || !board->boardId || !kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  notifyDataLoading(true);
  // The delegate is held weakly by the model; the lock keeps it alive for the length of this call.
  if (const std::shared_ptr<BoardHomeModelDelegate> target = delegate.lock()) target->creatingCard(true);
  api::BoardCalls::CardCreateFields fields;
  fields.userId = a.userId;
  fields.userName = a.userName;
  fields.token = a.token;
  fields.kanbanId = *kanban_->kanbanId;
  fields.boardId = *board->boardId;
  fields.title = title;
  fields.checklist = QStringList();
  api::BoardCalls::instance().board_createCardWithUserID(
      fields, [model = QPointer<BoardHomeModel>(this), board](const api::ReplyData& data, const api::HttpResponse&,
                                                              const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [board, outcome](BoardHomeModel& m) {
          if (outcome.ok()) {
            // The new card is not built here from its title: the list is marked as not fully paged
            // and asked for cards again, so the card arrives as the service made it.
            board->loadFinish = false;
            m.getCardInfoWithBoard(board);
            m.send(BoardHomeModelEventType::QuickCardCreated);
          } else {
            m.report(outcome);
          }
          m.notifyDataLoading(false);
          // Locked anew, as the delegate may have gone or changed during the call. This follows
          // success and failure alike and closes the creatingCard(true) from above.
          if (const std::shared_ptr<BoardHomeModelDelegate> target = m.delegate.lock()) target->creatingCard(false);
        });
      });
}

// ---------------------------------------------------------------- Favourites

void BoardHomeModel::addKanbanToFavorite() {
  changeFavorite(true);
}

void BoardHomeModel::deleteKanbanFromFavorite() {
  changeFavorite(false);
}

// Both directions share the checks and the reply handling and differ only in the call made at the
// end. The wanted state is passed along instead of being toggled, so the result does not depend on
// what the kanban held before.
void BoardHomeModel::changeFavorite(bool add) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  notifyDataLoading(true);
  auto completion = [model = QPointer<BoardHomeModel>(this), add](const api::ReplyData& data, const api::HttpResponse&,
                                                                  const std::optional<platform::Error>& error) {
    const Outcome outcome = outcomeOf(data, error);
    later(model, [add, outcome](BoardHomeModel& m) {
      if (outcome.ok()) {
        // Counted only for changes the service took, and before anything is announced, so a kanban
        // asked for earlier can be recognised as older than this change.
        ++m.favouriteChanges_;
        if (m.kanban_) m.kanban_->favorite = add;
        // Names the room and carries the new state as 1 or 0, so observers can update their own
        // entry without asking the model.
        const QVariantMap change{{kFavoriteRoomIdKey, m.roomId}, {kFavoriteIsFavoriteKey, add ? 1 : 0}};
        platform::NotificationCenter::defaultCenter().post(foundation::kCardFavouriteChangeNotification, change);
        // Comes last, when the service and the loaded kanban already agree on the new state; the
        // my-kanbans list is then asked to reload.
        m.getBoardMeData();
      } else {
        m.report(outcome);
      }
      m.notifyDataLoading(false);
    });
  };
  if (add) {
    // The id is dereferenced without a test because the check at the top has already ruled out an
    // absent one.
    api::BoardCalls::instance().board_addKanbanToFavoriteWithUserID(a.userId, a.userName, a.token, *kanban_->kanbanId,
                                                                    completion);
  } else {
    api::BoardCalls::instance().board_deleteKanbanFromFavoriteWithUserID(a.userId, a.userName, a.token,
                                                                         *kanban_->kanbanId, completion);
  }
}
