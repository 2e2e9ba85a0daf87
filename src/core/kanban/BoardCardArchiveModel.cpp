// BoardCardArchiveModel: making, the list pages, the merge, the search and the selection.
#include "core/kanban/BoardCardArchiveModel.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"

namespace {

const QString kDataKey = QStringLiteral("data");
constexpr qint64 kStatusSuccess = 1;

}  // namespace

// Shared ownership is required: the request methods call weak_from_this(), so that a late reply
// finds either a live model or nothing.
BoardCardArchiveModel::Ptr BoardCardArchiveModel::create() {
  auto* model = new BoardCardArchiveModel();
  // A QObject can only be pushed to another thread from the one it lives on, so the move happens
  // here, right after construction on the caller's thread.
  if (QCoreApplication* app = QCoreApplication::instance(); app && model->thread() != app->thread())
    model->moveToThread(app->thread());
  return Ptr(model, [](BoardCardArchiveModel* m) {
    // The last reference may be dropped on a background thread, because replies lock the model
    // there. deleteLater() then hands the deletion to the model's own event loop; without an
    // application there is no such loop to rely on, so the model is deleted at once.
    if (QThread::currentThread() == m->thread() || !QCoreApplication::instance())
      delete m;
    else
      m->deleteLater();
  });
}

BoardCardArchiveModel::BoardCardArchiveModel()
    : queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

BoardCardArchiveModel::~BoardCardArchiveModel() = default;

std::optional<BoardCardArchiveModel::Credentials> BoardCardArchiveModel::credentials() {
  LoginManager& login = LoginManager::instance();
  Credentials account{login.user_id(), login.loginAccountName(), login.token()};
  if (account.userId <= 0 || account.token.isEmpty()) return std::nullopt;
  return account;
}

// ---------------------------------------------------------------- The list

void BoardCardArchiveModel::getBaseArchiveCards() {
  // A change made meanwhile (a card unarchived, the search ended) may not be in the page on its
  // way: the first page is asked again once it is in.
  if (loadingActivityData_) {
    // A flag and not a counter: several calls during one request lead to a single new fetch.
    firstPageAgain_ = true;
    return;
  }
  if (!arrCards_) arrCards_ = CardList();
  requestPage(std::nullopt);
}

void BoardCardArchiveModel::loadMoreArchiveCards() {
  // haveMoreData_ starts false, so this does nothing until a full page has arrived.
  if (!haveMoreData_ || loadingActivityData_) return;
  if (!arrCards_) arrCards_ = CardList();
  requestPage(archiveTime_);
}

// Sends one page request; no archive time means the first page. The reply is checked where it
// arrives, its cards are built on queue_, and applyPage() merges them on the GUI thread. The
// kanban id travels along so that applyPage() can tell whether the window still shows the same
// kanban.
void BoardCardArchiveModel::requestPage(std::optional<qint64> archiveTime) {
  const std::optional<Credentials> account = credentials();
  const std::optional<qint64> kanbanId = kanban_ ? kanban_->kanbanId : std::nullopt;
  // Leaves before the loading flag is set: with no request sent, no reply would ever clear it.
  if (!account || !kanbanId) return;
  loadingActivityData_ = true;
  std::weak_ptr<BoardCardArchiveModel> weak = weak_from_this();
  api::BoardCalls::instance().board_getKanbanArchiveCardsWithUserID(
      QVariant(account->userId), account->userName, account->token, kanbanId, archiveTime,
      searchTitle_.isEmpty() ? QString() : searchTitle_,
      [weak, kanbanId](const api::ReplyData& data, const api::HttpResponse&,
                       const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        const QJsonValue list = data.object().value(kDataKey);
        if (error || api::replyStatus(data.json) != kStatusSuccess || !list.isArray()) {
          DLogInfo("getArchiveCards: no page was given; the list stays");
          // The flag belongs to the GUI thread, so it is cleared there. A first page queued
          // meanwhile is still asked for after a failure.
          platform::DispatchQueue::main()->async([weak] {
            if (const auto model = weak.lock()) {
              model->loadingActivityData_ = false;
              model->askFirstPageIfQueued();
            }
          });
          return;
        }
        // The records wait on the database for their assignees: built here, merged on the GUI thread.
        self->queue_->async([weak, kanbanId, array = list.toArray()] {
          if (!weak.lock()) return;
          CardList cards = buildCards(array);
          platform::DispatchQueue::main()->async([weak, kanbanId, cards = std::move(cards)] {
            if (const auto model = weak.lock()) model->applyPage(kanbanId, cards);
          });
        });
      });
}

