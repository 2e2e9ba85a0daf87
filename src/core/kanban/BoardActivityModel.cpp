// Paging, merging and the read mark of a kanban's activity log.
#include "core/kanban/BoardActivityModel.h"
#include "core/kanban/KanbanAccount.h"

#include <QPointer>
#include <algorithm>

#include "core/api/calls/BoardCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

const QString kYesterdayKey = QStringLiteral("date_yesterday");
const QString kTomorrowKey = QStringLiteral("date_tomorrow");

template <typename Call>
void onMain(const QPointer<BoardActivityModel>& model, Call call) {
  // The pointer is tested inside the queued block, on the thread where the model is used, so a
  // model destroyed while the block was waiting is skipped.
  platform::DispatchQueue::main()->async([model, call = std::move(call)]() mutable {
    if (model) call(*model);
  });
}

}  // namespace

BoardActivityModel::BoardActivityModel(QObject* parent) : QObject(parent) {}

BoardActivityModel::~BoardActivityModel() = default;

void BoardActivityModel::getBaseLog() {
  if (!kanbanId || loadingActivityData_) return;
  requestPage(0);
}

void BoardActivityModel::loadMoreLog() {
  if (!haveMoreData_ || !kanbanId || loadingActivityData_) return;
  // The list is sorted newest first, so its last entry is the oldest held and its id serves as the
  // cursor for the next page. Without that id there is nothing to page from.
  if (dataSource_.isEmpty() || !dataSource_.last().log->logId) return;
  requestPage(*dataSource_.last().log->logId);
}

void BoardActivityModel::requestPage(qint64 queryLogId) {
  const kanban::SignedInAccount a = kanban::signedInAccount();
  // The call would never answer without these: no request, no busy state.
  if (!a.complete()) return;
  // Set before the call goes out, so a second getBaseLog or loadMoreLog returns early. It is
  // cleared on the GUI thread too, which is why a plain bool is enough.
  loadingActivityData_ = true;
  // Captured here because the reply is worked on another thread. Without kanban data the mark is
  // 0, so any entry with a positive time counts as new.
  const qint64 readLogTime = kanbanData ? kanbanData->readLogTime() : 0;
  api::BoardCalls::instance().board_getKanbanLogWithUserID(
      a.userId, a.userName, a.token, kanbanId, queryLogId,
      [model = QPointer<BoardActivityModel>(this), readLogTime](const api::ReplyData& reply, const api::HttpResponse&,
                                                                const std::optional<platform::Error>& error) {
        const QJsonValue data = reply.object().value(QStringLiteral("data"));
        const bool ok = !error && api::replyStatus(reply.json) == 1 && data.isArray();
        // Authors and texts read the database: worked here, off the GUI thread.
        const QList<BoardActivityItem> items =
            ok ? buildItems(data.toArray(), readLogTime) : QList<BoardActivityItem>();
        // Counts raw entries, before filtering: 50 received with 12 of a shown kind still means
        // more may follow, while 49 received ends the paging.
        const bool more = ok && data.toArray().size() >= kLogPageSize;
        onMain(model, [ok, more, items](BoardActivityModel& m) {
          // Cleared before the success test, so a failed request can be tried again; the list and
          // haveMoreData_ then keep their earlier values.
          m.loadingActivityData_ = false;
          if (!ok) return;
          m.haveMoreData_ = more;
          m.merge(items);
        });
      });
}

void BoardActivityModel::handleLogs(const QJsonArray& logs) {
  const qint64 readLogTime = kanbanData ? kanbanData->readLogTime() : 0;
  // Takes the same build and merge path as a page reply but leaves the busy flag and haveMoreData_
  // alone, so it may run while a page request is in flight.
  platform::DispatchQueue::global()->async([model = QPointer<BoardActivityModel>(this), logs, readLogTime] {
    const QList<BoardActivityItem> items = buildItems(logs, readLogTime);
    onMain(model, [items](BoardActivityModel& m) { m.merge(items); });
  });
}

