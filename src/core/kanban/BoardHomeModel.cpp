// The kanban window model's state and events, its failure texts, the kanban load, card pages,
// list and card reloads, labels, viewers, search filters, the read mark and the my-kanbans
// refresh.
#include "core/kanban/BoardHomeModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <mutex>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {

std::mutex& boardMeMutex() {
  static std::mutex mutex;
  return mutex;
}

BoardHomeModel::BoardMeRefresh& boardMeRefresh() {
  static BoardHomeModel::BoardMeRefresh refresh;
  return refresh;
}

}  // namespace

BoardHomeModel::BoardHomeModel(QObject* parent) : DNMRBaseModel(parent) {}

BoardHomeModel::~BoardHomeModel() = default;

// ---------------------------------------------------------------- State and events

void BoardHomeModel::send(BoardHomeModelEventType event, const BoardHomeModelPara& para1,
                          const BoardHomeModelPara& para2) {
  if (const std::shared_ptr<BoardHomeModelDelegate> target = delegate.lock())
    target->boardHomeModelEvent(event, para1, para2);
}

bool BoardHomeModel::holdsBoard(const BoardDataPtr& board) const {
  return board && kanban_ && kanban_->board.contains(board);
}

void BoardHomeModel::later(const QPointer<BoardHomeModel>& model, std::function<void(BoardHomeModel&)> task) {
  platform::DispatchQueue::main()->async([model, task = std::move(task)] {
    if (model) task(*model);
  });
}

BoardHomeModel::Outcome BoardHomeModel::outcomeOf(const api::ReplyData& data,
                                                  const std::optional<platform::Error>& error) {
  Outcome outcome;
  outcome.error = error;
  if (!error) outcome.status = data.isObject() ? api::replyStatus(data.json) : 0;
  return outcome;
}

void BoardHomeModel::report(const Outcome& outcome) {
  if (outcome.ok()) return;
  if (outcome.error)
    showErrorWithErrorObject(*outcome.error);
  else
    showErrorWithErrorObject(QVariant(outcome.status));
}

QString BoardHomeModel::failureText(const Outcome& outcome) {
  if (outcome.ok()) return QString();
  return outcome.error ? failureText(*outcome.error) : failureText(outcome.status);
}

QString BoardHomeModel::failureText(const platform::Error& error) {
  return DNMRBaseModel::getErrorMsgWithObj(error);
}

QString BoardHomeModel::failureText(qint64 status) {
  return platform::stringWithFormat("%@ (%ld)", BundleEx::localizedStringForKey(foundation::textkey::kUnknownError),
                                    status);
}

void BoardHomeModel::setBoardMeRefresh(BoardMeRefresh refresh) {
  std::lock_guard<std::mutex> guard(boardMeMutex());
  boardMeRefresh() = std::move(refresh);
}

void BoardHomeModel::getBoardMeData() {
  BoardMeRefresh refresh;
  {
    std::lock_guard<std::mutex> guard(boardMeMutex());
    refresh = boardMeRefresh();
  }
  if (!refresh) {
    DLogInfo("getBoardMeData: no my-kanbans model is registered; the list is not reloaded");
    return;
  }
  refresh(LoginManager::instance().loginAccountName());
}

// ---------------------------------------------------------------- Loading

void BoardHomeModel::getKanbanDisplayTitle(KanbanData& kanban) {
  KanbanData::fillDisplayTitle(kanban);
}

void BoardHomeModel::getKanbanInfoWithRoomId(const QString& room) {
  const Account a = account();
  api::BoardCalls::instance().board_getKanbanInfoWithUserID(
      a.userId, a.userName, a.token, room,
      [model = QPointer<BoardHomeModel>(this), asked = favouriteChanges_](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        if (!outcome.ok()) {
          later(model, [outcome](BoardHomeModel& m) { m.report(outcome); });
          return;
        }
        const QJsonValue payload = data.object().value(kData);
        if (!payload.isObject()) {
          DLogWarn("getKanbanInfoWithRoomId: the kanban reply carries no kanban");
          return;
        }
        // Built here, off the GUI thread: the records read the account's database.
        const KanbanDataPtr loaded = KanbanData::initWithData(payload.toObject());
        if (!loaded) return;
        getKanbanDisplayTitle(*loaded);
        later(model, [loaded, asked](BoardHomeModel& m) {
          if (m.favouriteChanges_ != asked && m.kanban_) loaded->favorite = m.kanban_->favorite;
          m.publishKanban(loaded);
        });
      });
}

void BoardHomeModel::publishKanban(const KanbanDataPtr& loaded) {
  kanban_ = loaded;
  if (kanban_->haveNewLogActivity()) setRead();
  getKanbanTagsFromServer();
  send(BoardHomeModelEventType::KanbanLoaded, kanban_);
  // The delegate may load again while it handles the event: page the lists of this load only.
  const KanbanDataPtr shown = kanban_;
  for (const BoardDataPtr& board : QList<BoardDataPtr>(shown->board)) getCardInfoWithBoard(board);
}

