#pragma once
// The sentence that says when a scheduled message goes out ("The message will be sent at ..."),
// by repeat type: the picker's summary and the confirmation after scheduling say the same.
// Dates are written in the system locale, with the words for yesterday, today and tomorrow from
// the in-app language.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace scheduletexts {

inline constexpr char kSendOnce[] = "set_schedule_message_success_1v1";
inline constexpr char kSendDaily[] = "The message will be sent at %1$@ every day until %2$@.";
inline constexpr char kSendWeekly[] = "The message will be sent at %1$@ on every %2$@ until %3$@.";
inline constexpr char kSendMonthly[] = "The message will be sent at %1$@ on the %2$@th of every month until %3$@.";
// Weekday names, Sunday first (the calendar's weekday 1 to 7).
inline constexpr const char* kWeekdays[] = {"msg_sunday",   "msg_monday", "msg_tuesday", "msg_wednesday",
                                            "msg_thursday", "msg_friday", "msg_saturday"};
inline constexpr char kYesterday[] = "date_yesterday";
inline constexpr char kToday[] = "date_today";
inline constexpr char kTomorrow[] = "date_tomorrow";

// The day word for yesterday, today or tomorrow (local days counted from `now`), else the short
// date.
QString relativeDate(const QDateTime& moment, const QDateTime& now);
// The relative date and the short time of day.
QString relativeDateTime(const QDateTime& moment, const QDateTime& now);
// The localized weekday name of the moment.
QString weekdayName(const QDateTime& moment);
// The sentence for a repeat type (0 once, 1 every day, 2 every week, 3 every month); a missing
// end leaves its place empty. None for other types.
std::optional<QString> sendTimeText(qint64 repeatType, const QDateTime& start, const std::optional<QDateTime>& end,
                                    const QDateTime& now);

}  // namespace scheduletexts
