#pragma once
// The parts of a batch of live changes every chat view shares: what the batch did to the working
// copy of the rows, the refresh of a changed record's row, the rows of a record whose state
// changed, and what the table is told of the rows the batch touched. GUI thread.
#include <QHash>
#include <QList>
#include <QVariant>
#include <functional>
#include <unordered_set>
#include <vector>

#include "core/conversation/LiveDecisions.h"
#include "ui/cells/IMMessageUIModel.h"

struct IMTableRowChanges;

namespace chatlive {

// Rows changed in place, which the table binds and measures again.
using Touched = std::unordered_set<const IMMessageUIModel*>;

// What a batch did to the working copy of the rows.
struct BatchFlags {
  bool changed = false;     // rows took their records' new state
  bool structural = false;  // rows were rebuilt, went or lost photos: the gallery reloads
  bool pinSeen = false;     // a pin came
  Touched touched;
  void touch(const IMMessageUIModel& row) {
    touched.insert(&row);
    changed = true;
  }
};

using Rows = QList<IMMessageUIModelPtr>;

// The rows a table shows before a batch, with what decides how each looks beside its neighbours:
// its day and unread marks, being the first row, being the lowest row with the quick-unsend
// button (`quickUnsend` answers whether rows[index] is).
class ShownRows {
 public:
  using QuickUnsend = std::function<bool(const Rows& rows, int index)>;
  ShownRows(const Rows& rows, QuickUnsend quickUnsend);
  qsizetype size() const { return rows_.size(); }
  // What became of them in `now`: rows no longer there are removed and new ones inserted (a row
  // moved is both), a new row standing where an old one went replaces it; rows still there are
  // changed when touched or when their look beside their neighbours changed.
  IMTableRowChanges changesTo(const Rows& now, const Touched& touched) const;

 private:
  struct Marks {
    bool day = false;
    bool unread = false;
  };
  const IMMessageUIModel* lowestUnsendable(const Rows& rows) const;
  Rows rows_;
  std::vector<Marks> marks_;
  QuickUnsend quickUnsend_;
  const IMMessageUIModel* lowestUnsendable_ = nullptr;
};

// Every row showing `record` (by its row id): what an immediate change of it measures and binds
// again.
Touched rowsShowing(const Rows& rows, const MessageProtocol& record);

// The first row of `record` takes it and, through `patch`, the kind's fields of its row (touched);
// it moves to its sorted place when sending started or ended there.
void refreshRow(Rows& rows, const conversation::RecordPtr& record, BatchFlags& flags,
                const std::function<void(IMMessageUIModel& row, BatchFlags& flags)>& patch);

// Every row of `record` is looked at and the last one changes: it goes (Change::Remove), or
// `rebuilt` (given that row) makes its new row; a null row leaves it.
void rebuildRows(Rows& rows, const conversation::RecordPtr& record, conversation::Change change,
                 const std::function<IMMessageUIModelPtr(const IMMessageUIModel& shown)>& rebuilt);

// Changes of the conversation's records that found no row. A new row's notice can reach the view
// after a batch with a change of its record (a text's "sent" while the notice still waits on a
// busy main queue); the row is then made from the changed record, not the one the notice holds.
class LateChanges {
 public:
  void keep(const conversation::RecordPtr& record);
  // The kept change of `record`'s message (the same id and time), taken out; else `record`.
  conversation::RecordPtr newest(const conversation::RecordPtr& record);

 private:
  QHash<qint64, conversation::RecordPtr> kept_;
};

}  // namespace chatlive