void BoardHomeModel::getKanbanTagsFromServer() {
  if (!kanban_) return;
  const Account a = account();
  api::BoardCalls::instance().board_getKanbanTagsWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId,
      [model = QPointer<BoardHomeModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        if (!outcome.ok()) {
          later(model, [outcome](BoardHomeModel& m) { m.report(outcome); });
          return;
        }
        QList<BoardTagPtr> tags;
        for (const QJsonValue& entry : data.object().value(kData).toArray()) {
          if (!entry.isObject()) continue;
          if (BoardTagPtr tag = BoardTag::initWithData(entry.toObject())) tags.append(tag);
        }
        later(model, [tags](BoardHomeModel& m) { m.send(BoardHomeModelEventType::TagsLoaded, tags); });
      });
}

// ---------------------------------------------------------------- Card pages

void BoardHomeModel::getCardInfoWithBoard(const BoardDataPtr& board) {
  if (!holdsBoard(board) || board->loadFinish || board->isLoading) return;
  const Account a = account();
  if (!a.userId.isValid() || !kanban_->kanbanId || !board->boardId) return;
  board->isLoading = true;
  QVariantList tagIds;
  for (qint64 tagId : filterTagIds_.value_or(QList<qint64>())) tagIds.append(tagId);
  QVariantList delegaters;
  // The service matches assignees by user id.
  for (const qint64 id : filterUserIds_) delegaters.append(id);
  api::BoardCalls::instance().board_getCardListWithUserID(
      a.userId, a.userName, QVariant(*kanban_->kanbanId), QVariant(*board->boardId),
      QString::number(board->afterPosition), filterTitles_.value_or(QStringList()), tagIds, delegaters, filterMode_,
      [model = QPointer<BoardHomeModel>(this), board, room = roomId](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        const QJsonValue page = data.object().value(QStringLiteral("cards"));
        if (!outcome.ok() || !page.isArray()) {
          if (outcome.ok()) DLogWarn("getCardInfoWithBoard: the card page carries no cards");
          later(model, [board, outcome](BoardHomeModel& m) {
            // The cursor stays: the next request asks the same page again.
            board->isLoading = false;
            m.report(outcome);
            m.pageLanded(board);
          });
          return;
        }
        QList<CardDataPtr> cards;
        const QJsonArray entries = page.toArray();
        for (const QJsonValue& entry : entries) {
          if (!entry.isObject()) continue;
          if (CardDataPtr card = CardData::initWithData(entry.toObject())) {
            card->roomId = room;
            cards.append(card);
          }
        }
        const std::optional<qint64> count = platform::checkedInt64(data.object().value(QStringLiteral("count")));
        const int length = static_cast<int>(entries.size());
        later(model, [board, cards, length, count](BoardHomeModel& m) {
          m.applyCardPage(board, cards, length, count);
          m.pageLanded(board);
        });
      });
}

void BoardHomeModel::applyCardPage(const BoardDataPtr& board, const QList<CardDataPtr>& cards, int pageLength,
                                   std::optional<qint64> count) {
  QSet<qint64> held;
  for (const CardDataPtr& card : board->cards) {
    if (card->cardId) held.insert(*card->cardId);
  }
  qint64 greatest = 0;
  for (const CardDataPtr& card : cards) {
    const std::optional<qint64> position =
        card->position ? platform::checkedInt64(*card->position) : std::optional<qint64>();
    if (position && *position > greatest) greatest = *position;
    if (card->cardId && held.contains(*card->cardId)) continue;
    if (card->cardId) held.insert(*card->cardId);
    board->cards.append(card);
  }
  board->firstLoaded = true;
  board->loadFinish = pageLength < kCardPageSize;
  board->afterPosition = greatest;
  board->isLoading = false;
  board->searchCardCount = count;
  send(BoardHomeModelEventType::BoardCardsChanged, board);
}

void BoardHomeModel::pageLanded(const BoardDataPtr& board) {
  if (reloadAfterPage_.remove(board.get())) reloadBoard(board);
}

void BoardHomeModel::reloadBoard(const BoardDataPtr& board) {
  if (!holdsBoard(board)) return;
  if (board->isLoading) {
    // That page may have been read before the change this reload is for: it runs once it answered.
    reloadAfterPage_.insert(board.get());
    return;
  }
  board->loadFinish = false;
  board->cards.clear();
  board->afterPosition = 0;
  getCardInfoWithBoard(board);
}

void BoardHomeModel::reloadBoardWithBoardId(std::optional<qint64> boardId) {
  if (!kanban_ || !boardId) return;
  for (const BoardDataPtr& board : kanban_->board) {
    if (board->boardId == boardId) {
      reloadBoard(board);
      return;
    }
  }
}

