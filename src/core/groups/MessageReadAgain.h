#pragma once
// A message record read again by its own id from its own kind's table. The kinds share their row
// ids' numbering but not their tables: a broadcast message is a group message kept apart, so a
// group read of a broadcast id finds the group message of that number. Every re-read of a record
// of unknown kind goes through here, the most derived kind first.
#include <memory>

class MessageProtocol;

namespace database {
class Connection;
}

namespace messagereread {

// The shown row (an album photo shown or not) through the signed-in account's read pool, or
// through a handle; nullptr when there is none, the record has no id or is of no stored kind.
std::shared_ptr<MessageProtocol> readShown(const MessageProtocol& record);
std::shared_ptr<MessageProtocol> readShown(const MessageProtocol& record, database::Connection& db);
// The row shown or hidden (messages only: an album photo gives nullptr).
std::shared_ptr<MessageProtocol> readEvenHide(const MessageProtocol& record);

}  // namespace messagereread
