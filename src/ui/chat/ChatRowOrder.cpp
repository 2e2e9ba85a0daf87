// The row order and date labels of the chat views' message lists.
#include "ui/chat/ChatRowOrder.h"

#include "core/rooms/AlbumMedia.h"

#include <algorithm>
#include <typeinfo>

#include "core/foundation/MiscUtil.h"

namespace chatrows {

namespace {

// A row without a record never counts as expired, so it sorts among the live rows.
bool expired(const IMMessageUIModel& row) {
  return row.tag && row.tag->checkChatIsExpired();
}

int threeWay(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

}  // namespace

// A row with neither a server time nor a date gets 0 and so comes before the other unexpired rows
// with positive times.
double timeKey(const IMMessageUIModel& row) {
  if (row.tag && row.tag->server_time) return *row.tag->server_time;
  return row.date.value_or(0);
}

Comparator getComparator() {
  return [](const IMMessageUIModel& a, const IMMessageUIModel& b) {
    const bool expiredA = expired(a);
    const bool expiredB = expired(b);
    if (expiredA != expiredB) return expiredA ? 1 : -1;
    // The date breaks ties: two rows with server time 100 and dates 98 and 99 keep that order, and
    // 0 comes back only when both keys agree.
    if (const int byKey = threeWay(timeKey(a), timeKey(b))) return byKey;
    return threeWay(a.date.value_or(0), b.date.value_or(0));
  };
}

qsizetype insertionIndex(const QList<IMMessageUIModelPtr>& list, const IMMessageUIModel& row) {
  static const Comparator compare = getComparator();
  // The list must already be sorted by this same comparator, or the binary search lands anywhere.
  // Equal rows keep their order of arrival: with keys 10, 20, 20, 30 a new 20 gets index 3.
  const auto at = std::upper_bound(
      list.begin(), list.end(), row,
      [](const IMMessageUIModel& value, const IMMessageUIModelPtr& element) { return compare(value, *element) < 0; });
  return at - list.begin();
}

void checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list, IMMessageUIModel& newMessage,
                                             qsizetype index) {
  // An index equal to the list's size means an append, where only this half runs. At index 0 there
  // is no row before, and the new row keeps the label it came with.
  if (index > 0 && index <= list.size() && !expired(newMessage)) {
    newMessage.showDateLabel = MiscUtil::daysBetweenDate(timeKey(*list[index - 1]), timeKey(newMessage)) > 0;
  }
  if (index >= 0 && index < list.size() && !expired(*list[index])) {
    list[index]->showDateLabel = MiscUtil::daysBetweenDate(timeKey(newMessage), timeKey(*list[index])) > 0;
  }
}

qsizetype firstRowOf(const QList<IMMessageUIModelPtr>& rows, const MessageProtocol& record) {
  const std::optional<qint64> id = record.chatId();
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i]->tag && rows[i]->tag->chatId() == id) return i;
  }
  return -1;
}

void moveToSortedPlace(QList<IMMessageUIModelPtr>& rows, qsizetype index) {
  if (index < 0 || index >= rows.size()) return;
  // The row leaves first so that the search sees only the others. The place found is therefore one
  // in the shortened list: moving A behind C in A, B, C searches B, C and yields 2.
  const IMMessageUIModelPtr row = rows.takeAt(index);
  const qsizetype place = insertionIndex(rows, *row);
  // This has to run before the insert, while the list still holds the following row at `place`.
  checkNewAndDownMessageNeedShowDateLabel(rows, *row, place);
  rows.insert(place, row);
}

bool removeRowOf(QList<IMMessageUIModelPtr>& rows, const MessageProtocol& record) {
  if (dynamic_cast<const AlbumMedia*>(&record)) return false;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const IMMessageUIModelPtr& row = rows[i];
    // Row ids are unique within one kind of record only.
    if (!row->tag || typeid(*row->tag) != typeid(record) || row->tag->chatId() != record.chatId()) continue;
    // The label is handed on before the removal, while i + 1 still names the next row and the
    // reference `row` is still valid.
    if ((i == 0 || row->showDateLabel) && i + 1 < rows.size()) {
      const IMMessageUIModelPtr& next = rows[i + 1];
      if (!(next->tag && next->tag->checkIsSending())) next->showDateLabel = true;
    }
    rows.removeAt(i);
    return true;
  }
  return false;
}

}  // namespace chatrows
