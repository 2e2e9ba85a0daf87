#pragma once
// The one row order and date-label rule of the chat views' message lists. GUI thread.
#include <QList>
#include <functional>

#include "ui/cells/IMMessageUIModel.h"

namespace chatrows {

// Negative when a comes first. Rows of expired records (still sending long after they were made)
// go after all others; the rest run by server time, else local date, then by local date.
using Comparator = std::function<int(const IMMessageUIModel& a, const IMMessageUIModel& b)>;
Comparator getComparator();

// The record's server time when it has one, else the row's date.
double timeKey(const IMMessageUIModel& row);

// The index after every row of the sorted list that does not come after `row`.
qsizetype insertionIndex(const QList<IMMessageUIModelPtr>& list, const IMMessageUIModel& row);

// Before `newMessage` goes in at `index`: it shows a date label when it falls on a later calendar
// day than the row before it, and so does the row now at `index` against it. Expired rows keep
// their label.
void checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list, IMMessageUIModel& newMessage,
                                             qsizetype index);

// The first row whose record has the record's row id; -1 when none.
qsizetype firstRowOf(const QList<IMMessageUIModelPtr>& rows, const MessageProtocol& record);

// The record's row is taken out (an album photo has no row of its own); when it was the first
// row or showed the date label, the next row takes the label unless that one is still being
// sent. False when no row is the record's.
bool removeRowOf(QList<IMMessageUIModelPtr>& rows, const MessageProtocol& record);

// The row at `index` is taken out and put back at its sorted place; date labels follow.
void moveToSortedPlace(QList<IMMessageUIModelPtr>& rows, qsizetype index);

}  // namespace chatrows
