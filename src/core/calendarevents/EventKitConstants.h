#pragma once
// Names the calendar entries use: the stored table's key, the error domain and codes, log texts.
#include <QString>

namespace calendarevents {

// The per-account setting that maps an event key to the entry's identifier (a JSON object).
inline const QString kEventTableKey = QStringLiteral("EventTable");
// The folder inside the account's own folder that holds the entries' files.
inline const QString kEntryFolder = QStringLiteral("Calendar");
inline const QString kEntryExtension = QStringLiteral(".ics");
// The desktop's standard opener, found on PATH.
inline const QString kOpenerProgram = QStringLiteral("xdg-open");

inline const QString kErrorDomain = QStringLiteral("DNMRCalendarEventErrorDomain");
enum ErrorCode : qint64 {
  kNoOpener = 1,     // no desktop opener: the desktop's answer to the access step
  kNoAccount = 2,    // nobody is signed in, or the account's store does not open
  kWriteFailed = 3,  // the entry's file could not be made
  kOpenerRefused = 4,
};

inline constexpr char kLogAccessAnswer[] = "requestAccessToCalender granted: %d, error: %@";
inline constexpr char kLogSaveFailed[] = "Error saving event: %@";
inline constexpr char kLogTableNotStored[] = "EventKitManager: the entry of a key was not stored";

}  // namespace calendarevents
