// The broadcast list's rows: the page read when the view loads (and after the list is cleared),
// their order and date lines, new rows, and the live updates of the message hub.
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPayload.h"

namespace {

// Turns stored records into `messages`, the sorted list behind the table. loadData reads on a
// background queue and hands the records to applyPage on the main queue, which replaces the list;
// addDataSourceByNewChat adds one record to it, using the same order and date-line rules.
// messagesUpdatedMulti adds no rows: it finds those already listed, gives them their new records
// and passes the touched ones on for display.
const QString kRoomKey = QStringLiteral("room");
const QString kChatsKey = QStringLiteral("chats");

// A row without a tag counts as not being sent.
bool sending(const IMMessageUIModel& row) {
  return row.tag && row.tag->checkIsSending();
}

// Before `row` goes in at `index`: a row not being sent shows a date line when it falls on a
// later calendar day than the row above; the row now at `index`, unless it is being sent, is
// judged against it the same way.
void applyDateLines(const QList<IMMessageUIModelPtr>& list, IMMessageUIModel& row, qsizetype index) {
  // At index 0 there is no row above to compare with, so the new row keeps the showDateLabel it
  // came with.
  if (index > 0 && !sending(row))
    row.showDateLabel = MiscUtil::daysBetweenDate(chatrows::timeKey(*list[index - 1]), chatrows::timeKey(row)) > 0;
  if (index < list.size() && !sending(*list[index]))
    list[index]->showDateLabel = MiscUtil::daysBetweenDate(chatrows::timeKey(row), chatrows::timeKey(*list[index])) > 0;
}

void insertSorted(QList<IMMessageUIModelPtr>& list, const IMMessageUIModelPtr& row) {
  const qsizetype at = chatrows::insertionIndex(list, *row);
  // The date lines must be settled before the insert: until then list[at] is still the row that
  // will follow, afterwards it would be the new row itself.
  applyDateLines(list, *row, at);
  list.insert(at, row);
}

}  // namespace

void BroadcastIMViewController::loadData() {
  if (!roomInfo_) return;
  // Room and account are copied before the work leaves this thread, so the background read uses
  // fixed values and never touches the view's fields.
  const TagPtr tag = roomInfo_;
  const QString account = LoginManager::instance().loginAccountName();
  // Each load takes the next number. If load 4 is still reading when load 5 starts, the result of
  // 4 finds loadGeneration_ at 5 and is dropped, so a late page can't replace a newer one.
  const quint64 generation = ++loadGeneration_;
  QPointer<BroadcastIMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, tag, account, generation] {
    auto records = std::make_shared<PageRecords>();
    records->page = tag->loadMessageswithOffsetAvoidInprogressAndExpired(0, kPageSize, account);
    // Unfinished records are read by calls of their own, with no page size passed, and applyPage
    // later sorts them in among the page's rows.
    records->unfinished = tag->loadInprogressMessages(account) + tag->loadExpiredMessages(account);
    platform::DispatchQueue::main()->async([weakSelf, records, generation] {
      if (!weakSelf || weakSelf->loadGeneration_ != generation) return;
      weakSelf->appliedGeneration_ = generation;
      weakSelf->applyPage(*records);
    });
  });
}

void BroadcastIMViewController::applyPage(PageRecords& records) {
  // An empty page gives -1, and the scroll below is then skipped.
  const int target = static_cast<int>(records.page.size()) - 1;
  messages = chatModelsToIMMessageUIModel(records.page + records.unfinished);
  tableView_->reloadData();
  automaticallyScrollsToRow = target;
  // While the view is hidden only the target row is remembered; viewWillAppear does the scrolling
  // from automaticallyScrollsToRow.
  if (target >= 0 && isVisible()) tableView_->scrollRowToVisible(target);
}

QList<IMMessageUIModelPtr> BroadcastIMViewController::chatModelsToIMMessageUIModel(
    const QList<BroadcastChatPtr>& records) {
  QList<IMMessageUIModelPtr> rows;
  for (const BroadcastChatPtr& record : records) {
    if (!record) continue;
    // Rows go in one at a time at their sorted place, so the order of `records` doesn't matter.
    // Records that make no row are dropped, and the result can be shorter than the input.
    if (const IMMessageUIModelPtr row = rowBuilder_.createUIModelByChat(record, false)) insertSorted(rows, row);
  }
  return rows;
}

