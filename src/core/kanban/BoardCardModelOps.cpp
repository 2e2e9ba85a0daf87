#include <algorithm>

#include "core/api/calls/BoardCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/BoardCardModelSupport.h"
#include "platform/Format.h"

using boardcard::Login;
using boardcard::onMain;

namespace {

// A full first page means older entries may follow.
constexpr int kLogPageSize = 50;
// A moved card goes to the end of its new list.
constexpr double kPositionAtEnd = -1;

// The failure text of a changing operation; empty on success.
QString outcomeMessage(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  if (error) return DNMRBaseModel::getErrorMsgWithObj(*error);
  const qint64 status = api::replyStatus(reply.json);
  if (status == 1) return QString();
  return platform::stringWithFormat("%@ (%ld)", foundation::localized(foundation::textkey::kUnknownError), status);
}

using Send = std::function<void(const Login&, api::DataCompletion)>;

// Sends one changing request and reports its outcome on the GUI thread, then ends the busy state.
void runOperation(BoardCardModel& model, const Send& send, BoardCardModel::OperationCompletion completion) {
  const Login login = boardcard::login();
  // Without a signed-in account the call sends nothing and would never answer.
  if (!login.complete) return;
  model.notifyDataLoading(true);
  QPointer<BoardCardModel> weak(&model);
  send(login, [weak, completion = std::move(completion)](const api::ReplyData& reply, const api::HttpResponse&,
                                                         const std::optional<platform::Error>& error) {
    const QString message = outcomeMessage(reply, error);
    onMain(weak, [completion, message](BoardCardModel& m) {
      if (completion) completion(message.isEmpty(), message);
      m.notifyDataLoading(false);
    });
  });
}

}  // namespace

// ---------------------------------------------------------------- Changing operations

void BoardCardModel::doArchiveCardCompletion(OperationCompletion completion) {
  if (!card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId, cardId = *card->cardId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_archiveCardViewersWithUserID(l.userIdValue(), l.accountName, l.token,
                                                                       kanbanId, cardId, std::move(done));
      },
      std::move(completion));
}

void BoardCardModel::doUnarchiveCardCompletion(OperationCompletion completion) {
  if (!card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId, cardId = *card->cardId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_unArchiveCardViewersWithUserID(l.userIdValue(), l.accountName, l.token,
                                                                         kanbanId, cardId, std::move(done));
      },
      std::move(completion));
}

void BoardCardModel::doDeleteCardCompletion(OperationCompletion completion) {
  if (!card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId, cardId = *card->cardId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_deleteCardWithUserID(l.userIdValue(), l.accountName, l.token, kanbanId,
                                                               cardId, std::move(done));
      },
      std::move(completion));
}

void BoardCardModel::doReplyCardWithPayload(const QString& payload, OperationCompletion completion) {
  if (payload.isEmpty() || !card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId, cardId = *card->cardId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_createCardReplyWithUserID(l.userIdValue(), l.accountName, l.token, kanbanId,
                                                                    cardId, payload, std::move(done));
      },
      std::move(completion));
}

void BoardCardModel::doDeleteCardReplyWithId(std::optional<qint64> replyId, OperationCompletion completion) {
  if (!replyId || !card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_deleteCardReplyWithUserID(l.userIdValue(), l.accountName, l.token, kanbanId,
                                                                    replyId, std::move(done));
      },
      std::move(completion));
}

void BoardCardModel::doChangeCardBoardTo(std::optional<qint64> boardId, OperationCompletion completion) {
  if (!boardId || !card || !card->cardId || !kanban || !kanban->kanbanId) return;
  const qint64 kanbanId = *kanban->kanbanId, cardId = *card->cardId;
  runOperation(
      *this,
      [=](const Login& l, api::DataCompletion done) {
        api::BoardCalls::instance().board_changeCardPositionWithUserID(
            l.userIdValue(), l.accountName, l.token, kanbanId, boardId, cardId, kPositionAtEnd, std::move(done));
      },
      std::move(completion));
}

// ---------------------------------------------------------------- Activity list

void BoardCardModel::getBaseLog() {
  requestLog(std::nullopt);
}

