#pragma once
// Interface-text keys of the month calendar and its popup. Cancel and Done reuse the alert
// table's keys.
#include "core/foundation/TextKeys.h"
namespace calendartexts {

inline constexpr char kToday[] = "Today";
inline const QString& kCancel = foundation::textkey::kCancel;
inline const QString& kDone = foundation::textkey::kOk;

}  // namespace calendartexts
