#pragma once
// What the chat views' reminders on a message share besides the base's operations
// (BaseMessageViewControllerReminders.cpp): the texts, the network clock every "now" of the flow
// reads, the limits of the custom time and the answer shown once the service accepted one.
#include <QString>
#include <functional>

namespace chatreminders {

inline constexpr qint64 kRemindMe = 0;
inline constexpr qint64 kRemindOthers = 1;

// The custom time lies at least this far after now, at most this far (30 days).
inline constexpr qint64 kEarliestLeadSeconds = 300;
inline constexpr qint64 kLatestLeadSeconds = 2592000;
// The service's answer when a member without the right reminds the others.
inline constexpr qint64 kNoRightStatus = 31;

inline constexpr char kRemindMeTitleKey[] = "Remind me";
inline constexpr char kRemindOthersTitleKey[] = "Remind others";
inline constexpr char kNoteKey[] = "reminder_note_desc";
inline constexpr char kEveryMinutesKey[] = "The message you set will be notified every %@ minutes.";
inline constexpr char kNoRightKey[] = "Only group admin and creator have permissions";
inline constexpr char kTooSoonKey[] = "The reminding time cannot be before the current time";

// The network time in seconds since 1970.
double now();
// Tests: the clock `now` reads (unset: the shared network clock).
void setClockForTesting(std::function<double()> clock);

// The confirmation of an accepted reminder: remind me names its time (`nowSeconds` + duration,
// whole seconds) with the words for today and tomorrow, short date and time in the in-app
// language; remind others names the interval in whole minutes. Empty for other types.
QString acceptedText(qint64 type, qint64 durationMs, double nowSeconds);

}  // namespace chatreminders
