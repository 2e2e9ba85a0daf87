/*
 * Edits the working copy of the rows one record at a time, then works out how the result differs
 * from what the table shows. A ShownRows has to be built before the edits, because refreshRow
 * changes row objects in place and their old marks would be lost. Rows are told apart by pointer:
 * a refreshed row keeps its object and can stay, while a rebuilt one is a new object and counts as
 * new.
 */
#include "ui/chat/ChatLiveBatch.h"

#include <QHash>
#include <algorithm>

#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/IMTableView.h"

namespace chatlive {

namespace {

// Which entries of `from` (old positions, -1 for a new row) form the longest run in rising
// order: the rows that stay where they were relative to each other.
std::vector<bool> longestRisingRun(const std::vector<int>& from) {
  // With `from` = {0, 2, 1, 3} the 1 replaces the 2 as the end of the runs of length two, and 3
  // then extends it: old rows 0, 1 and 3 are kept, and old row 2 counts as moved.
  std::vector<int> tails;  // positions in `from` ending the best run of each length
  std::vector<int> previous(from.size(), -1);
  for (int j = 0; j < static_cast<int>(from.size()); ++j) {
    if (from[j] < 0) continue;
    const auto place = std::lower_bound(tails.begin(), tails.end(), from[j],
                                        [&from](int tail, int value) { return from[tail] < value; });
    if (place != tails.begin()) previous[j] = *(place - 1);
    if (place == tails.end())
      tails.push_back(j);
    else
      *place = j;
  }
  std::vector<bool> kept(from.size(), false);
  for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = previous[j]) kept[j] = true;
  return kept;
}

}  // namespace

ShownRows::ShownRows(const Rows& rows, QuickUnsend quickUnsend) : rows_(rows), quickUnsend_(std::move(quickUnsend)) {
  marks_.reserve(static_cast<size_t>(rows.size()));
  for (const IMMessageUIModelPtr& row : rows) marks_.push_back({row->showDateLabel, row->showUnreadLabel});
  lowestUnsendable_ = lowestUnsendable(rows);
}

const IMMessageUIModel* ShownRows::lowestUnsendable(const Rows& rows) const {
  if (!quickUnsend_) return nullptr;
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
    if (quickUnsend_(rows, i)) return rows[i].get();
  return nullptr;
}

IMTableRowChanges ShownRows::changesTo(const Rows& now, const Touched& touched) const {
  QHash<const IMMessageUIModel*, int> before;
  before.reserve(rows_.size());
  for (int i = 0; i < rows_.size(); ++i) before.insert(rows_[i].get(), i);
  std::vector<int> from(static_cast<size_t>(now.size()));
  for (int j = 0; j < now.size(); ++j) from[j] = before.value(now[j].get(), -1);
  const std::vector<bool> kept = longestRisingRun(from);
  const IMMessageUIModel* lowest = lowestUnsendable(now);

  IMTableRowChanges changes;
  std::vector<int> goneHere;
  std::vector<int> cameHere;
  // Between two rows that stay, new rows take the places of the rows that went, in order.
  auto closeGap = [&] {
    // A B C becoming A X Y C has one row gone and two come: X is a change at 1, Y an insertion at
    // 2. Removed indexes are old positions; changed and inserted ones are new positions.
    const size_t replaced = std::min(goneHere.size(), cameHere.size());
    changes.changed.insert(changes.changed.end(), cameHere.begin(), cameHere.begin() + replaced);
    changes.removed.insert(changes.removed.end(), goneHere.begin() + replaced, goneHere.end());
    changes.inserted.insert(changes.inserted.end(), cameHere.begin() + replaced, cameHere.end());
    goneHere.clear();
    cameHere.clear();
  };
  int old = 0;
  // The extra turn at now.size() closes the gap after the last row that stays; without it, rows
  // added or removed at the end would go unreported.
  for (int j = 0; j <= now.size(); ++j) {
    const bool stays = j < now.size() && kept[j];
    if (j < now.size() && !stays) {
      cameHere.push_back(j);
      continue;
    }
    for (const int end = stays ? from[j] : static_cast<int>(rows_.size()); old < end; ++old) goneHere.push_back(old);
    closeGap();
    if (!stays) break;
    const int i = from[j];
    old = i + 1;
    const IMMessageUIModel* row = now[j].get();
    // When the quick-unsend button passes to another row, both the row losing it and the row
    // gaining it are drawn again.
    const bool unsendMoved = lowest != lowestUnsendable_ && (row == lowest || row == lowestUnsendable_);
    if (touched.count(row) || marks_[i].day != row->showDateLabel || marks_[i].unread != row->showUnreadLabel ||
        (i == 0) != (j == 0) || unsendMoved)
      changes.changed.push_back(j);
  }
  std::sort(changes.changed.begin(), changes.changed.end());
  return changes;
}

