#pragma once
// Interface-text keys of a room's scheduled-message list. "Sent" is this table's own; the
// window's title is the picker table's, the alert and deletion buttons the alert tables'.
namespace schedulelisttexts {

inline constexpr char kWindowTitle[] = "schedule_message";
inline constexpr char kToBeSent[] = "To Be Sent";
inline constexpr char kSent[] = "Sent";
inline constexpr char kDeleteMessages[] = "Delete messages";
inline constexpr char kDeleteScheduleOnly[] = "Delete Schedule History Only";
inline constexpr char kCancelSchedule[] = "Cancel schedule";
inline constexpr char kCancelQuestion[] = "Are you sure you want to cancel this schedule?";
inline constexpr char kDeleteForEveryone[] = "delete_for_everyone";

}  // namespace schedulelisttexts
