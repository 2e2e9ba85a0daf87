#pragma once
// Names the calendar entries use: the stored table's key, the error domain and codes, log texts.
#include <QString>

namespace calendarevents {

// The per-account setting that maps an event key to the entry's identifier (a JSON object).
extern const QString kEventTableKey;
// The folder inside the account's own folder that holds the entries' files.
extern const QString kEntryFolder;
extern const QString kEntryExtension;
// The desktop's standard opener, found on PATH.
extern const QString kOpenerProgram;

extern const QString kErrorDomain;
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
