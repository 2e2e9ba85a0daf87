#pragma once
// The account's table of calendar entries: event key to entry identifier, one JSON object in the
// account's encrypted settings (table Setting, key "EventTable"). Every change is one read,
// change and write inside a single block of the account's write queue, so saves made at the same
// moment are applied one after the other and none is lost.
#include <QHash>
#include <QString>

namespace database {
class Connection;
}

namespace calendarevents {

using EventTable = QHash<QString, QString>;

// The stored table; a missing value, or one that is not an object of texts, is empty.
EventTable readEventTable(database::Connection& db);
// Sets the key's entry (an empty identifier removes it) and writes the table back; false when it
// was not stored.
bool storeEventTableEntry(const QString& eventKey, const QString& identifier, database::Connection& db);

// The same on the account's write queue (it waits; never call it on the GUI thread). False or
// empty when the account's store does not open.
bool storeEventTableEntry(const QString& account, const QString& eventKey, const QString& identifier);
QString eventIdentifierForKey(const QString& account, const QString& eventKey);

}  // namespace calendarevents
