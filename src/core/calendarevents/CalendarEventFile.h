#pragma once
// One calendar entry as an iCalendar text (one VCALENDAR holding one VEVENT, times in UTC),
// written with libical, and its file in the account's own folder.
#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/Error.h"

namespace calendarevents {

struct EventFields {
  QString uid;
  QString title;
  double startDate = 0;  // seconds since 1970
  double endDate = 0;
  double stampDate = 0;  // when the entry was made
};

// The entry's iCalendar text. An end that is not after the start writes no DTEND: such an event
// ends when it starts, and an iCalendar end must lie after the start.
QByteArray iCalendarText(const EventFields& fields);

// Whether the text can name an entry's file: a bare identifier of letters, digits and "-".
bool isEntryIdentifier(const QString& uid);
// The file of the entry `uid` of the account: <account folder>/Calendar/<uid>.ics. Empty for a
// name that is no account's or an identifier that is not a bare one.
QString entryFilePath(const QString& account, const QString& uid);
// Writes the text as a new file readable by the owner only (its folder likewise); an error when
// the folder or the file cannot be made or written, nothing left behind then.
std::optional<platform::Error> writeEntryFile(const QString& path, const QByteArray& text);

}  // namespace calendarevents