void BoardCardModel::loadMoreLog() {
  if (!haveMoreData || dataSource.isEmpty() || !dataSource.last() || !dataSource.last()->logId) return;
  requestLog(dataSource.last()->logId);
}

void BoardCardModel::requestLog(std::optional<qint64> queryLogId) {
  if (!kanban || !kanban->kanbanId || !card || !card->cardId || loadingActivityData) return;
  const Login login = boardcard::login();
  // The call sends nothing without these and would never answer: the flag would stay set.
  if (!login.complete) return;
  loadingActivityData = true;
  const std::optional<qint64> cardId = card->cardId;
  const quint64 epoch = detailEpoch_;
  logEpochSent_ = epoch;
  QPointer<BoardCardModel> weak(this);
  api::BoardCalls::instance().board_getCardLogWithUserID(
      login.userIdValue(), login.accountName, login.token, kanban->kanbanId, cardId, queryLogId,
      [weak, cardId, epoch](const api::ReplyData& reply, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
        const QJsonValue data = reply.object().value(QStringLiteral("data"));
        const bool ok = boardcard::succeeded(reply, error) && data.isArray();
        // Authors are resolved here, off the GUI thread.
        const QList<BoardActivityLogPtr> entries = ok ? buildLogs(data.toArray()) : QList<BoardActivityLogPtr>();
        const bool more = ok && data.toArray().size() >= kLogPageSize;
        onMain(weak, [ok, more, entries, cardId, epoch](BoardCardModel& model) {
          model.loadingActivityData = false;
          if (!ok) return;
          model.haveMoreData = more;
          model.mergeLogs(entries, cardId, epoch);
        });
      });
}

void BoardCardModel::handleLogs(const QJsonArray& logs) {
  const std::optional<qint64> cardId = card ? card->cardId : std::nullopt;
  const quint64 epoch = detailEpoch_;
  QPointer<BoardCardModel> weak(this);
  platform::DispatchQueue::global()->async([weak, logs, cardId, epoch] {
    const QList<BoardActivityLogPtr> entries = buildLogs(logs);
    onMain(weak, [entries, cardId, epoch](BoardCardModel& model) { model.mergeLogs(entries, cardId, epoch); });
  });
}

QList<BoardActivityLogPtr> BoardCardModel::buildLogs(const QJsonArray& logs) {
  const Login login = boardcard::login();
  const QList<int>& cardTypes = BoardActivityLog::cardDisplayLog();
  QList<BoardActivityLogPtr> entries;
  for (const QJsonValue& value : logs) {
    const BoardActivityLogPtr entry = BoardActivityLog::initWithDict(value.toObject());
    if (!entry) continue;
    entry->showForCardLog = true;
    if (!entry->actionType || !cardTypes.contains(int(*entry->actionType))) continue;
    if (entry->userName == login.accountName) {
      entry->isSelfLog = true;
    } else if (const auto queue = BoardViewerData::acceptsUserName(entry->userName)
                                      ? DataBaseManager::instance().getDBQueue()
                                      : nullptr) {
      // Authors' names from the service become contact rows only when they are account names.
      queue->inDatabase([&](database::Connection& db) {
        Contact::autoAddContact(entry->userName, entry->userId, entry->customID, db);
        entry->contact = Contact::readByAccountName(entry->userName, db);
      });
    }
    entries << entry;
  }
  return entries;
}

void BoardCardModel::mergeLogs(const QList<BoardActivityLogPtr>& entries, std::optional<qint64> cardId, quint64 epoch) {
  // Entries of a card no longer shown are dropped.
  if (!card || card->cardId != cardId) return;
  QList<BoardActivityLogPtr> merged = dataSource;
  QList<BoardActivityLogPtr> additions;
  for (const BoardActivityLogPtr& entry : entries) {
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const BoardActivityLogPtr& held) { return held && held->isEqual(*entry); });
    if (same != merged.end())
      *same = entry;
    else
      additions << entry;
  }
  merged << additions;
  std::stable_sort(merged.begin(), merged.end(), [](const BoardActivityLogPtr& a, const BoardActivityLogPtr& b) {
    return a->createTime.value_or(0) > b->createTime.value_or(0);
  });
  dataSource = merged;
  dataSourceEpoch_ = std::max(dataSourceEpoch_, epoch);
  if (updateLog) updateLog(dataSource);
}