void BoardHomeModel::repageBoard(const BoardDataPtr& board) {
  board->loadFinish = false;
  board->isLoading = false;
  board->afterPosition = 0;
  getCardInfoWithBoard(board);
}

void BoardHomeModel::reloadCardWithCardId(std::optional<qint64> cardId) {
  const Account a = account();
  // Without what the call needs it never answers: no loading is shown then.
  if (!cardId || !kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  notifyDataLoading(true);
  api::BoardCalls::instance().board_getCardDetailWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, cardId,
      [model = QPointer<BoardHomeModel>(this)](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        const QJsonObject card = data.object().value(kData).toObject();
        later(model, [outcome, card](BoardHomeModel& m) {
          if (outcome.ok())
            m.send(BoardHomeModelEventType::CardReloaded, card);
          else
            m.report(outcome);
          m.notifyDataLoading(false);
        });
      });
}

// ---------------------------------------------------------------- Viewers

void BoardHomeModel::getViewMember(ViewerCompletion completion) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  // The room's members are read from copies: the window's records are not touched off its thread.
  const ContactPtr peer = person;
  const std::optional<QString> memberList = group ? std::optional<QString>(group->memberList) : std::nullopt;
  api::BoardCalls::instance().board_kanbanViewersWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId,
      [model = QPointer<BoardHomeModel>(this), completion = std::move(completion), peer, memberList](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        const QJsonValue list = data.object().value(kData);
        if (outcome.ok() && !list.isArray()) {
          DLogWarn("getViewMember: the viewer reply carries no list");
          return;
        }
        QList<BoardViewerDataPtr> viewers;
        QList<ContactPtr> members;
        if (outcome.ok()) {
          // Built here: each viewer finds or makes its contact in the database.
          for (const QJsonValue& entry : list.toArray()) {
            if (!entry.isObject()) continue;
            if (BoardViewerDataPtr viewer = BoardViewerData::initWithData(entry.toObject())) viewers.append(viewer);
          }
          if (peer) members.append(peer);
          if (memberList && !memberList->isNull())
            members.append(Contact::listContactswithJSON(*memberList, std::nullopt));
        }
        later(model, [completion, outcome, viewers, members](BoardHomeModel& m) {
          if (!outcome.ok()) {
            const QString text = failureText(outcome);
            // The window opens the viewer chooser without the message: it is shown here.
            m.showError(text);
            if (completion) completion(false, text, std::nullopt, {});
            return;
          }
          m.viewers_ = viewers;
          m.exsitMember_ = members;
          if (completion)
            completion(true, QString(), viewers.isEmpty() ? std::nullopt : std::make_optional(viewers), members);
        });
      });
}

// ---------------------------------------------------------------- Search

void BoardHomeModel::setFilter(const std::optional<QStringList>& titles, const QList<BoardTagPtr>& tags,
                               const QList<ContactPtr>& contacts, const QString& mode) {
  filterTitles_ = titles;
  QList<qint64> tagIds;
  for (const BoardTagPtr& tag : tags) {
    if (tag && tag->tagId) tagIds.append(*tag->tagId);
  }
  filterTagIds_ = tagIds;
  QStringList names;
  filterUserIds_.clear();
  for (const ContactPtr& contact : contacts) {
    if (!contact) continue;
    names.append(contact->accountName);
    if (contact->userId.value_or(0) > 0) filterUserIds_.append(*contact->userId);
  }
  filterUserNames_ = names;
  filterMode_ = mode;
  if (filterTitles_.value_or(QStringList()).isEmpty() && names.isEmpty() && tagIds.isEmpty()) {
    removeAllCard();
    return;
  }
  if (!kanban_) return;
  for (const BoardDataPtr& board : QList<BoardDataPtr>(kanban_->board)) {
    board->loadFinish = false;
    board->cards.clear();
    board->afterPosition = 0;
    getCardInfoWithBoard(board);
  }
}

void BoardHomeModel::removeAllCard() {
  if (!kanban_) return;
  for (const BoardDataPtr& board : QList<BoardDataPtr>(kanban_->board)) {
    board->cards.clear();
    send(BoardHomeModelEventType::BoardCardsChanged, board);
  }
}

void BoardHomeModel::startSearch() {
  searching_ = true;
}

void BoardHomeModel::endSearch() {
  searching_ = false;
  filterTitles_.reset();
  filterTagIds_.reset();
  filterUserNames_.reset();
  filterUserIds_.clear();
  getKanbanInfoWithRoomId(roomId);
}

// ---------------------------------------------------------------- Read mark

void BoardHomeModel::setRead() {
  if (!kanban_ || !kanban_->kanbanId) return;
  const Account a = account();
  api::BoardCalls::instance().board_setKanbanReadWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, 0,
      [](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error) return;
        platform::DispatchQueue::main()->async(
            [] { platform::NotificationCenter::defaultCenter().post(foundation::kReloadMeKanbanNotification); });
      });
}
