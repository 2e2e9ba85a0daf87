/*
 * Decides from the paging state and the records alone how a new or changed record meets the held
 * rows.
 */
#include "core/conversation/LiveDecisions.h"

namespace conversation {

Arrival arrivalOfNew(const Paging& paging, bool rowHeld) {
  // Paging is asked first here, so even a record with a held row waits; arrivalOfReceived replaces
  // the held row first.
  if (paging.haveMoreNew) return Arrival::WaitForPage;
  return rowHeld ? Arrival::Replace : Arrival::Insert;
}

Arrival arrivalOfReceived(const Paging& paging, const MessageProtocol& record, bool rowHeld) {
  if (rowHeld) return Arrival::Replace;
  if (paging.haveMoreNew && comesAfter(record, paging.last.get())) return Arrival::WaitForPage;
  return Arrival::Insert;
}

bool comesAfter(const MessageProtocol& record, const MessageProtocol* lastHeld) {
  if (!lastHeld) return false;
  // A record with neither time counts as 0, and equal times do not count as coming after.
  const auto key = [](const MessageProtocol& r) { return r.server_time ? *r.server_time : r.time.value_or(0); };
  return key(record) > key(*lastHeld);
}

bool movesOnChange(const MessageProtocol& shown, const MessageProtocol& changed) {
  return shown.checkIsSending() != changed.checkIsSending();
}

}  // namespace conversation
