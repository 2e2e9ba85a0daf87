// BoardMeModel: making, loading the list, publishing it, the queries of the list and favourites.
#include "core/kanban/BoardMeModel.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <utility>

#include "core/api/ApiTypes.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace {

const QString kDataKey = QStringLiteral("data");
const QString kStatusKey = QStringLiteral("status");
constexpr qint64 kStatusSuccess = 1;

// The list is the GUI thread's alone: a reader elsewhere could meet it while it is replaced.
bool checkGuiThread(const char* operation) {
  // Off the GUI thread the queries below answer as if there were no list: false or an empty title,
  // with a warning in the log.
  if (platform::DispatchQueue::main()->isCurrent()) return true;
  DLogWarn("%@: the kanban list is read on the GUI thread only; nothing answered", QString::fromLatin1(operation));
  return false;
}

}  // namespace

BoardMeModel::Ptr BoardMeModel::create(const QString& accountName) {
  auto* model = new BoardMeModel(accountName);
  // Publishing and the loading and error callbacks belong to the GUI thread, wherever the
  // account's servicer starts.
  if (QCoreApplication* app = QCoreApplication::instance(); app && model->thread() != app->thread())
    model->moveToThread(app->thread());
  // The last reference may be dropped on another thread, for example by a block of queue_ that
  // holds the model for a moment. A QObject belongs to its thread, so deletion is then posted
  // there; without an application object it is done at once.
  return Ptr(model, [](BoardMeModel* m) {
    if (QThread::currentThread() == m->thread() || !QCoreApplication::instance())
      delete m;
    else
      m->deleteLater();
  });
}

BoardMeModel::BoardMeModel(QString accountName)
    : accountName_(std::move(accountName)), queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

BoardMeModel::~BoardMeModel() = default;

std::optional<BoardMeModel::Credentials> BoardMeModel::credentials() const {
  // Credentials are given only while the signed-in account is the one this model was made for,
  // with a positive user id and a token. They are read afresh on each call, which lets the loading
  // code ask again when a reply arrives.
  LoginManager& login = LoginManager::instance();
  Credentials account{login.user_id(), login.loginAccountName(), login.token()};
  if (account.userName.isEmpty() || account.userName != accountName_) return std::nullopt;
  if (account.userId <= 0 || account.token.isEmpty()) return std::nullopt;
  return account;
}

// ---------------------------------------------------------------- The list

void BoardMeModel::setBoardsUpdate(BoardsUpdate update) {
  boardsUpdate_ = std::move(update);
}

bool BoardMeModel::haveNewActivityKanban() const {
  // Before the first publication there is no list, and the answer is false.
  if (!checkGuiThread("haveNewActivityKanban") || !kanbanDatas_) return false;
  return std::any_of(kanbanDatas_->cbegin(), kanbanDatas_->cend(), [](const BoardMeCellItemPtr& item) {
    return item && item->data && item->data->haveNewActivity();
  });
}

bool BoardMeModel::haveNewActivityKanbanByRoomID(const QString& roomId) const {
  if (roomId.isNull() || !checkGuiThread("haveNewActivityKanbanByRoomID") || !kanbanDatas_) return false;
  // Another kanban of the same room without new activity does not end the search.
  return std::any_of(kanbanDatas_->cbegin(), kanbanDatas_->cend(), [&roomId](const BoardMeCellItemPtr& item) {
    return item && item->data && item->data->roomId == roomId && item->data->haveNewActivity();
  });
}

QString BoardMeModel::getKanbanTitle(std::optional<qint64> kanbanId) const {
  // Each path returns an empty string rather than a null one, also for an unknown id or a kanban
  // whose displayTitle is null.
  if (!kanbanId || !checkGuiThread("getKanbanTitle") || !kanbanDatas_) return QStringLiteral("");
  for (const BoardMeCellItemPtr& item : *kanbanDatas_) {
    if (item && item->data && item->data->kanbanId == kanbanId)
      return item->data->displayTitle.isNull() ? QStringLiteral("") : item->data->displayTitle;
  }
  return QStringLiteral("");
}