// Returns the index the new row took, or -1 when the record makes none. Only `messages` changes
// here; the table is not told, so that is left to the caller.
int BroadcastIMViewController::addDataSourceByNewChat(const BroadcastChatPtr& record) {
  if (!record) return -1;
  const IMMessageUIModelPtr row = rowBuilder_.createUIModelByChat(record, true);
  if (!row) {
    // The payload stays out of the log: the row id and kind say which record it was.
    DLogWarn("chat data error %@ kind %@", record->chatId().value_or(0), record->messageType.value_or(0));
    return -1;
  }
  const qsizetype at = chatrows::insertionIndex(messages, *row);
  applyDateLines(messages, *row, at);
  messages.insert(at, row);
  return static_cast<int>(at);
}

void BroadcastIMViewController::messagesUpdatedMulti(const platform::Notification& notification) {
  const TagPtr room = notification.userInfo.value(kRoomKey).value<TagPtr>();
  // A room without a group id takes no updates; otherwise two rooms that both lack one would
  // compare as equal.
  if (!room || !roomInfo_ || !roomInfo_->groupId() || room->groupId() != roomInfo_->groupId()) return;
  const QVariantList chats = notification.userInfo.value(kChatsKey).toList();
  if (chats.isEmpty()) return;

  // Taken before the loop alters any row, so that showLiveRows gets the state from before the
  // update along with the touched rows.
  const chatlive::ShownRows shown = shownRows();
  // The copy shields only the order of the list. Its entries are shared pointers, so changes to a
  // row's fields below reach the rows in `messages` at once.
  QList<IMMessageUIModelPtr> list = messages;
  chatlive::Touched touched;
  for (const QVariant& value : chats) {
    const auto record = std::dynamic_pointer_cast<BroadcastChat>(chatrows::recordOf(value));
    if (!record) continue;
    const qsizetype at = chatrows::firstRowOf(list, *record);
    if (at < 0) continue;
    const IMMessageUIModelPtr& row = list[at];
    // The old state has to be read before the tag is replaced, or the comparison would set the new
    // record against itself.
    const bool wasSending = row->tag && row->tag->checkIsSending();
    const bool sendingChanged = wasSending != record->checkIsSending();
    row->tag = record;
    const QJsonObject payload = imrowmodels::payloadOf(*record);
    const int kind = record->messageType.value_or(0);
    if (kind == foundation::kTypeFile) {
      row->setFileURL(BroadcastIMViewRows::fileURLOf(*record));
      row->setSaveAsFileURL(BroadcastIMViewRows::saveAsFileURLOf(*record));
      // Once expired, a file stays so.
      if (imrowmodels::markedExpired(payload)) row->maskType = 1;
    } else if (kind == foundation::kTypeVideo) {
      row->setFileURL(BroadcastIMViewRows::videoURLOf(*record));
      row->fileSize = static_cast<qint64>(imrowmodels::number(payload, QStringLiteral("video_size")));
      row->videoDuration = static_cast<int>(imrowmodels::number(payload, QStringLiteral("video_duration")));
      // The video item holds its own copies of these values, so the row and the item both have to
      // be refreshed.
      if (const auto item = std::dynamic_pointer_cast<IMMessageVideoItem>(row->item)) {
        item->fileURL = row->fileURL();
        item->fileSize = row->fileSize;
        item->videoDuration = row->videoDuration;
        item->messageData = record;
        item->mediaInfo = payload;
      }
    }
    // Noted before the move below: `row` refers to a slot in the list, and after the move that
    // slot may hold another row.
    touched.insert(row.get());
    // Only a change in the sending state makes a row move; other updates leave it where it is.
    if (sendingChanged) chatrows::moveToSortedPlace(list, at);
  }
  if (touched.empty()) return;
  messages = list;
  showLiveRows(shown, touched);
}
