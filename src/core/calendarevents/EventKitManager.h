#pragma once
// The one place that hands calendar entries to the desktop's calendar. The desktop has no shared
// calendar store to write into: an entry is an iCalendar file in the signed-in account's own
// folder, handed to the desktop's standard opener, which passes it to the user's calendar
// program. Which entry belongs to which of the program's keys is kept per account in its
// encrypted settings (EventTable.h).
//
// Any thread may call it. The work runs on the manager's own queue, never on the GUI thread, and
// completions run there too: callers move to the GUI thread before touching the interface.
#include <QString>
#include <functional>
#include <optional>

#include "platform/DispatchQueue.h"
#include "platform/Error.h"

class EventKitManager {
 public:
  using Completion = std::function<void(bool success, const std::optional<platform::Error>& error)>;
  using AccessCompletion = std::function<void(bool granted, const std::optional<platform::Error>& error)>;

  static EventKitManager& instance();

  // Makes the entry (start and end in seconds since 1970, UTC in the file), hands it to the
  // desktop and remembers it under the key, replacing an entry of the same key. The completion
  // runs exactly once: (true, none), or (false, the error) with nothing remembered.
  void createCalendarEventWithStartDate(double startDate, double endDate, const QString& eventKey,
                                        const QString& eventTitle, Completion completion);
  // Opens the file of the entry remembered under the key again; nothing when there is no entry
  // or its file is gone.
  void openCalendarForEventWithEventKey(const QString& eventKey);
  // The desktop asks no permission for calendars: access is there when it has an opener that can
  // hand the file on. Answers on the manager's queue.
  void requestAccessToCalender(AccessCompletion completion);

  // Waits until the work queued so far has run (tests).
  void waitForQueuedWork();

 private:
  EventKitManager();
  void save(double startDate, double endDate, const QString& eventKey, const QString& eventTitle,
            const Completion& completion);

  platform::DispatchQueue::Ptr queue_;
};