BoardMeModel::ItemList BoardMeModel::sortKanbanList(const ItemList& list) {
  ItemList sorted = list;
  // Favourites come first, then the later log time. A (no favourite, 300), B (favourite, 100) and
  // C (favourite, 200) become C, B, A. The sort is stable, so equal items keep their order and do
  // not jump between publications. Null items are not allowed here; handleDataArray leaves them
  // out.
  std::stable_sort(sorted.begin(), sorted.end(), [](const BoardMeCellItemPtr& a, const BoardMeCellItemPtr& b) {
    if (a->favorite != b->favorite) return a->favorite;
    return a->lastLogTimeNumber() > b->lastLogTimeNumber();
  });
  return sorted;
}

void BoardMeModel::notifyBoardsUpdate(const ItemList& list) {
  // The block is queued even when the caller is already on the GUI thread, so the list is not yet
  // replaced when this returns. The weak pointer keeps a waiting block from prolonging the model's
  // life.
  std::weak_ptr<BoardMeModel> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, list] {
    if (const auto self = weak.lock()) self->publish(list);
  });
}

void BoardMeModel::publish(const ItemList& list) {
  // The old answer must be taken before the list is replaced, since the comparison below needs
  // both states.
  const bool before = haveNewActivityKanban();
  kanbanDatas_ = list;
  if (boardsUpdate_) {
    const BoardsUpdate update = boardsUpdate_;  // the callback may install another one
    update(*kanbanDatas_);
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  // This notification is posted only when the answer for the whole list flips, from none with new
  // activity to some or back. The one after it follows every publication. Both come after the
  // callback, so their observers find the new list in place.
  if (haveNewActivityKanban() != before) center.post(foundation::kBoardDataUpdateNotification);
  center.post(foundation::kBoardMeListPublishedNotification, accountName_);
}

// ---------------------------------------------------------------- Loading

void BoardMeModel::getMyBoardsFromServer() {
  {
    std::lock_guard lock(loadMutex_);
    // One request runs at a time. Calls made meanwhile only set askAgain_, so three calls during a
    // load lead to one further load, not three.
    if (gettingData_) {
      askAgain_ = true;
      return;
    }
    // Testing and setting the flag happen under one lock; otherwise two threads could both find it
    // clear and both send a request.
    gettingData_ = true;
    askAgain_ = false;
  }
  const std::optional<Credentials> account = credentials();
  if (!account) {
    // No request, so no reply would ever clear the flag.
    gettingData_ = false;
    DLogInfo("getMyBoardsFromServer: %@ is not signed in with a user id and token; nothing asked", accountName_);
    return;
  }
  std::weak_ptr<BoardMeModel> weak = weak_from_this();
  api::BoardCalls::instance().board_getAllKanbanInfoWithUserID(
      QVariant(account->userId), account->userName, account->token,
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The reply is passed on to queue_, so the records are built there and not on the thread
        // that delivers it. Both blocks hold the model weakly, and a reply for a model that is
        // gone is dropped.
        const auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, data, failed = error.has_value()] {
          const auto model = weak.lock();
          if (!model) return;
          // The list must be an array in a reply with the success status. Otherwise nothing is
          // published and the previous list stays; an empty array, by contrast, does publish an
          // empty list.
          const QJsonValue list = data.object().value(kDataKey);
          // A reply for an account that is no longer signed in is not built: its records would
          // read the next account's database.
          if (!failed && api::replyStatus(data.json) == kStatusSuccess && list.isArray() && model->credentials())
            model->handleDataArray(list.toArray());
          else if (failed || api::replyStatus(data.json) != kStatusSuccess)
            DLogInfo("getMyBoardsFromServer: the kanban list was not given; the list stays");
          bool again = false;
          {
            // Taking askAgain_ and clearing gettingData_ form one step under the lock. A call
            // arriving just before is noted in askAgain_, and one arriving just after starts its
            // own load, so none is lost.
            std::lock_guard lock(model->loadMutex_);
            again = std::exchange(model->askAgain_, false);
            model->gettingData_ = false;
          }
          // This call takes loadMutex_ itself, so it must stay outside the locked block above.
          if (again) model->getMyBoardsFromServer();
        });
      });
}

