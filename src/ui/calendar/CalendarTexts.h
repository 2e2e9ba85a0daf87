#pragma once
// Interface-text keys of the month calendar and its popup. Cancel and Done reuse the alert
// table's keys.
namespace calendartexts {

inline constexpr char kToday[] = "Today";
inline constexpr char kCancel[] = "btn_cancel";
inline constexpr char kDone[] = "btn_ok";

}  // namespace calendartexts
