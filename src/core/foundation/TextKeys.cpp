// The texts of TextKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/foundation/TextKeys.h"

namespace foundation::textkey {

// Priority 101 is the earliest that programs may use, so these strings are built before ordinary
// namespace-scope objects of other source files, whose order against this file would otherwise be
// undefined. A static object elsewhere can therefore copy or use a key while it is being
// constructed. A key added without the attribute would lose that guarantee and could be read
// before its constructor has run. The definitions have external linkage only because the included
// header declares them extern; a plain namespace-scope const is private to its file.
[[gnu::init_priority(101)]] const QString kTimeUnitSecond = QStringLiteral("msg_time_unit_sec");
[[gnu::init_priority(101)]] const QString kTimeUnitMinute = QStringLiteral("msg_time_unit_min");
[[gnu::init_priority(101)]] const QString kTimeUnitHour = QStringLiteral("msg_time_unit_hour");
[[gnu::init_priority(101)]] const QString kTimeUnitDay = QStringLiteral("msg_time_unit_day");
[[gnu::init_priority(101)]] const QString kTimeUnitWeek = QStringLiteral("msg_time_unit_week");
[[gnu::init_priority(101)]] const QString kCustom = QStringLiteral("custom");
[[gnu::init_priority(101)]] const QString kDoNotDelete = QStringLiteral("msg_do_not_delete");
[[gnu::init_priority(101)]] const QString kItemDay = QStringLiteral("item_day");
[[gnu::init_priority(101)]] const QString kItemHour = QStringLiteral("item_hour");
// Minute has two separate keys, this one and the next; day, hour and second have one each.
[[gnu::init_priority(101)]] const QString kItemMinute = QStringLiteral("item_minute");
[[gnu::init_priority(101)]] const QString kItemMinutes = QStringLiteral("item_minutes");
[[gnu::init_priority(101)]] const QString kItemSecond = QStringLiteral("item_second");
[[gnu::init_priority(101)]] const QString kNoNetwork = QStringLiteral("msg_no_network");
[[gnu::init_priority(101)]] const QString kTimeout = QStringLiteral("msg_timeout");
[[gnu::init_priority(101)]] const QString kServerUnavailable = QStringLiteral("msg_server_unavailable");
[[gnu::init_priority(101)]] const QString kUnknownError = QStringLiteral("msg_unknown_error");
// This key is itself English wording with a blank, unlike the msg_ names around it. It is still a
// look-up key, so correcting its spelling or case here alone would change what is looked up.
[[gnu::init_priority(101)]] const QString kLimitExceeded = QStringLiteral("limit exceeded");
[[gnu::init_priority(101)]] const QString kCancel = QStringLiteral("btn_cancel");
[[gnu::init_priority(101)]] const QString kOk = QStringLiteral("btn_ok");
[[gnu::init_priority(101)]] const QString kDone = QStringLiteral("btn_done");
[[gnu::init_priority(101)]] const QString kSend = QStringLiteral("btn_send");
[[gnu::init_priority(101)]] const QString kSelect = QStringLiteral("btn_select");
[[gnu::init_priority(101)]] const QString kSave = QStringLiteral("btn_save");
[[gnu::init_priority(101)]] const QString kAdd = QStringLiteral("btn_add");
[[gnu::init_priority(101)]] const QString kDelete = QStringLiteral("item_msg_delete");
[[gnu::init_priority(101)]] const QString kCopy = QStringLiteral("item_msg_copy");
// Capitals and blanks are part of this key, as in the next two.
[[gnu::init_priority(101)]] const QString kAddToFavorite = QStringLiteral("Add To Favorite");
[[gnu::init_priority(101)]] const QString kRemoveFromFavorite = QStringLiteral("Remove From Favorite");
[[gnu::init_priority(101)]] const QString kNoPermission = QStringLiteral("No permission");
[[gnu::init_priority(101)]] const QString kMessageRemoved = QStringLiteral("msg_message_has_been_removed");
[[gnu::init_priority(101)]] const QString kMessageDecodeFailed = QStringLiteral("msg_message_decode_fail");

}  // namespace foundation::textkey
