#pragma once
// What a live change of a record does to the held run of rows, without widgets: a new or received
// record goes in at its sorted place, takes the place of its held row, or waits for its page when
// the newer rows are not held; a changed record is refreshed in place, moves, is rebuilt as a
// notice or goes.
#include "core/conversation/Paging.h"

namespace conversation {

enum class Arrival {
  Insert,      // no row holds it yet: in at its sorted place
  Replace,     // its held row gives way to the new one
  WaitForPage  // it belongs beyond the held rows: the page read there brings it
};

// A record posted alone as new: while newer rows are still to be read it arrives with them.
Arrival arrivalOfNew(const Paging& paging, bool rowHeld);
// A record of a received batch: only one that comes after the newest held record waits, and
// only while newer rows are still to be read.
Arrival arrivalOfReceived(const Paging& paging, const MessageProtocol& record, bool rowHeld);

// The record comes after `lastHeld` (server time, else local time); false without a held record.
bool comesAfter(const MessageProtocol& record, const MessageProtocol* lastHeld);

enum class Change {
  Refresh,    // the held row takes the record
  Remove,     // hidden: its row goes
  Expired,    // removed by its timer: a notice row
  Undecoded,  // cannot be decrypted: a notice row
  Edited,     // its text row is made again
  Hidden      // removed by its sender or an admin: the removal notice row
};

// What a changed record of a batch does to its rows (the first that applies).
template <class Record>
Change changeOf(const Record& record) {
  if (record.show.value_or(1) == 0) return Change::Remove;
  const int kind = record.messageType.value_or(0);
  if (kind == MessageProtocol::kTypeRemovedByTimer) return Change::Expired;
  if (record.notDecoded()) return Change::Undecoded;
  if (record.edited.value_or(0) != 0) return Change::Edited;
  if (kind == MessageProtocol::kTypeHidden) return Change::Hidden;
  return Change::Refresh;
}

// A refreshed row moves to its sorted place when the record started or stopped being sent.
bool movesOnChange(const MessageProtocol& shown, const MessageProtocol& changed);

}  // namespace conversation