QList<BoardActivityItem> BoardActivityModel::buildItems(const QJsonArray& logs, qint64 readLogTime) {
  const QString ownName = LoginManager::instance().loginAccountName();
  const QList<int>& kinds = BoardActivityLog::kanbanDisplayLog();
  QList<BoardActivityItem> items;
  for (const QJsonValue& value : logs) {
    const BoardActivityLogPtr entry = BoardActivityLog::initWithDict(value.toObject());
    if (!entry || !entry->actionType || !kinds.contains(int(*entry->actionType))) continue;
    // The empty check matters because a null and an empty QString compare equal: with no account
    // name, entries lacking a user name would pass as the user's own. Own entries keep a null
    // contact.
    if (!ownName.isEmpty() && entry->userName == ownName) {
      entry->isSelfLog = true;
    } else if (const auto queue = BoardViewerData::acceptsUserName(entry->userName)
                                      ? DataBaseManager::instance().getDBQueue()
                                      : nullptr) {
      // Only account names become contact rows: the name comes from the service.
      queue->inDatabase([&](database::Connection& db) {
        // Must come before the read below, so that a row added for an author not met before can be
        // found by it.
        Contact::autoAddContact(entry->userName, entry->userId, entry->customID, db);
        entry->contact = Contact::readByAccountName(entry->userName, db);
      });
    }
    // Equal is not new.
    entry->isNewActivityLog = entry->createTime.value_or(0) > readLogTime;
    // Rendered now because a kind 10 text may query the database. showForCardLog is still false
    // here, so this is the kanban form.
    items.append({entry, entry->displayPayload()});
  }
  return items;
}

void BoardActivityModel::merge(const QList<BoardActivityItem>& items) {
  QList<BoardActivityItem> merged = dataSource_;
  QList<BoardActivityItem> added;
  // Holding ids 5, 4, 3 and receiving 6, 5 replaces 5 in place and appends 6; the sort then gives
  // 6, 5, 4, 3 if times follow ids.
  for (const BoardActivityItem& item : items) {
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const BoardActivityItem& held) { return held.log->isEqual(*item.log); });
    if (same != merged.end())
      *same = item;
    else
      added.append(item);
  }
  merged.append(added);
  // Stable, so entries with equal times keep their order, held ones ahead of added ones. A missing
  // time counts as 0 and sinks to the end.
  std::stable_sort(merged.begin(), merged.end(), [](const BoardActivityItem& a, const BoardActivityItem& b) {
    return a.log->createTime.value_or(0) > b.log->createTime.value_or(0);
  });
  // Stored before the callback runs, so a listener calling dataSource() sees the new list.
  dataSource_ = merged;
  if (updateLog) updateLog(dataSource_);
}

void BoardActivityModel::setReadLog() {
  const kanban::SignedInAccount a = kanban::signedInAccount();
  if (!a.complete() || !kanbanId) return;
  api::BoardCalls::instance().board_setKanbanReadWithUserID(
      a.userId, a.userName, a.token, kanbanId, kKanbanLogReadType,
      [](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {});
}

QString BoardActivityModel::timeText(qint64 createTimeMs, const QDateTime& now) {
  // Whole seconds, as the entry's date.
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(createTimeMs / 1000);
  const QString time = moment.toString(QStringLiteral("HH:mm"));
  // Counts calendar days, not 24-hour spans: an entry from 23:50 seen at 00:10 gives -1 and reads
  // as yesterday.
  const qint64 days = now.date().daysTo(moment.date());
  if (days == 0) return time;
  QString day;
  if (days == -1)
    day = BundleEx::localizedStringForKey(kYesterdayKey);
  else if (days == 1)
    day = BundleEx::localizedStringForKey(kTomorrowKey);
  else
    day = BundleEx::localeInEffect().toString(moment.date(), QLocale::ShortFormat);
  return day + QLatin1Char(' ') + time;
}
