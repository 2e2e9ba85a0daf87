#pragma once
// Interface-text keys of the foundation utilities and the keys many windows share (buttons,
// message actions, error texts), looked up with foundation::localized(). An area that names one
// under its own name binds a reference to the entry here.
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

// Buttons and menu items many windows show.
inline const QString kCancel = QStringLiteral("btn_cancel");
inline const QString kOk = QStringLiteral("btn_ok");
inline const QString kDone = QStringLiteral("btn_done");
inline const QString kSend = QStringLiteral("btn_send");
inline const QString kSelect = QStringLiteral("btn_select");
inline const QString kSave = QStringLiteral("btn_save");
inline const QString kAdd = QStringLiteral("btn_add");
inline const QString kDelete = QStringLiteral("item_msg_delete");
inline const QString kCopy = QStringLiteral("item_msg_copy");
inline const QString kAddToFavorite = QStringLiteral("Add To Favorite");
inline const QString kRemoveFromFavorite = QStringLiteral("Remove From Favorite");
inline const QString kNoPermission = QStringLiteral("No permission");
// What a message row shows in place of its content.
inline const QString kMessageRemoved = QStringLiteral("msg_message_has_been_removed");
inline const QString kMessageDecodeFailed = QStringLiteral("msg_message_decode_fail");

}  // namespace foundation::textkey
