#pragma once
// Interface-text keys of the date and repeat picker (the summary's are scheduletexts'). Cancel
// and OK are the alert table's keys.
#include "core/foundation/TextKeys.h"
namespace datepicktexts {

inline const QString& kCancel = foundation::textkey::kCancel;
inline const QString& kConfirm = foundation::textkey::kOk;
inline constexpr char kRepeat[] = "msg_repeat";
inline constexpr char kEndRepeat[] = "End Repeat";
inline constexpr char kNotifyMembers[] = "Notify members";

// The repeat menu, by repeat index.
inline constexpr char kRepeatNone[] = "item_passcode_None";
inline constexpr char kEveryDay[] = "Every Day";
inline constexpr char kEveryWeek[] = "Every Week";
inline constexpr char kEveryMonth[] = "Every Month";

// Shown when a repeat is confirmed with no end date that may follow its start.
inline constexpr char kRepeatNeedsEnd[] = "schedule_repeat_end_required";
// Under the pickers of a scheduled message or a reminder: the earliest moment OK accepts (the
// argument) and why.
inline constexpr char kEarliestAllowed[] = "schedule_earliest_time_allowed";

}  // namespace datepicktexts
