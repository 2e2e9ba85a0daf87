#pragma once
// The parts of a batch of live changes every paging chat view shares: what the batch did to the
// working copy of the rows, the refresh of a changed record's row, the rows of a record whose
// state changed, and the working copy taking the rows' place. GUI thread.
#include <QList>
#include <QVariant>
#include <functional>

#include "core/conversation/LiveDecisions.h"
#include "ui/cells/IMMessageUIModel.h"

class IMTableView;

namespace chatlive {

// What a batch did to the working copy of the rows.
struct BatchFlags {
  bool changed = false;         // rows took their records' new state
  bool heightsChanged = false;  // a row's height may differ now
  bool structural = false;      // rows were rebuilt, went or lost photos: the table reloads
  bool pinSeen = false;         // a pin came
};

using Rows = QList<IMMessageUIModelPtr>;

// The first row of `record` takes it and, through `patch`, the kind's fields of its row; it
// moves to its sorted place when sending started or ended there.
void refreshRow(Rows& rows, const conversation::RecordPtr& record, BatchFlags& flags,
                const std::function<void(IMMessageUIModel& row, BatchFlags& flags)>& patch);

// Every row of `record` is looked at and the last one changes: it goes (Change::Remove), or
// `rebuilt` (given that row) makes its new row; a null row leaves it.
void rebuildRows(Rows& rows, const conversation::RecordPtr& record, conversation::Change change,
                 const std::function<IMMessageUIModelPtr(const IMMessageUIModel& shown)>& rebuilt);

// The working copy replaces `rows` when anything changed; a structural change reloads the table
// (`reload`) and tells the gallery (`gallery` names the conversation), others redraw every row.
void takeBatch(Rows& rows, const Rows& copy, const BatchFlags& flags, IMTableView& table,
               const std::function<void()>& reload, const QVariant& gallery);

}  // namespace chatlive