Touched rowsShowing(const Rows& rows, const MessageProtocol& record) {
  Touched touched;
  for (const IMMessageUIModelPtr& row : rows)
    if (row->tag && row->tag->chatId() == record.chatId()) touched.insert(row.get());
  return touched;
}

void refreshRow(Rows& rows, const conversation::RecordPtr& record, BatchFlags& flags,
                const std::function<void(IMMessageUIModel& row, BatchFlags& flags)>& patch) {
  const qsizetype at = chatrows::firstRowOf(rows, *record);
  if (at < 0) return;
  IMMessageUIModel& row = *rows[at];
  // Asked before the row takes the new record, since the answer compares the old record with the
  // new one.
  const bool moves = row.tag && conversation::movesOnChange(*row.tag, *record);
  row.tag = record;
  flags.touch(row);
  if (patch) patch(row, flags);
  if (moves) chatrows::moveToSortedPlace(rows, at);
}

void rebuildRows(Rows& rows, const conversation::RecordPtr& record, conversation::Change change,
                 const std::function<IMMessageUIModelPtr(const IMMessageUIModel& shown)>& rebuilt) {
  // The list is changed only after the loop, so the indexes stay valid. `rebuilt` runs for each
  // row of the record, and an earlier result is dropped when a later row gives one.
  qsizetype replaceAt = -1;
  qsizetype removeAt = -1;
  IMMessageUIModelPtr replacement;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (!rows[i]->tag || rows[i]->tag->chatId() != record->chatId()) continue;
    if (change == conversation::Change::Remove) {
      removeAt = i;
    } else if (IMMessageUIModelPtr row = rebuilt(*rows[i])) {
      replaceAt = i;
      replacement = std::move(row);
    }
  }
  if (replaceAt >= 0 && replacement) rows[replaceAt] = replacement;
  if (removeAt >= 0) rows.removeAt(removeAt);
}

namespace {

// A few sends' worth: changes of rows the view will never show (older pages) go with the rest.
constexpr qsizetype kLateChangesKept = 64;

}  // namespace

void LateChanges::keep(const conversation::RecordPtr& record) {
  if (!record || !record->chatId()) return;
  // The 65th different id empties the store first; a newer change of an id already kept just
  // replaces it.
  if (kept_.size() >= kLateChangesKept && !kept_.contains(*record->chatId())) kept_.clear();
  kept_.insert(*record->chatId(), record);
}

conversation::RecordPtr LateChanges::newest(const conversation::RecordPtr& record) {
  if (!record || !record->chatId()) return record;
  const auto found = kept_.constFind(*record->chatId());
  if (found == kept_.constEnd()) return record;
  const conversation::RecordPtr kept = *found;
  // Taken out even when the times differ, so a change left from an earlier use of the id is
  // dropped here.
  kept_.erase(found);
  // An id can be given again after the newest rows went: only the same message's change counts.
  return kept->time == record->time ? kept : record;
}

}  // namespace chatlive
