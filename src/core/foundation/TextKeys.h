#pragma once
// Interface-text keys of the foundation utilities, looked up with foundation::localized().
#include <QString>

namespace foundation::textkey {

// Time unit words, each with its plural forms: a number, a blank and the word.
inline const QString kTimeUnitSecond = QStringLiteral("msg_time_unit_sec");
inline const QString kTimeUnitMinute = QStringLiteral("msg_time_unit_min");
inline const QString kTimeUnitHour = QStringLiteral("msg_time_unit_hour");
inline const QString kTimeUnitDay = QStringLiteral("msg_time_unit_day");
inline const QString kTimeUnitWeek = QStringLiteral("msg_time_unit_week");
inline const QString kCustom = QStringLiteral("custom");
inline const QString kDoNotDelete = QStringLiteral("msg_do_not_delete");

// Pieces of a long duration text.
inline const QString kItemDay = QStringLiteral("item_day");
inline const QString kItemHour = QStringLiteral("item_hour");
inline const QString kItemMinute = QStringLiteral("item_minute");
inline const QString kItemMinutes = QStringLiteral("item_minutes");
inline const QString kItemSecond = QStringLiteral("item_second");

// Error texts shown to the user.
inline const QString kNoNetwork = QStringLiteral("msg_no_network");
inline const QString kTimeout = QStringLiteral("msg_timeout");
inline const QString kServerUnavailable = QStringLiteral("msg_server_unavailable");
inline const QString kUnknownError = QStringLiteral("msg_unknown_error");
inline const QString kLimitExceeded = QStringLiteral("limit exceeded");

}  // namespace foundation::textkey