void BoardMeModel::handleDataArray(const QJsonArray& array) {
  ItemList list;
  QStringList unresolved;
  // Entries that are not objects, or for which createCellItem gives nothing, are left out and do
  // not spoil the rest of the list.
  for (const QJsonValue& value : array) {
    if (!value.isObject()) continue;
    const BoardMeCellItemPtr item = createCellItem(value.toObject());
    if (!item) continue;
    list << item;
    // Rooms whose name is still to be found are collected and passed on in one call after the
    // loop. The list is published with the items as they are.
    if (item->checkName) unresolved << item->data->roomId;
  }
  if (!unresolved.isEmpty()) getKanbanTitleFromRoomIDS(unresolved);
  notifyBoardsUpdate(sortKanbanList(list));
}

// ---------------------------------------------------------------- Favourites

void BoardMeModel::addKanbanToFavorite(std::optional<qint64> kanbanId) {
  setFavorite(kanbanId, true);
}

void BoardMeModel::deleteKanbanFromFavorite(std::optional<qint64> kanbanId) {
  setFavorite(kanbanId, false);
}

void BoardMeModel::setFavorite(std::optional<qint64> kanbanId, bool favorite) {
  if (!kanbanId) return;
  const std::optional<Credentials> account = credentials();
  if (!account) {
    // The call would send nothing and never answer: no loading mask that never ends.
    DLogWarn("setFavorite: %@ is not signed in with a user id and token; nothing asked", accountName_);
    return;
  }
  // The loading state is switched on only after the checks, because the reply is what switches it
  // off.
  notifyDataLoading(true);
  std::weak_ptr<BoardMeModel> weak = weak_from_this();
  const qint64 id = *kanbanId;
  auto completion = [weak, id, favorite](const api::ReplyData& data, const api::HttpResponse&,
                                         const std::optional<platform::Error>& error) {
    // The reply is handled on the GUI thread, since it reads and changes kanbanDatas_ and reports
    // to the user.
    platform::DispatchQueue::main()->async([weak, id, favorite, data, error] {
      const auto self = weak.lock();
      if (!self) return;
      if (error) {
        self->showErrorWithErrorObject(*error);
      } else if (api::replyStatus(data.json) == kStatusSuccess) {
        if (self->kanbanDatas_) {
          for (const BoardMeCellItemPtr& item : *self->kanbanDatas_) {
            if (!item || !item->data || item->data->kanbanId != id) continue;
            // Both copies of the mark are changed: sortKanbanList goes by the one on the item, and
            // the one in its data must agree with it. Ids are compared first, so at most one item
            // changes.
            item->favorite = favorite;
            item->data->favorite = favorite;
            break;
          }
          // The changed list is sorted and published at once, so the kanban takes its new place
          // without waiting for the service. The load that follows then replaces it with the
          // service's own list.
          self->notifyBoardsUpdate(sortKanbanList(*self->kanbanDatas_));
        }
        self->getMyBoardsFromServer();
      } else {
        // The service answered but refused: its status value is shown in place of an error object,
        // and the list is left as it was.
        self->showErrorWithErrorObject(data.object().value(kStatusKey).toVariant());
      }
      // This line is reached after success, refusal and error alike, so each switching on above is
      // matched by one switching off while the model lives.
      self->notifyDataLoading(false);
    });
  };
  // Both calls take the same completion, which already carries the wanted state, and only one
  // branch runs, so moving it in each is fine.
  auto& calls = api::BoardCalls::instance();
  if (favorite)
    calls.board_addKanbanToFavoriteWithUserID(QVariant(account->userId), account->userName, account->token, id,
                                              std::move(completion));
  else
    calls.board_deleteKanbanFromFavoriteWithUserID(QVariant(account->userId), account->userName, account->token, id,
                                                   std::move(completion));
}
