// BoardCardArchiveModel: deleting one card, all of them or the selection, and unarchiving the
// selection into a list. Outcomes are applied on the GUI thread.
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/Log.h"
#include "core/kanban/BoardCardArchiveModel.h"

namespace {

const QString kStatusKey = QStringLiteral("status");
constexpr qint64 kStatusSuccess = 1;

}  // namespace

// Works without the loading indicator. A failure is only logged: the list stays as it is and
// deleteCardFinish_ is not called.
void BoardCardArchiveModel::deleteCardWithCard(const CardDataPtr& card) {
  const std::optional<Credentials> account = credentials();
  if (!card || !card->cardId || !kanban_ || !kanban_->kanbanId || !account) return;
  std::weak_ptr<BoardCardArchiveModel> weak = weak_from_this();
  api::BoardCalls::instance().board_deleteCardWithUserID(
      QVariant(account->userId), account->userName, account->token, kanban_->kanbanId, card->cardId,
      [weak, card](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || api::replyStatus(data.json) != kStatusSuccess) {
          DLogInfo("deleteCardWithCard: the card was not deleted");
          return;
        }
        // The reply may arrive off the GUI thread, while the list is changed only on it. The card
        // is captured too, which keeps its record alive until the callback has received it.
        platform::DispatchQueue::main()->async([weak, card] {
          const auto self = weak.lock();
          if (!self) return;
          // The paging key stays: with cards at 50, 40 and 30, deleting the last leaves the key at
          // 30, so the next page still continues after 30. The list is not published again;
          // deleteCardFinish_ is the only signal.
          if (self->arrCards_)
            self->arrCards_->removeIf([&card](const CardDataPtr& c) { return c && c->isEqual(*card); });
          if (self->deleteCardFinish_) {
            const CardBlock block = self->deleteCardFinish_;
            block(card);
          }
        });
      });
}

void BoardCardArchiveModel::deleteAllArchiveCards() {
  const std::optional<Credentials> account = credentials();
  // The call would send nothing and never answer: no progress indicator that never ends.
  if (!kanban_ || !kanban_->kanbanId || !account) return;
  // Set after the checks, so that each true is matched by the false in the reply handler.
  notifyDataLoading(true);
  std::weak_ptr<BoardCardArchiveModel> weak = weak_from_this();
  api::BoardCalls::instance().board_deleteAllArchiveCardsWithUserID(
      QVariant(account->userId), account->userName, account->token, *kanban_->kanbanId,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The reply and the error are captured by value, because the references passed in need not
        // outlive the reply handler.
        platform::DispatchQueue::main()->async([weak, data, error] {
          const auto self = weak.lock();
          if (!self) return;
          // Ends the loading state before the outcome is examined, so success and both kinds of
          // failure are covered by this one call.
          self->notifyDataLoading(false);
          if (error) {
            self->showErrorWithErrorObject(*error);
          } else if (api::replyStatus(data.json) != kStatusSuccess) {
            // The service's own status value serves as the error object; a reply without one
            // yields an invalid QVariant.
            self->showErrorWithErrorObject(data.object().value(kStatusKey).toVariant());
          } else {
            self->arrCards_ = CardList();
            if (self->deleteAllCardFinish_) {
              const DoneBlock block = self->deleteAllCardFinish_;
              block();
            }
          }
        });
      });
}

void BoardCardArchiveModel::unarchiveSelectedCard(const BoardDataPtr& board) {
  // The ids are taken when the request is sent; changing the selection afterwards does not alter
  // what the service is asked to move.
  const QVariantList ids = selectedIds();
  // A selection whose cards all lack ids counts as empty here, and nothing is sent.
  if (!board || !board->boardId || ids.isEmpty()) return;
  const std::optional<Credentials> account = credentials();
  if (!kanban_ || !kanban_->kanbanId || !account) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_unArchiveCardsWithUserID(QVariant(account->userId), account->userName,
                                                             account->token, kanban_->kanbanId, ids, board->boardId,
                                                             groupCompletion());
}

// Follows the same path as unarchiving, but needs no target list; both end in groupCompletion().
void BoardCardArchiveModel::deleteSelectedCard() {
  const QVariantList ids = selectedIds();
  if (ids.isEmpty()) return;
  const std::optional<Credentials> account = credentials();
  if (!kanban_ || !kanban_->kanbanId || !account) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_deleteMultiCardsWithUserID(
      QVariant(account->userId), account->userName, account->token, *kanban_->kanbanId, ids, groupCompletion());
}

// Shared by both group operations, whose callers must have switched the loading state on. On
// failure the selection and the list are kept, so the user can try again.
api::DataCompletion BoardCardArchiveModel::groupCompletion() {
  std::weak_ptr<BoardCardArchiveModel> weak = weak_from_this();
  return [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
    platform::DispatchQueue::main()->async([weak, data, error] {
      const auto self = weak.lock();
      if (!self) return;
      self->notifyDataLoading(false);
      if (error) {
        self->showErrorWithErrorObject(*error);
        return;
      }
      if (api::replyStatus(data.json) != kStatusSuccess) {
        self->showErrorWithErrorObject(data.object().value(kStatusKey).toVariant());
        return;
      }
      // The selection goes first, and selectedCardUpdate_ reports it empty. The list is then
      // emptied because merging a fresh page would not remove the cards that were just deleted or
      // unarchived.
      self->clearAllSelectedCard();
      self->clearAllArchiveCards();
      // If a list request is in flight this only queues the first page, and the older reply is
      // dropped when it arrives. multiCardsUpdate_ below does not wait for the new page; the cards
      // come later through archiveCardReceive_.
      self->getBaseArchiveCards();
      if (self->multiCardsUpdate_) {
        const DoneBlock block = self->multiCardsUpdate_;
        block();
      }
    });
  };
}