bool BoardCardArchiveModel::askFirstPageIfQueued() {
  if (!firstPageAgain_) return false;
  // Reset before asking, or the next page to arrive would be dropped and asked for again, without
  // end. The caller must already have cleared loadingActivityData_, else getBaseArchiveCards()
  // would only queue itself once more.
  firstPageAgain_ = false;
  // The merge adds and replaces but never removes, so cards that have left the archive disappear
  // only if the list is emptied first.
  clearAllArchiveCards();
  getBaseArchiveCards();
  return true;
}

BoardCardArchiveModel::CardList BoardCardArchiveModel::buildCards(const QJsonArray& data) {
  CardList cards;
  for (const QJsonValue& value : data) {
    if (!value.isObject()) continue;
    if (CardDataPtr card = CardData::initWithData(value.toObject())) cards << card;
  }
  return cards;
}

void BoardCardArchiveModel::applyPage(std::optional<qint64> kanbanId, const CardList& cards) {
  // Cleared ahead of the check below, which can start the next request.
  loadingActivityData_ = false;
  if (askFirstPageIfQueued()) return;
  // A page of the kanban shown before the window was bound to another one is not merged.
  if (!kanban_ || kanban_->kanbanId != kanbanId) return;
  // Counts the cards of this page before the merge, including those that only replace a listed
  // one: 200 cards mean an older page may follow, 199 end the paging.
  haveMoreData_ = cards.size() >= kPageSize;
  handleCards(cards);
}

// Example: the list holds cards archived at 50 and 40, and a page brings the 40 card again plus
// one at 30. The 40 card is replaced, the other appended, and the list becomes 50, 40, 30 with 30
// as the next paging key.
void BoardCardArchiveModel::handleCards(const CardList& cards) {
  CardList merged = arrCards_.value_or(CardList());
  CardList added;
  for (const CardDataPtr& card : cards) {
    if (!card) continue;
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&card](const CardDataPtr& held) { return held && held->isEqual(*card); });
    if (same != merged.end())
      *same = card;
    else
      added << card;
  }
  merged << added;
  // A card without an archive time sorts as 0, behind those with a positive time. The stable sort
  // keeps cards with equal times in their previous order.
  std::stable_sort(merged.begin(), merged.end(), [](const CardDataPtr& a, const CardDataPtr& b) {
    return a->archiveTime.value_or(0) > b->archiveTime.value_or(0);
  });
  archiveTime_ = merged.isEmpty() ? std::nullopt : merged.last()->archiveTime;
  arrCards_ = merged;
  if (archiveCardReceive_) {
    // Called through a copy, so the callback may replace or clear archiveCardReceive_ while it
    // runs.
    const CardsBlock block = archiveCardReceive_;
    block(merged);
  }
}

void BoardCardArchiveModel::clearAllArchiveCards() {
  // Empty, not absent: an absent list means that nothing was ever fetched.
  arrCards_ = CardList();
  archiveTime_.reset();
}

// Fetches nothing and leaves the search text alone; results come from setSearchTitle() followed by
// getBaseArchiveCards().
void BoardCardArchiveModel::startSearch() {
  clearAllArchiveCards();
}

void BoardCardArchiveModel::endSearch() {
  // Must precede the fetch, since requestPage() reads the text when it sends.
  searchTitle_ = QString();
  clearAllArchiveCards();
  getBaseArchiveCards();
}

// ---------------------------------------------------------------- The selection

void BoardCardArchiveModel::addSelectedCardData(const CardDataPtr& card) {
  if (!card) return;
  // Compared with isEqual() and not by pointer, because each reply builds new records for the same
  // cards.
  const bool held = std::any_of(selectedCard_.cbegin(), selectedCard_.cend(),
                                [&card](const CardDataPtr& c) { return c && c->isEqual(*card); });
  if (held) return;
  selectedCard_ << card;
  if (selectedCardUpdate_) selectedCardUpdate_(selectedCard_);
}

void BoardCardArchiveModel::removeSelectedCardData(const CardDataPtr& card) {
  if (!card) return;
  const auto removed = selectedCard_.removeIf([&card](const CardDataPtr& c) { return c && c->isEqual(*card); });
  if (removed > 0 && selectedCardUpdate_) selectedCardUpdate_(selectedCard_);
}

void BoardCardArchiveModel::clearAllSelectedCard() {
  selectedCard_.clear();
  // Called even when the selection was already empty, unlike adding and removing, which report
  // only real changes.
  if (selectedCardUpdate_) selectedCardUpdate_(selectedCard_);
}

QVariantList BoardCardArchiveModel::selectedIds() const {
  QVariantList ids;
  // Cards without an id are left out, so the result can be shorter than the selection, or empty
  // while cards are selected.
  for (const CardDataPtr& card : selectedCard_)
    if (card && card->cardId) ids << QVariant(*card->cardId);
  return ids;
}
